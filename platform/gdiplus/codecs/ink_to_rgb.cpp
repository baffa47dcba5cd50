/*
 * Turns rows of CMYK ink into B, G, R pixels, or B, G, R, A when a fifth sample is kept as alpha.
 * InkToRgb first packs 16-bit or extra-channel ink into an 8-bit C, M, Y, K buffer, then sends it
 * through the profile's lcms2 transform when one was usable, or through the complement rule
 * otherwise. With alpha kept, colour goes to a side buffer before being interleaved with the
 * alpha. Buffers are sized once from the constructor's width, so later rows must be no wider.
 */
#include "platform/gdiplus/codecs/ink_to_rgb.h"

#include <lcms2.h>

#include <algorithm>

#include "platform/gdiplus/pixel_channels.h"

namespace vx::gdiplus::codecs {

void CmykRowToRgb24(const uint8_t* cmyk, bool inverted, uint8_t* bgr, int32_t width) {
  for (int32_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    const unsigned c = inverted ? cmyk[0] : 255u - cmyk[0];
    const unsigned m = inverted ? cmyk[1] : 255u - cmyk[1];
    const unsigned y = inverted ? cmyk[2] : 255u - cmyk[2];
    const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
    // Adding 127 rounds to the nearest value: full cyan with no black (C 255, K 0) gives red
    // (0·255 + 127) / 255 = 0 and blue (255·255 + 127) / 255 = 255.
    bgr[0] = static_cast<uint8_t>((y * k + 127) / 255);
    bgr[1] = static_cast<uint8_t>((m * k + 127) / 255);
    bgr[2] = static_cast<uint8_t>((c * k + 127) / 255);
  }
}

CmykToSrgb::CmykToSrgb(std::span<const uint8_t> bytes, bool inverted) {
  ProfileHandle profile = OpenDeviceProfile(bytes);
  // A profile that does not open or is not CMYK leaves transform_ null, so the object tests false.
  if (!profile || cmsGetColorSpace(profile.get()) != cmsSigCmykData) return;
  transform_ = TransformToSrgb(profile.get(), inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, TYPE_BGR_8);
}

void CmykToSrgb::ConvertRow(const uint8_t* cmyk, uint8_t* bgr, int32_t width) const {
  cmsDoTransform(transform_.get(), cmyk, bgr, static_cast<cmsUInt32Number>(width));
}

InkToRgb::InkToRgb(std::span<const uint8_t> profile, int bitsPerSample, int channels, int32_t width, bool keepAlpha)
    : bitsPerSample_(bitsPerSample), channels_(channels), keepAlpha_(keepAlpha && channels > 4) {
  if (!profile.empty()) profile_.emplace(profile, false);
  // An unusable profile is dropped, so rows fall back to the complement rule.
  if (profile_ && !*profile_) profile_.reset();
  const size_t pixels = static_cast<size_t>(std::max<int32_t>(width, 0));
  // Narrowing is needed for 16-bit samples or more than four channels, whose C, M, Y, K are not
  // packed back to back.
  if (bitsPerSample != 8 || channels != 4) narrowed_.resize(pixels * 4);
  if (keepAlpha_) colours_.resize(pixels * 3);
}

uint8_t InkToRgb::Narrowed(const uint8_t* ink, size_t sample) const {
  // A 16-bit sample sits at twice its index in bytes.
  return bitsPerSample_ == 8 ? ink[sample] : static_cast<uint8_t>(channels::Narrow(channels::Load16(ink + 2 * sample)));
}

void InkToRgb::ConvertRow(const uint8_t* ink, uint8_t* out, int32_t width) {
  const auto pixels = static_cast<size_t>(width);
  const uint8_t* cmyk = ink;
  if (!narrowed_.empty()) {
    for (size_t x = 0; x < pixels; ++x)
      for (size_t c = 0; c < 4; ++c) narrowed_[x * 4 + c] = Narrowed(ink, x * static_cast<size_t>(channels_) + c);
    cmyk = narrowed_.data();
  }
  uint8_t* bgr = keepAlpha_ ? colours_.data() : out;
  if (profile_)
    profile_->ConvertRow(cmyk, bgr, width);
  else
    CmykRowToRgb24(cmyk, false, bgr, width);
  if (!keepAlpha_) return;
  for (size_t x = 0; x < pixels; ++x, out += 4) {
    std::copy_n(bgr + 3 * x, 3, out);
    out[3] = Narrowed(ink, x * static_cast<size_t>(channels_) + 4);
  }
}

}  // namespace vx::gdiplus::codecs
