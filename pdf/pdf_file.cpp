#include "pdf/pdf_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/kernel/exit_gate.h"

namespace vx::pdf {
namespace {
constexpr size_t kBufferSize = 1 << 16;
}  // namespace

bool PdfFile::Create(const std::string& path) {
  if (IsOpen() || path.empty()) return false;
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0) return false;
  position_ = 0;
  failed_ = false;
  targetTaken_ = false;
  buffer_.clear();
  return file_.Create(path);
}

void PdfFile::Write(std::string_view bytes) {
  if (!IsOpen()) return;
  position_ += bytes.size();
  if (buffer_.size() + bytes.size() > kBufferSize && !Flush()) return;
  if (bytes.size() >= kBufferSize) {
    buffer_.assign(bytes);
    Flush();
  } else {
    buffer_.append(bytes);
  }
}

bool PdfFile::Flush() {
  // A document written over many calls passes the exit gate at each of its writes; one asked for
  // once the process is exiting fails the document.
  const vx::kernel::ExitGatePass writing;
  if (!writing) failed_ = true;
  if (!failed_ && !buffer_.empty() && !file_.Write(buffer_.data(), buffer_.size())) failed_ = true;
  buffer_.clear();
  return !failed_;
}

bool PdfFile::Close() {
  if (!IsOpen()) return false;
  const vx::kernel::ExitGatePass writing;
  if (!writing || !Flush()) {
    file_.Abandon();
    return false;
  }
  if (file_.Commit(vx::kernel::UnfinishedFile::Existing::Keep, true)) return true;
  targetTaken_ = errno == EEXIST;
  return false;
}

}  // namespace vx::pdf
