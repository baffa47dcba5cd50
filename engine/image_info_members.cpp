// The engine's image information members: thin queries on the current image (a document's
// current page), most of which keep their status for GetStat.
#include "engine/current_image_query.h"
#include "engine/image_access.h"
#include "engine/image_store.h"
#include "engine/load/loader.h"
#include "engine/pixel_formats.h"
#include "vexiro/imaging.h"

namespace vexiro {

using namespace vx::engine;

int32_t cImaging::GetWidth() {
  // On any thread but the one that made the engine, the member answers at once and touches neither
  // the store nor nStat; GetStat then reports ObjectBusy.
  if (!OnItsThread()) return ForeignThreadAnswer();
  return QueryCurrent(nNativeImage, nStat, GetImageWidth);
}
int32_t cImaging::GetHeight() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return QueryCurrent(nNativeImage, nStat, GetImageHeight);
}

// Converts the current image's pixel count to millimetres as pixels / dpi * 25.4, an inch being
// 25.4 mm: 600 pixels at 300 dpi give 2 inches, 50.8 mm. A failed query gives 0 with its status in
// nStat, and a resolution not above zero (NaN included) gives 0 with nStat still OK.
float cImaging::SizeInMillimetres(bool horizontal) {
  const int32_t pixels = QueryCurrent(nNativeImage, nStat, horizontal ? GetImageWidth : GetImageHeight);
  if (nStat != OK) return 0;
  const float dpi = QueryCurrent(nNativeImage, nStat,
                                 horizontal ? GetImageHorizontalResolution : GetImageVerticalResolution);
  if (nStat != OK || !(dpi > 0)) return 0;
  return static_cast<float>(static_cast<double>(pixels) / dpi * 25.4);
}

// The thread check sits here because SizeInMillimetres makes none of its own.
float cImaging::GetWidthMM() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return SizeInMillimetres(true);
}
float cImaging::GetHeightMM() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return SizeInMillimetres(false);
}

std::string cImaging::GetImageFormat() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // Not routed through QueryCurrent, so nStat keeps whatever the previous member left.
  return GetImageFormatName(nNativeImage);
}

int32_t cImaging::GetPixelFormat() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return QueryCurrent(nNativeImage, nStat, GetImagePixelFormat);
}
std::string cImaging::GetPixelFormatString() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return QueryCurrent(nNativeImage, nStat, GetPixelFormatName);
}
int32_t cImaging::GetImageColorSpace() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return QueryCurrent(nNativeImage, nStat, GetImageColorSpaceCode);
}
int32_t cImaging::GetPixelDepth() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return QueryCurrent(nNativeImage, nStat, GetImageBitDepth);
}

bool cImaging::IsPixelFormatIndexed() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // Going through GetPixelFormat sets nStat; a failed query answers false instead of testing
  // format 0.
  const int32_t format = GetPixelFormat();
  return nStat == OK && IsIndexedPixelFormat(static_cast<PixelFormat>(format));
}

bool cImaging::IsPixelFormatHasAlpha() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  const int32_t format = GetPixelFormat();
  return nStat == OK && IsAlphaPixelFormat(static_cast<PixelFormat>(format));
}

float cImaging::GetHorizontalResolution() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return QueryCurrent(nNativeImage, nStat, GetImageHorizontalResolution);
}
float cImaging::GetVerticalResolution() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return QueryCurrent(nNativeImage, nStat, GetImageVerticalResolution);
}

namespace {
// No current image at all is a general error; an identifier that names no image is a bad argument.
VexiroStatus NoImageStatus(int32_t id) { return id == 0 ? GenericError : InvalidParameter; }
}  // namespace

VexiroStatus cImaging::SetHorizontalResolution(float nHorizontalresolution) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // Checked first so a missing image gets its own status rather than one from the resolution read
  // below: GenericError with no current image (0), InvalidParameter for an identifier the store
  // lacks.
  if (GetImageIndex(nNativeImage) < 0) return nStat = NoImageStatus(nNativeImage);
  // The vertical resolution is read to keep it; that read sets nStat, which the store's answer
  // then replaces, and the pair counts as host-given from here on.
  nStat = SetImageResolutionGiven(nNativeImage, nHorizontalresolution, GetVerticalResolution());
  return nStat;
}

VexiroStatus cImaging::SetVerticalResolution(float nVerticalresolution) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (GetImageIndex(nNativeImage) < 0) return nStat = NoImageStatus(nNativeImage);
  nStat = SetImageResolutionGiven(nNativeImage, GetHorizontalResolution(), nVerticalresolution);
  return nStat;
}

bool cImaging::IsCMYKFile(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The file on disk is examined, not the store, and nStat is left as it was.
  if (RefusesCutPath(sFilePath)) return false;
  return FileIsCMYK(sFilePath);
}

}  // namespace vexiro
