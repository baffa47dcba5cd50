// What the decoding helper is asked to do, as the bytes that cross to it. The file itself goes
// with every request as a descriptor the host opened, and with it the name the host knows the
// file by: the helper opens the file afresh as /proc/self/fd/N, a name that leads to the same file
// in a process that shares nothing else with the host, or, where no /proc is mounted, by the
// host's name for it, once it found that name still leads to the same file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vximgplug {

enum class RequestKind : uint8_t { kFile = 1, kPage = 2, kPageTrial = 3, kTiffSave = 4, kDetect = 5 };

struct HelperRequest {
  RequestKind kind = RequestKind::kFile;
  uint8_t trial = 0;     // kPage: the page's PageTrial
  uint8_t readOnly = 0;  // kPageTrial: the pages will only be read
  uint8_t asPages = 0;   // kTiffSave: written as a multi-page document
  int32_t format = 0;    // kFile: the plug-in's number; pages: FreeImage's
  int32_t flags = 0;
  int32_t page = 0;
  uint64_t tiffDirectory = 0;  // kPage: where a TIFF page's directory starts
  uint32_t pages = 0;          // kTiffSave: the bitmaps the source spools
};

// `sourceName`: the host's name for the source file, as given to the plug-in (made absolute
// here); empty for a file of the host's own making, which the helper reads by its descriptor.
std::vector<uint8_t> EncodeRequest(const HelperRequest& request, const std::string& sourceName = "");

// The name of a descriptor under /proc, where no file can ever be made.
std::string ProcFdPath(int fd);

// Served in the helper by the loaders (bitmap_loader.cpp, page_trial.cpp, format_detection.cpp).
bool ServeFileLoad(const HelperRequest& request, const std::string& path, int reply);
bool ServePageDecode(const HelperRequest& request, const std::string& path, int reply);
bool ServePageTrial(const HelperRequest& request, const std::string& path, int reply);
bool ServeDetection(const HelperRequest& request, const std::string& path, int reply);
// isolated_save.cpp: the source spools bitmaps; the TIFF file FreeImage writes goes to `reply`.
bool ServeTiffSave(const HelperRequest& request, int source, int reply);

}  // namespace vximgplug
