// CMYK ink into the platform's RGB pixels: through the file's own CMYK profile (lcms2, perceptual
// intent) where it has a usable one, by the complement rule (R = (255 - C)(255 - K) / 255 ...)
// otherwise. The platform's decoders and the format plug-in's decoding helper (which compiles this
// file too) turn a file's ink into colour through it alone.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/gdiplus/codecs/lcms_profiles.h"

namespace vx::gdiplus::codecs {

// One row of 8-bit C, M, Y, K into B, G, R by the complement rule. Adobe's JPEG files store the
// samples inverted (0 is full ink), which `inverted` undoes.
void CmykRowToRgb24(const uint8_t* cmyk, bool inverted, uint8_t* bgr, int32_t width);

// One row of 8-bit C, M, Y, K into B, G, R through a CMYK profile; empty when the profile is
// unusable or describes no ink.
class CmykToSrgb {
 public:
  CmykToSrgb(std::span<const uint8_t> profile, bool inverted);

  explicit operator bool() const { return transform_ != nullptr; }
  void ConvertRow(const uint8_t* cmyk, uint8_t* bgr, int32_t width) const;

 private:
  TransformHandle transform_;
};

// Rows of ink (cyan, magenta, yellow, black, 0 for no ink; 8 or 16 bits each, the first four of
// `channels` samples a pixel) into B, G, R from 8-bit ink (16-bit ink narrowed first), or, with
// `keepAlpha`, into B, G, R, A with the fifth sample as straight alpha (narrowed alike).
class InkToRgb {
 public:
  InkToRgb(std::span<const uint8_t> profile, int bitsPerSample, int channels, int32_t width, bool keepAlpha = false);
  bool ThroughProfile() const { return profile_.has_value(); }
  void ConvertRow(const uint8_t* ink, uint8_t* out, int32_t width);

 private:
  uint8_t Narrowed(const uint8_t* ink, size_t sample) const;

  std::optional<CmykToSrgb> profile_;
  int bitsPerSample_, channels_;
  bool keepAlpha_;
  std::vector<uint8_t> narrowed_;  // for ink that is not 8-bit C, M, Y, K alone
  std::vector<uint8_t> colours_;   // B, G, R before alpha joins them
};

}  // namespace vx::gdiplus::codecs
