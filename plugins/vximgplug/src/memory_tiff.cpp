/*
 * Opens libtiff handles over a MemoryTiffBuffer, over the caller's procedures, or over a path,
 * each with open options whose error and warning handlers count into per-thread counters instead
 * of printing. The buffer procedures share one position that reads, writes and seeks move through
 * the byte vector, and writes grow it. TiffDiagnostics reads those counters for the calling
 * thread, and constructing one resets them, so it is made before the TIFF work it checks.
 */
#include "memory_tiff.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vximgplug {
namespace {

MemoryTiffBuffer& BufferOf(thandle_t handle) { return *static_cast<MemoryTiffBuffer*>(handle); }

tmsize_t ReadProc(thandle_t handle, void* data, tmsize_t size) {
  MemoryTiffBuffer& b = BufferOf(handle);
  // A non-positive size, or a position at or past the end, reads nothing; otherwise the read is
  // cut short at the end (10 bytes, position 8, size 5 copies 2).
  if (size <= 0 || b.position >= b.bytes.size()) return 0;
  const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(size), b.bytes.size() - b.position);
  std::memcpy(data, b.bytes.data() + b.position, n);
  b.position += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t handle, void* data, tmsize_t size) {
  MemoryTiffBuffer& b = BufferOf(handle);
  if (size < 0) return -1;
  // A write past the end, such as after a seek beyond it, grows the vector and zero-fills the gap;
  // a failed allocation becomes libtiff's -1.
  const uint64_t end = b.position + static_cast<uint64_t>(size);
  try {
    if (end > b.bytes.size()) b.bytes.resize(end);
  } catch (...) {
    return -1;
  }
  std::memcpy(b.bytes.data() + b.position, data, static_cast<size_t>(size));
  b.position = end;
  return size;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  MemoryTiffBuffer& b = BufferOf(handle);
  uint64_t base = 0;
  if (whence == SEEK_CUR) base = b.position;
  if (whence == SEEK_END) base = b.bytes.size();
  // Any whence other than SEEK_CUR or SEEK_END counts from zero. A target above 2^32 is refused
  // with -1 and leaves the position as it was.
  const uint64_t target = base + offset;
  if (target > (uint64_t{1} << 32)) return static_cast<toff_t>(-1);
  b.position = target;
  return target;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return BufferOf(handle).bytes.size(); }
// Returning 0 means the buffer is never mapped, so libtiff reads through ReadProc.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

thread_local int t_errors = 0;
thread_local int t_warnings = 0;

// Returning 1 keeps the message from reaching the process-wide handlers.
int CountError(TIFF*, void*, const char*, const char*, va_list) {
  ++t_errors;
  return 1;
}
int CountWarning(TIFF*, void*, const char*, const char*, va_list) {
  ++t_warnings;
  return 1;
}

struct OptionsDeleter {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// Options whose handlers count what libtiff reports for the handle.
std::unique_ptr<TIFFOpenOptions, OptionsDeleter> CountingOptions() {
  std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), CountError, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), CountWarning, nullptr);
  return options;
}

}  // namespace

TiffPtr OpenQuietTiff(const char* name, const char* mode, thandle_t handle, TIFFReadWriteProc read,
                      TIFFReadWriteProc write, TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size) {
  // libtiff copies the handlers at open, so the options are freed on return.
  const auto options = CountingOptions();
  if (!options) return nullptr;
  return TiffPtr(
      TIFFClientOpenExt(name, mode, handle, read, write, seek, close, size, MapProc, UnmapProc, options.get()));
}

TiffPtr OpenTiffFile(const std::string& path, const char* mode) {
  const auto options = CountingOptions();
  return options ? TiffPtr(TIFFOpenExt(path.c_str(), mode, options.get())) : nullptr;
}

TiffPtr OpenMemoryTiff(MemoryTiffBuffer& buffer, const char* mode) {
  return OpenQuietTiff("memory", mode, &buffer, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc);
}

TiffDiagnostics::TiffDiagnostics() { Reset(); }
TiffDiagnostics::~TiffDiagnostics() = default;
int TiffDiagnostics::Errors() const { return t_errors; }
int TiffDiagnostics::Warnings() const { return t_warnings; }
void TiffDiagnostics::Reset() {
  t_errors = 0;
  t_warnings = 0;
}

}  // namespace vximgplug
