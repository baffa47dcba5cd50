#include "writers/replacing_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace vximgplug {

namespace {

FILE* StreamOver(int fd) {
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "w+b");
  if (!file) close(fd);
  return file;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& target) {
  if (target.empty()) return;
  if (vx::kernel::IsHeldUnfinishedFile(target)) {
    path_ = target;
    file_ = StreamOver(open(target.c_str(), O_RDWR | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
    return;
  }
  if (!beside_.Create(target)) return;
  path_ = beside_.Path();
  // A stream of its own over the same open file: closing it leaves the file held.
  file_ = StreamOver(fcntl(beside_.Descriptor(), F_DUPFD_CLOEXEC, 0));
  if (!file_) beside_.Abandon();
}

ReplacingFile::~ReplacingFile() { CloseStream(); }

void ReplacingFile::CloseStream() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

bool ReplacingFile::Restart() {
  if (!file_ || std::fflush(file_) != 0 || ftruncate(fileno(file_), 0) != 0) return false;
  std::rewind(file_);
  return true;
}

bool ReplacingFile::Commit() {
  if (path_.empty()) return false;
  // A write that failed on the way (a full disk) leaves the stream's error flag set even when a
  // later flush succeeds; the file replaces the target only when every byte reached the disk.
  if (file_) {
    const bool flushed = !std::ferror(file_) && std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) return false;
  }
  // Written in place, the file is its holder's to put in place.
  if (!beside_.IsOpen()) return true;
  return beside_.Commit(vx::kernel::UnfinishedFile::Existing::Replace, true);
}

}  // namespace vximgplug
