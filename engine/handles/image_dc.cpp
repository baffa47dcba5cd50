// Device contexts lent out to draw on an image, and picture objects of an image.
#include "engine/handles/images_from_handles.h"
#include "engine/image_graphics.h"
#include "engine/image_store.h"
#include "platform/gdi/gdi.h"
#include "platform/ole/picture.h"
#include "vexiro/imaging.h"

namespace vexiro {

namespace {

// An unknown identifier gives InvalidParameter and 0 without asking for a picture. Otherwise the
// status is GetImagePicture's, and the answer is the picture's registration number, or 0 when no
// picture came back.
uint32_t PictureOf(int32_t id, VexiroStatus& status) {
  if (vx::engine::GetImageIndex(id) < 0) {
    status = InvalidParameter;
    return 0;
  }
  vx::ole::ComPtr<vx::ole::IPicture> picture;
  status = vx::engine::GetImagePicture(id, picture);
  return picture ? vx::ole::RegisterPicture(picture.get()) : 0;
}

}  // namespace

uint32_t cImaging::GetPicture() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return PictureOf(nNativeImage, nStat);
}
uint32_t cImaging::GetPictureFromVexiroImage(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return PictureOf(nImageID, nStat);
}

// Only the GDI object under the picture is deleted. An unknown number, or a picture without a
// handle, changes nothing, and the number passed in is never altered.
void cImaging::DeletePictureObject(uint32_t& oPictureObject) {
  if (!OnItsThread()) return;
  const vx::ole::ComPtr<vx::ole::IPicture> picture = vx::ole::FindPicture(oPictureObject);
  vx::HANDLE32 handle = 0;
  if (picture && vx::SUCCEEDED(picture->get_Handle(&handle)) && handle) vx::DeleteObject(handle);
}

int32_t cImaging::GetVexiroImageDC(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  vx::HDC dc = 0;
  nStat = vx::engine::GetImageDC(nImageID, dc);
  return static_cast<int32_t>(dc);
}

// The release status is returned as it is, without going into nStat.
VexiroStatus cImaging::ReleaseVexiroImageDC(int32_t hdc) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return vx::engine::ReleaseImageDC(static_cast<vx::HDC>(hdc));
}

}  // namespace vexiro
