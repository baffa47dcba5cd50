// Format numbers and names, detection, loading and saving by format number, and resolution in
// the plug-in's dots per metre.
#include <array>
#include <cmath>

#include "engine/gdiplus_lifetime.h"
#include "engine/plugin/api.h"
#include "engine/plugin/bridge.h"
#include "engine/routines/shared_routines.h"

namespace vx::engine {
namespace {

// The names are indexed by format number plus one: -1 finds "UNKNOWN" at 0, TIFF (18) finds "TIFF"
// at 19, and JBIG (35) finds "JBIG" at 36.
constexpr std::array<const char*, 37> kFormatNames = {
    "UNKNOWN", "BMP",  "ICO",    "JPEG", "JNG",   "KOALA", "LBM", "MNG",  "PBM", "PBMRAW", "PCD", "PCX", "PGM",
    "PGMRAW",  "PNG",  "PPM",    "PPMRAW", "RAS", "TARGA", "TIFF", "WBMP", "PSD", "CUT",    "XBM", "XPM", "DDS",
    "GIF",     "HDR",  "FAXG3",  "SGI",  "EXR",   "J2K",   "JP2", "PFM",  "PICT", "RAW",   "JBIG"};

constexpr double kMetresPerInch = 0.0254;
constexpr int32_t kGifPlaybackFlag = 2;
constexpr int32_t kTiffKeepCmykFlag = 1;
constexpr int32_t kJpegKeepCmykFlag = 4;

// CMYK samples come as the file holds them, so that the engine converts them through the file's
// own profile rather than the plug-in by the complement rule, and can tell they were CMYK.
int32_t LoadFlags(int32_t format) {
  // Only GIF, TIFF and JPEG get a flag; every other format loads with 0.
  if (format == PluginFormatGIF) return kGifPlaybackFlag;
  if (format == PluginFormatTIFF) return kTiffKeepCmykFlag;
  if (format == PluginFormatJPEG) return kJpegKeepCmykFlag;
  return 0;
}

// A file of several pages stays open as a multi-page handle; one page, or a file the plug-in
// cannot open page-wise, is closed again (0 when nothing was opened).
uint32_t OpenMultiPage(const VximgplugApi& api, int32_t format, int32_t flags, const std::string& path,
                       bool& multiPage, uint32_t& fileHandle) {
  // A file that cannot be opened gives handle 0, and the multi-page open is skipped.
  fileHandle = api.OpenFileU(path.c_str());
  const uint32_t multi = fileHandle ? api.OpenMultiBitmapU(format, flags, fileHandle) : 0;
  // More than one page is needed to keep the handles. multiPage is only ever set here, so the
  // caller must start it at false.
  if (multi != 0 && api.GetPageCount(multi) > 1) {
    multiPage = true;
    return multi;
  }
  // The multi-page handle is closed before the file it reads from, and fileHandle is zeroed so the
  // caller holds nothing to close.
  if (multi != 0) api.CloseMultiBitmap(multi, 0);
  if (fileHandle != 0) api.CloseFileHandle(fileHandle);
  fileHandle = 0;
  return 0;
}

}  // namespace

// Availability is read from this thread's GDI+ state; a plug-in version of 0 means it is not
// available.
bool IsVximgplugAvailable() { return BasicVal(ThreadGdiplusState().VximgplugVersion) != 0; }

std::string PluginFormatName(int32_t format) {
  // The bounds keep the index format + 1 within 0 .. 36 of the name table.
  if (format < PluginFormatUnknown || format > PluginFormatJBIG) return "";
  return kFormatNames[static_cast<size_t>(format + 1)];
}

int32_t VximgplugGetFileFormat(const std::string& path) {
  const VximgplugApi& api = Vximgplug();
  const int32_t byContent = api.GetFileTypeU(path.c_str(), 0);
  // Unrecognised content gives -1 even when the name names a format.
  if (byContent == PluginFormatUnknown) return PluginFormatUnknown;
  const int32_t byName = api.GetFIFFromFilenameU(path.c_str());
  if (byName == PluginFormatUnknown || byName == byContent) return byContent;
  // Only a TIFF name wins over the content. A file named as TIFF whose content reads as another
  // format is TIFF, while any other disagreeing name loses to the content.
  return byName == PluginFormatTIFF ? PluginFormatTIFF : byContent;
}

uint32_t VximgplugLoad(int32_t& format, const std::string& path, bool& multiPage, uint32_t& fileHandle) {
  if (format == PluginFormatUnknown) return 0;
  const VximgplugApi& api = Vximgplug();
  const int32_t flags = LoadFlags(format);
  if (format == PluginFormatTIFF || format == PluginFormatGIF) {
    if (const uint32_t multi = OpenMultiPage(api, format, flags, path, multiPage, fileHandle)) return multi;
    // When the page-wise open failed for want of a decoding helper, nothing is loaded. Otherwise a
    // one-page or page-wise unreadable TIFF or GIF falls through to a single-bitmap load with the
    // same flags.
    if (VximgplugHelperFailure() != vexiro::OK) return 0;
  }
  return api.LoadU(format, path.c_str(), flags);
}

VexiroStatus VximgplugHelperFailure() {
  // The plug-in reports these numbers; kCutOff and any number not listed both become Aborted.
  enum : int32_t { kNone, kProgramMissing, kRefused, kNoMemory, kCutOff };
  switch (Vximgplug().LastHelperFailure()) {
    case kNone: return vexiro::OK;
    case kProgramMissing: return vexiro::VximgplugDllRequired;
    case kRefused: return vexiro::Win32Error;
    case kNoMemory: return vexiro::OutOfMemory;
    default: return vexiro::Aborted;
  }
}

VexiroStatus VximgplugLoadFailure() {
  const VexiroStatus helper = VximgplugHelperFailure();
  return helper != vexiro::OK ? helper : vexiro::UnknownImageFormat;
}

bool VximgplugSave(int32_t format, uint32_t bitmap, const std::string& path, int32_t flags) {
  // The plug-in reports success as 1; any other value counts as failure.
  return Vximgplug().SaveU(format, bitmap, path.c_str(), flags) == 1;
}

int32_t DotsPerMeterToDpi(uint32_t dotsPerMeter) {
  // For example, 3780 dots per metre times 0.0254 is 96.012, and adding 0.5 and flooring gives 96.
  return static_cast<int32_t>(std::floor(dotsPerMeter * kMetresPerInch + 0.5));
}

uint32_t DpiToDotsPerMeter(int32_t dpi) {
  // A zero or negative dpi gives 0 dots per metre.
  if (dpi <= 0) return 0;
  // For example, 96 / 0.0254 is 3779.53, and adding 0.5 and flooring gives 3780. The clamp keeps a
  // dpi above about 109 million from overflowing the cast.
  const double dotsPerMeter = std::floor(dpi / kMetresPerInch + 0.5);
  return dotsPerMeter >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(dotsPerMeter);
}

// Reading goes back through DotsPerMeterToDpi, so 96 dpi set as 3780 dots per metre reads back as
// 96.
int32_t PluginGetDpiX(uint32_t bitmap) { return DotsPerMeterToDpi(Vximgplug().GetDotsPerMeterX(bitmap)); }
int32_t PluginGetDpiY(uint32_t bitmap) { return DotsPerMeterToDpi(Vximgplug().GetDotsPerMeterY(bitmap)); }
void PluginSetDpiX(uint32_t bitmap, int32_t dpi) { Vximgplug().SetDotsPerMeterX(bitmap, DpiToDotsPerMeter(dpi)); }
void PluginSetDpiY(uint32_t bitmap, int32_t dpi) { Vximgplug().SetDotsPerMeterY(bitmap, DpiToDotsPerMeter(dpi)); }

}  // namespace vx::engine
