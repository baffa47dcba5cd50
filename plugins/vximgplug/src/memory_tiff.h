// libtiff over a block of memory, for codecs that borrow libtiff's fax coders, over any procedures
// of the caller's, and over a file the plug-in writes in its host: each reports through handlers
// of its own handle, never through the process-wide handlers a host set for its own libtiff.
#pragma once
#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vximgplug {

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// The memory a TIFF reads from or writes into; it must outlive the TIFF handle.
struct MemoryTiffBuffer {
  std::vector<uint8_t> bytes;
  uint64_t position = 0;
};

// mode "r" reads buffer.bytes, "w" writes into it.
TiffPtr OpenMemoryTiff(MemoryTiffBuffer& buffer, const char* mode);
TiffPtr OpenTiffFile(const std::string& path, const char* mode);

// libtiff over the caller's procedures, its errors and warnings counted as a memory TIFF's are
// (never reaching the process's handlers, which belong to the host).
TiffPtr OpenQuietTiff(const char* name, const char* mode, thandle_t handle, TIFFReadWriteProc read,
                      TIFFReadWriteProc write, TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size);

// Counts the errors and warnings of these TIFFs on this thread (they never reach stderr).
class TiffDiagnostics {
 public:
  TiffDiagnostics();
  ~TiffDiagnostics();
  TiffDiagnostics(const TiffDiagnostics&) = delete;
  TiffDiagnostics& operator=(const TiffDiagnostics&) = delete;
  int Errors() const;
  int Warnings() const;
  void Reset();
};

}  // namespace vximgplug
