/*
 * Maps errno values to statuses and provides the sinks that encoders write into. MemorySink grows
 * a byte vector. FileReplacement streams into a new file beside its target, or into a held
 * unfinished file in place, and gathers appends into blocks of 262144 bytes written with pwrite at
 * the file's running end. A positioned read or write flushes the gathered block first, and the
 * first failed write is kept so that every later write, flush and Commit fails. While a
 * ScratchFileWrites scope is active on the thread, Commit does not require the data to reach the
 * disk before the rename.
 */
#include "platform/gdiplus/image_io_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "platform/gdiplus/scratch_writes.h"
#include "platform/input_limits.h"
#include "platform/kernel/exit_gate.h"
#include "platform/kernel/regular_file.h"

namespace vx::gdiplus {

namespace {

// Permission errors become AccessDenied, missing path parts become FileNotFound, and anything else
// becomes Win32Error.
Status StatusOfError(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return AccessDenied;
    case ENOENT:
    case ENOTDIR:
      return FileNotFound;
    default:
      return Win32Error;
  }
}

// Loops over short writes and retries on EINTR; a write of zero bytes counts as a failure, so the
// loop cannot spin.
bool WriteAllAt(int fd, const uint8_t* data, size_t size, uint64_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Encoders hand over a few bytes at a time; the file gets them in blocks.
constexpr size_t kWriteBlock = size_t{1} << 18;

// Nesting depth on each thread; constructor and destructor calls must pair.
thread_local int t_scratchScopes = 0;

}  // namespace

ScratchFileWrites::ScratchFileWrites() { ++t_scratchScopes; }
ScratchFileWrites::~ScratchFileWrites() { --t_scratchScopes; }
bool ScratchFileWrites::Active() { return t_scratchScopes > 0; }

bool MemorySink::Write(const uint8_t* data, size_t size) {
  try {
    bytes.insert(bytes.end(), data, data + size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Copies what lies before the end: with 10 bytes, offset 8 and size 5, it returns 2, and an offset
// at or past the end gives 0.
size_t MemorySink::ReadAt(uint64_t offset, uint8_t* data, size_t size) {
  if (offset >= bytes.size()) return 0;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(size, bytes.size() - offset));
  std::copy_n(bytes.data() + offset, n, data);
  return n;
}

// Refuses an offset plus size that would overflow. A write past the end zero-fills the gap:
// writing 2 bytes at offset 10 into 4 bytes leaves bytes 4 to 9 zero.
bool MemorySink::WriteAt(uint64_t offset, const uint8_t* data, size_t size) {
  if (offset > SIZE_MAX - size) return false;
  try {
    if (offset + size > bytes.size()) bytes.resize(static_cast<size_t>(offset + size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::copy_n(data, size, bytes.data() + offset);
  return true;
}

// Only a hint: sizes above SIZE_MAX and allocation failures are ignored.
void MemorySink::ExpectBytes(uint64_t size) {
  try {
    if (size <= SIZE_MAX) bytes.reserve(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    // only a head start: the bytes still grow as they are written
  }
}

// Whatever was not committed is closed or abandoned.
FileReplacement::~FileReplacement() { Discard(); }

Status FileReplacement::Open(const char* path) {
  target_ = path;
  if (target_.empty()) return FileNotFound;
  // A document's own file beside its target, handed over to be filled: written where it is.
  if (kernel::IsHeldUnfinishedFile(target_)) {
    // O_TRUNC empties the held file, and O_NOFOLLOW refuses a symbolic link as the last path
    // component.
    fd_ = ::open(path, O_RDWR | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) return StatusOfError(errno);
    buffer_.reserve(kWriteBlock);
    return Ok;
  }
  struct stat existing {};
  const bool exists = ::stat(path, &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return AccessDenied;
  // Renaming over a file would replace it even where nobody may write it; its write bits decide,
  // whoever runs the process.
  if (exists && (existing.st_mode & 0222) == 0) return AccessDenied;
  // The errno left by the failed Create decides the status.
  if (!beside_.Create(target_)) return StatusOfError(errno);
  fd_ = beside_.Descriptor();
  buffer_.reserve(kWriteBlock);
  return Ok;
}

bool FileReplacement::Write(const uint8_t* data, size_t size) {
  if (fd_ < 0 || error_ != 0) return false;
  // An append that would overflow the block flushes it first. With 200000 bytes gathered, 100000
  // more flushes those and then gathers the new ones; a write of a whole block or more then goes
  // straight to the file.
  if (buffer_.size() + size > kWriteBlock && !Flush()) return false;
  if (size >= kWriteBlock) return WriteThrough(written_, data, size);
  buffer_.insert(buffer_.end(), data, data + size);
  return true;
}

bool FileReplacement::WriteThrough(uint64_t offset, const uint8_t* data, size_t size) {
  if (!WriteAllAt(fd_, data, size, offset)) {
    // Stores the first failure, using EIO when errno is 0. written_ only grows, so rewriting
    // earlier bytes does not change Size.
    error_ = errno ? errno : EIO;
    return false;
  }
  written_ = std::max(written_, offset + size);
  return true;
}

size_t FileReplacement::ReadAt(uint64_t offset, uint8_t* data, size_t size) {
  // Flushing first makes gathered bytes readable; the result is short at end of file or on an
  // error.
  if (fd_ < 0 || !Flush()) return 0;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd_, data + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool FileReplacement::WriteAt(uint64_t offset, const uint8_t* data, size_t size) {
  // A write at the current end is an append and is gathered. Anywhere else the block is flushed
  // first, so a later flush of older bytes cannot overwrite this write.
  if (offset == Size()) return Write(data, size);
  if (fd_ < 0 || !Flush()) return false;
  return WriteThrough(offset, data, size);
}

bool FileReplacement::Flush() {
  if (error_ != 0) return false;
  // The block is cleared only once it has reached the file.
  if (!buffer_.empty() && !WriteThrough(written_, buffer_.data(), buffer_.size())) return false;
  buffer_.clear();
  return true;
}

Status FileReplacement::Commit() {
  // Fails if the file was never opened or is already committed.
  if (fd_ < 0) return Win32Error;
  bool ok = Flush();
  if (beside_.IsOpen()) {
    // The data must have reached the disk before the new file takes the old one's name, unless
    // the file is scratch that nobody reads after a crash.
    if (ok && !beside_.Commit(kernel::UnfinishedFile::Existing::Replace, !ScratchFileWrites::Active()))
      ok = Failed(errno);
    beside_.Abandon();
  } else if (::close(fd_) != 0 && ok) {
    // Written in place: whoever holds the file puts it where it belongs.
    ok = Failed(errno);
  }
  // Reset so the destructor's Discard does not close the descriptor again.
  fd_ = -1;
  // The stored errno decides the status; a failure without one gives Win32Error.
  return ok ? Ok : error_ ? StatusOfError(error_) : Win32Error;
}

bool FileReplacement::Failed(int error) {
  error_ = error;
  return false;
}

void FileReplacement::Discard() {
  // Only the in-place descriptor is closed here; the beside file's descriptor stays with beside_.
  if (!beside_.IsOpen() && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  beside_.Abandon();
}

Status ReplaceFileAtomically(const char* path, const std::vector<uint8_t>& bytes) {
  const kernel::ExitGatePass writing;
  if (!writing) return Aborted;
  FileReplacement file;
  if (Status s = file.Open(path); s != Ok) return s;
  // The result can be ignored because a failed write is stored and makes Commit fail.
  file.Write(bytes);
  return file.Commit();
}

Status ReadWholeFileBounded(const std::string& path, std::vector<uint8_t>& bytes, uint64_t maxBytes) {
  struct Closer {
    void operator()(FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<FILE, Closer> file(kernel::OpenRegularFileStream(path.c_str()));
  if (!file) return FileNotFound;
  struct stat info {};
  // The size is checked before reading; if fstat fails or reports a smaller size, the count taken
  // while reading still enforces the bound. That count includes any bytes already in `bytes`,
  // which may hold a partial read on failure.
  if (::fstat(::fileno(file.get()), &info) == 0 && static_cast<uint64_t>(info.st_size) > maxBytes) return OutOfMemory;
  uint8_t chunk[1 << 16];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) {
    if (bytes.size() + n > maxBytes) return OutOfMemory;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return std::ferror(file.get()) ? Win32Error : Ok;
}

Status WriteToStream(ole::IStream* stream, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // Chunks of at most 2^30 bytes fit a ULONG; a write reporting zero bytes fails rather than
    // looping forever.
    const ULONG chunk = static_cast<ULONG>(std::min<size_t>(bytes.size() - done, 1u << 30));
    ULONG written = 0;
    if (FAILED(stream->Write(bytes.data() + done, chunk, &written)) || written == 0) return Win32Error;
    done += written;
  }
  return Ok;
}

}  // namespace vx::gdiplus
