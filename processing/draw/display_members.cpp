// The display members: the current image drawn on a host's device context or window.
#include "engine/enumeration_values.h"
#include "processing/draw/display.h"
#include "vexiro/imaging.h"

namespace vexiro {

namespace draw = vx::draw;

namespace {

// Fixed arguments passed to every draw call below, so all four members render with the same
// smoothing and pixel unit.
constexpr int32_t kSmoothingNone = 3;
constexpr int32_t kUnitPixel = 2;

// Builds a target with only the device context set; the members not named take their default
// initialization, so isWindow stays unset.
draw::DisplayTarget OnDC(int32_t dc) { return {.dc = static_cast<vx::HDC>(dc)}; }
// Builds a window target: the handle is cast from the 32-bit argument and isWindow is set so the
// target is marked as a window.
draw::DisplayTarget OnWindow(int32_t window) { return {.window = static_cast<vx::HWND>(window), .isWindow = true}; }

}  // namespace

// Draws the whole current image into the destination rectangle on a device context. The thread
// check comes first, then the interpolation mode; neither early return touches nStat, while the
// draw's status is both stored in nStat and returned.
VexiroStatus cImaging::DisplayImageOnHDC(int32_t nHDC, int32_t nDstLeft, int32_t nDstTop, int32_t nDstWidth,
                                         int32_t nDstHeight, EnumArg<InterpolationMode> nInterpolationMode) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesValueOutside(nInterpolationMode)) return InvalidParameter;
  return nStat = draw::DrawImageOnTarget(nNativeImage, OnDC(nHDC), {nDstLeft, nDstTop, nDstWidth, nDstHeight},
                                         kSmoothingNone, nInterpolationMode, kUnitPixel);
}

// Same as DisplayImageOnHDC, but the target is a window handle instead of a device context.
VexiroStatus cImaging::DisplayImageOnHwnd(int32_t nHWND, int32_t nDstLeft, int32_t nDstTop, int32_t nDstWidth,
                                          int32_t nDstHeight, EnumArg<InterpolationMode> nInterpolationMode) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesValueOutside(nInterpolationMode)) return InvalidParameter;
  return nStat = draw::DrawImageOnTarget(nNativeImage, OnWindow(nHWND), {nDstLeft, nDstTop, nDstWidth, nDstHeight},
                                         kSmoothingNone, nInterpolationMode, kUnitPixel);
}

// Draws only the source rectangle of the current image, scaled into the destination rectangle;
// both rectangles are taken as left, top, width, height.
VexiroStatus cImaging::DisplayImageRectOnHDC(int32_t nHDC, int32_t nDstLeft, int32_t nDstTop, int32_t nDstWidth,
                                             int32_t nDstHeight, int32_t nSrcLeft, int32_t nSrcTop, int32_t nSrcWidth,
                                             int32_t nSrcHeight, EnumArg<InterpolationMode> nInterpolationMode) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesValueOutside(nInterpolationMode)) return InvalidParameter;
  return nStat = draw::DrawImageRectOnTarget(nNativeImage, OnDC(nHDC), {nDstLeft, nDstTop, nDstWidth, nDstHeight},
                                             {nSrcLeft, nSrcTop, nSrcWidth, nSrcHeight}, kSmoothingNone,
                                             nInterpolationMode, kUnitPixel);
}

// Window-handle form of DisplayImageRectOnHDC, with the same checks and the same status handling.
VexiroStatus cImaging::DisplayImageRectOnHwnd(int32_t nHWND, int32_t nDstLeft, int32_t nDstTop, int32_t nDstWidth,
                                              int32_t nDstHeight, int32_t nSrcLeft, int32_t nSrcTop,
                                              int32_t nSrcWidth, int32_t nSrcHeight,
                                              EnumArg<InterpolationMode> nInterpolationMode) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesValueOutside(nInterpolationMode)) return InvalidParameter;
  return nStat = draw::DrawImageRectOnTarget(nNativeImage, OnWindow(nHWND), {nDstLeft, nDstTop, nDstWidth, nDstHeight},
                                             {nSrcLeft, nSrcTop, nSrcWidth, nSrcHeight}, kSmoothingNone,
                                             nInterpolationMode, kUnitPixel);
}

}  // namespace vexiro
