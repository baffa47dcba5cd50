/*
 * Opens embedded ICC profiles through lcms2 and builds transforms from them to sRGB, each lcms2
 * handle held by a unique_ptr whose deleter releases it. A profile is refused when its byte count
 * is outside the bounds or its device class does not describe pixels.
 */
#include "platform/gdiplus/codecs/lcms_profiles.h"

#include <lcms2.h>

namespace vx::gdiplus::codecs {

namespace {

bool DescribesPixels(cmsHPROFILE profile) {
  switch (cmsGetDeviceClass(profile)) {
    case cmsSigInputClass:
    case cmsSigDisplayClass:
    case cmsSigOutputClass:
    case cmsSigColorSpaceClass:
      return true;
    default:
      return false;
  }
}

}  // namespace

void TransformDeleter::operator()(void* transform) const { cmsDeleteTransform(transform); }
void ProfileCloser::operator()(void* profile) const { cmsCloseProfile(profile); }

ProfileHandle OpenDeviceProfile(std::span<const uint8_t> bytes) {
  if (bytes.size() < kProfileHeaderBytes || bytes.size() > kMaxProfileBytes) return nullptr;
  ProfileHandle profile(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
  // When lcms2 cannot parse the bytes the handle is empty and is returned as such; a parsed
  // profile of another class is closed here by its handle.
  if (profile && !DescribesPixels(profile.get())) return nullptr;
  return profile;
}

TransformHandle TransformToSrgb(void* source, uint32_t inFormat, uint32_t outFormat) {
  ProfileHandle srgb(cmsCreate_sRGBProfile());
  if (!srgb) return nullptr;
  // A layout with an extra channel, such as BGRA, asks lcms2 to copy it (the alpha) through.
  const cmsUInt32Number flags = T_EXTRA(inFormat) ? cmsFLAGS_COPY_ALPHA : 0;
  return TransformHandle(cmsCreateTransform(source, inFormat, srgb.get(), outFormat, INTENT_PERCEPTUAL, flags));
}

}  // namespace vx::gdiplus::codecs
