// Feeds arbitrary bytes to the format plug-in's decoding helper, run in this process (the target
// fuzz_plugin_loaders reaches it only through a helper process, whose sanitizer reports read as
// refused files to the host): the helper tells the file's format as it does for the host
// (FreeImage, JBIG, raw G3), decodes it as a picture (FreeImage's loaders, the TIFF sample reader
// and libtiff's RGBA reader, libjbig, libtiff's fax codec), streaming its rows through its window
// and its description to the reply, and decodes a TIFF or GIF file page by page.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "file_io.h"
#include "format_numbers.h"
#include "fuzz/helper_in_process.h"
#include "helper/helper_setup.h"
#include "process/helper_requests.h"

namespace {

using vximgplug::HelperRequest;
using vximgplug::RequestKind;

std::string g_path;
int g_reply = -1;

// The request served over the file, its answer written to the reply from its start.
bool Serve(const HelperRequest& request) {
  const vximgplug::SourceFile source(g_path);
  if (source.get() < 0 || ftruncate(g_reply, 0) != 0 || lseek(g_reply, 0, SEEK_SET) != 0) return false;
  return fuzz_helper::ServedOrRefused(vximgplug::EncodeRequest(request, g_path), g_reply, source.get());
}

// The format the helper finds by content, as it tells the host.
int32_t Detected() {
  HelperRequest request;
  request.kind = RequestKind::kDetect;
  int32_t format = vximgplug::kFormatUnknown;
  if (!Serve(request) || pread(g_reply, &format, sizeof format, 0) != sizeof format) return vximgplug::kFormatUnknown;
  return format;
}

// The flags the engine loads each format with: CMYK samples kept, GIF frames played.
int32_t LoadFlags(int32_t format) {
  switch (format) {
    case vximgplug::kFormatTiff: return 1;
    case vximgplug::kFormatJpeg: return 4;
    case vximgplug::kFormatGif: return 2;
    default: return 0;
  }
}

}  // namespace

// The helper leaves a file it refuses with whatever its decoders held, as a helper process does:
// no leak is counted, at the end of an input or of the run. An absurd allocation a decoder asks
// for fails as it fails in the helper (the decoder gets no memory), rather than ending the run.
extern "C" const char* __asan_default_options() { return "detect_leaks=0:allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vximgplug::SilenceLibraryMessages();
  vximgplug::InstallTiffTagDefaults();
  const char* tmp = std::getenv("TMPDIR");
  g_path = std::string(tmp && *tmp ? tmp : "/tmp") + "/vexiro-fuzz-helper-" + std::to_string(::getpid());
  g_reply = memfd_create("vexiro-fuzz-reply", MFD_CLOEXEC);
  return g_reply >= 0 ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const int32_t format = Detected();
  if (format != vximgplug::kFormatUnknown) {
    HelperRequest file;
    file.kind = RequestKind::kFile;
    file.format = format;
    file.flags = LoadFlags(format);
    Serve(file);
    // The pages of a document the host opens to change, each decoded (TIFF pages on their own).
    const FREE_IMAGE_FORMAT fif = vximgplug::ToFreeImageFormat(format);
    if (format == vximgplug::kFormatTiff || format == vximgplug::kFormatGif) {
      HelperRequest pages;
      pages.kind = RequestKind::kPageTrial;
      pages.format = fif;
      pages.flags = file.flags;
      Serve(pages);
    }
  }
  ::unlink(g_path.c_str());
  return 0;
}
