#include "pdf/pdf_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vx::pdf {
namespace {
constexpr size_t kBufferSize = 1 << 16;

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool PdfFile::Create(const std::string& path) {
  if (IsOpen() || path.empty()) return false;
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0) return false;
  position_ = 0;
  failed_ = false;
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
  if (!failed_ && !buffer_.empty() && !WriteAll(file_.Descriptor(), buffer_)) failed_ = true;
  buffer_.clear();
  return !failed_;
}

bool PdfFile::Close() {
  if (!IsOpen()) return false;
  if (!Flush()) {
    file_.Abandon();
    return false;
  }
  return file_.Commit(vx::kernel::UnfinishedFile::Existing::Keep, true);
}

}  // namespace vx::pdf
