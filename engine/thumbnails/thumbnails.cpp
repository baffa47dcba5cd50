// Thumbnails: the platform's thumbnail of an exact size, a high-quality resized copy, and an
// aspect-fit copy centred on a background. A result that cannot be completed is released, and
// the member returns 0.
#include <cmath>

#include "engine/image_access.h"
#include "engine/load/from_memory.h"
#include "vexiro/imaging.h"

namespace vexiro {

namespace gp = vx::gdiplus;
using namespace vx::engine;

namespace {

constexpr int32_t kTransparentBackground = -16777216;
constexpr int32_t kHighQualityBicubic = 7;  // the interpolation mode

// Rounds in the current rounding mode, which by default sends halves to even, so 2.5 gives 2.
int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// How much taller a pixel is than wide; pictures without a resolution have square pixels.
double PixelAspect(float horizontal, float vertical) {
  // A resolution of 0, a negative one or NaN fails the test and gives 1.0; with 300 horizontal and
  // 150 vertical the ratio is 0.5.
  return horizontal > 0 && vertical > 0 ? double(vertical) / double(horizontal) : 1.0;
}

}  // namespace

int32_t cImaging::CreateThumbnail(int32_t nImageID, int32_t nWidth, int32_t nHeight) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (nImageID == 0 || nWidth < 1 || nHeight < 1) return TakeLoadedImage(InvalidParameter, 0);
  int32_t w = 0, h = 0;
  VexiroStatus s = GetImageWidth(nImageID, w);
  if (s == OK) s = GetImageHeight(nImageID, h);
  if (s != OK) return TakeLoadedImage(s, 0);
  int32_t id = 0;
  s = CreateImageThumbnail(nImageID, nWidth, nHeight, id);
  // The source's size is read first so the scale factors can be passed on; a 200 x 100 source made
  // 50 x 50 gives 0.25 and 0.5.
  if (s == OK && w > 0 && h > 0) KeepPhysicalSize(nImageID, id, double(nWidth) / w, double(nHeight) / h);
  return TakeLoadedImage(s, id);
}

int32_t cImaging::CreateThumbnailHQ(int32_t nImageID, int32_t nWidth, int32_t nHeight) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (nImageID == 0) return TakeLoadedImage(InvalidParameter, 0);
  int32_t id = 0;
  const VexiroStatus s = ResizeCore(nImageID, id, nWidth, nHeight, kHighQualityBicubic,
                                    gp::PixelFormat32bppARGB, false);
  return TakeLoadedImage(s, id);
}

int32_t cImaging::CreateThumbnailHQEx(int32_t nImageID, int32_t nWidth, int32_t nHeight, EnumArg<Colors> nBackColor) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (nImageID == 0) return TakeLoadedImage(InvalidParameter, 0);
  int32_t w = 0, h = 0;
  float horizontal = 0, vertical = 0;
  VexiroStatus s = GetImageHeight(nImageID, h);
  if (s == OK) s = GetImageWidth(nImageID, w);
  if (s == OK) s = GetImageVerticalResolution(nImageID, vertical);
  if (s == OK) s = GetImageHorizontalResolution(nImageID, horizontal);
  if (s == OK && (w < 1 || h < 1)) s = InvalidParameter;
  if (s != OK) return TakeLoadedImage(s, 0);
  // Any early return releases the new image, because only `Keep` at the end hands it over.
  ScopedImage thumbnail;
  s = CreateImageFromScan0(nWidth, nHeight, 0, gp::PixelFormat32bppARGB, 0, *thumbnail.put(), false);
  if (s != OK) return TakeLoadedImage(s, 0);
  const int32_t previous = nNativeImage;
  // `ClearImage` acts on the current image, so the thumbnail is made current here and the caller's
  // image is restored below, also when clearing fails.
  nNativeImage = thumbnail.get();
  if (nBackColor != kTransparentBackground) s = ClearImage(nBackColor);
  const double aspect = double(w) / double(h) * PixelAspect(horizontal, vertical);
  // A 400 x 200 source (aspect 2) into 100 x 100 takes the width branch: scale 0.25, drawn 100 x
  // 50 at (0, 25). A 100 x 200 source (aspect 0.5) takes the height branch: scale 0.5, drawn 50 x
  // 100 at (25, 0).
  const double scale = aspect < double(nWidth) / double(nHeight)
                           ? double(nHeight) / double(h) * PixelAspect(horizontal, vertical)
                           : double(nWidth) / double(w);
  // The height comes from the rounded width and the aspect, so the drawn shape keeps the source's
  // aspect.
  const int32_t drawnWidth = Round(w * scale), drawnHeight = Round(drawnWidth / aspect);
  if (s == OK)
    s = DrawImageRect(nImageID, Round((nWidth - drawnWidth) / 2.0), Round((nHeight - drawnHeight) / 2.0), drawnWidth,
                      drawnHeight, 0, 0, w, h, kHighQualityBicubic);
  nNativeImage = previous;
  return TakeLoadedImage(s, s == OK ? thumbnail.Keep() : 0);
}

}  // namespace vexiro
