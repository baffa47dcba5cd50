// Handles of the current image for the host, and its single pixels.
#include "engine/handles/images_from_handles.h"
#include "engine/handles/packed_dib.h"
#include "engine/image_access.h"
#include "engine/image_store.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/global_memory.h"
#include "vexiro/imaging.h"

namespace vexiro {

// Like every member here, this one returns ForeignThreadAnswer() when it is called off the
// object's thread, before any image is touched; it returns the identifier as held and leaves nStat
// alone.
int32_t cImaging::GetNativeImage() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return nNativeImage;
}

// The host owns the returned handle and frees it with DeleteHBitmap. The status goes into nStat,
// and the value returned is whatever the call left in bitmap, or 0 if the call set nothing.
int32_t cImaging::GetHBitmap() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  vx::HBITMAP bitmap = 0;
  nStat = vx::engine::CreateHBITMAPFromImage(nNativeImage, bitmap, 0);
  return static_cast<int32_t>(bitmap);
}

void cImaging::DeleteHBitmap(int32_t nHbitmap) {
  if (!OnItsThread()) return;
  vx::DeleteObject(static_cast<vx::HGDIOBJ>(nHbitmap));
}

// The host frees this handle with DeleteHICON, not DeleteHBitmap.
int32_t cImaging::GetHICON() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  vx::HICON icon = 0;
  nStat = vx::engine::CreateHICONFromImage(nNativeImage, icon);
  return static_cast<int32_t>(icon);
}

// An icon holds its own mask and colour bitmaps; only destroying it as an icon frees them.
void cImaging::DeleteHICON(int32_t nHICON) {
  if (!OnItsThread()) return;
  vx::DestroyIcon(static_cast<vx::HICON>(nHICON));
}

// The packed DIB lives in global memory, which the host frees through RemoveDib.
int32_t cImaging::GetDib() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  vx::HGLOBAL dib = 0;
  nStat = vx::engine::GetImageAsPackedDIB(nNativeImage, dib);
  return static_cast<int32_t>(dib);
}

void cImaging::RemoveDib(int32_t nDib) {
  if (!OnItsThread()) return;
  vx::GlobalFree(static_cast<vx::HGLOBAL>(nDib));
}

int32_t cImaging::GetImageStride() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t stride = 0;
  nStat = vx::engine::ReadImageStride(nNativeImage, stride);
  return stride;
}

intptr_t cImaging::GetGdiplusImage() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return reinterpret_cast<intptr_t>(vx::engine::GetGpImage(vx::engine::ResolvePageImageID(nNativeImage)));
}

// The address comes from a read lock on the whole image, and that lock is released before this
// returns.
intptr_t cImaging::GetImageBits() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  intptr_t scan0 = 0;
  nStat = vx::engine::ReadImageScan0(nNativeImage, scan0);
  return scan0;
}

// A zero identifier fails here with GenericError; any other unknown identifier fails in
// GetImagePixel with InvalidParameter. The ARGB bits come back as a signed value, so opaque white
// 0xFFFFFFFF reads as -1.
int32_t cImaging::PixelGetColor(int32_t nSrcLeft, int32_t nSrcTop) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (nNativeImage == 0) {
    nStat = GenericError;
    return 0;
  }
  vx::gdiplus::ARGB colour = 0;
  nStat = vx::engine::GetImagePixel(nNativeImage, nSrcLeft, nSrcTop, colour);
  return static_cast<int32_t>(colour);
}

VexiroStatus cImaging::PixelSetColor(int32_t nDstLeft, int32_t nDstTop, int32_t nARGBColor) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (nNativeImage == 0) return nStat = GenericError;
  return nStat = vx::engine::SetImagePixel(nNativeImage, nDstLeft, nDstTop, static_cast<vx::gdiplus::ARGB>(nARGBColor));
}

}  // namespace vexiro
