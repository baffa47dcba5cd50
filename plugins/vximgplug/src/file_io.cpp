/*
 * Provides file access for the plug-in: stdio streams wrapped as FreeImage I/O callbacks,
 * whole-file reads with a size cap, reads of a file's first bytes, and a positional reader over a
 * descriptor. Every file is opened through OpenRegularFileStream or OpenRegularFileForReading. The
 * callbacks expect a FILE* passed as the fi_handle.
 */
#include "file_io.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "platform/kernel/regular_file.h"

namespace vximgplug {
namespace {

// Each callback casts the fi_handle back to FILE*, so the handle given to FreeImage must be a
// stdio stream.
unsigned DLL_CALLCONV ReadProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  return static_cast<unsigned>(std::fread(buffer, size, count, static_cast<FILE*>(handle)));
}
unsigned DLL_CALLCONV WriteProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  return static_cast<unsigned>(std::fwrite(buffer, size, count, static_cast<FILE*>(handle)));
}
int DLL_CALLCONV SeekProc(fi_handle handle, long offset, int origin) {
  return std::fseek(static_cast<FILE*>(handle), offset, origin);
}
long DLL_CALLCONV TellProc(fi_handle handle) { return std::ftell(static_cast<FILE*>(handle)); }

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

FreeImageIO* StdioCallbacks() {
  // One static table serves every caller, so the returned pointer stays valid for the life of the
  // process.
  static FreeImageIO io{ReadProc, WriteProc, SeekProc, TellProc};
  return &io;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, uint64_t maxBytes) {
  std::unique_ptr<FILE, FileCloser> file(vx::kernel::OpenRegularFileStream(path.c_str()));
  // The errno of a failed open is recorded before nullopt is returned.
  if (!file) NoteOpenFailure(errno);
  if (!file) return std::nullopt;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return std::nullopt;
  const long size = std::ftell(file.get());
  // The size comes from seeking to the end; an ftell failure (-1) or a size past maxBytes gives
  // nullopt before any buffer is allocated.
  if (size < 0 || static_cast<uint64_t>(size) > maxBytes) return std::nullopt;
  std::rewind(file.get());
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // A short read, such as a file that shrank after ftell, gives nullopt; an empty file gives an
  // empty vector rather than nullopt.
  if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return std::nullopt;
  return bytes;
}

bool IsNonEmptyRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

std::vector<uint8_t> ReadFileStart(const std::string& path, size_t count) {
  std::vector<uint8_t> bytes(count);
  std::unique_ptr<FILE, FileCloser> file(vx::kernel::OpenRegularFileStream(path.c_str()));
  if (!file) return {};
  // The buffer shrinks to what was actually read, e.g. 10 bytes when asking for 16 from a 10-byte
  // file; an open failure gives an empty vector.
  bytes.resize(std::fread(bytes.data(), 1, count, file.get()));
  return bytes;
}

OffsetReader::OffsetReader(const std::string& path) : fd_(vx::kernel::OpenRegularFileForReading(path.c_str())) {
  struct stat info {};
  // When open fails, fd_ is negative and every read through operator() returns false.
  if (fd_ >= 0 && fstat(fd_, &info) == 0) size_ = static_cast<uint64_t>(info.st_size);
}

OffsetReader::~OffsetReader() {
  if (fd_ >= 0) close(fd_);
}

bool OffsetReader::operator()(uint64_t offset, void* out, size_t bytes) const {
  // With offset no greater than size_, the subtraction cannot wrap, and comparing against it
  // avoids overflowing offset + bytes; e.g. size 100, offset 90, bytes 20 is refused because 20 >
  // 10.
  if (fd_ < 0 || offset > size_ || bytes > size_ - offset) return false;
  // A partial pread counts as failure.
  return pread(fd_, out, bytes, static_cast<off_t>(offset)) == static_cast<ssize_t>(bytes);
}

}  // namespace vximgplug
