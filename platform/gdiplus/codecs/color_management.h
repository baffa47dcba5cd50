// Colour management of decoded frames: pixels described by a profile embedded in the file
// become sRGB through lcms2 (perceptual intent, alpha kept). An unusable profile (too large,
// malformed, of another colour space than the pixels) changes nothing: the caller keeps the
// plain decode.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gdiplus/codecs/codec.h"
#include "platform/gdiplus/codecs/decode_limits.h"

namespace vx::gdiplus::codecs {

// Profiles larger than this are ignored; real ones are kilobytes, a few megabytes at most.
constexpr size_t kMaxProfileBytes = size_t{16} << 20;

// Converts the frame to sRGB in place through `profile`: RGB frames (24, 32 ARGB, 48, 64 ARGB
// bits, or indexed through their palette) with an RGB profile, grey frames with a grey profile.
// False, with the frame untouched, when the profile or the frame does not qualify.
bool ConvertFrameToSrgb(Frame& frame, Bytes profile);

// Turns CMYK rows into 24bppRGB (B, G, R) rows through a CMYK profile, for the readers that
// would otherwise use the complement rule. One transform serves every row of a frame.
struct TransformDeleter {
  void operator()(void* transform) const;
};

class CmykToSrgb {
 public:
  // `inverted`: the samples are stored complemented (0 is full ink), as Adobe's JPEG files do.
  // The converter is empty when the profile is unusable or not a CMYK profile.
  CmykToSrgb(Bytes profile, bool inverted);

  explicit operator bool() const { return transform_ != nullptr; }
  void ConvertRow(const uint8_t* cmyk, uint8_t* bgr, INT width) const;

 private:
  std::unique_ptr<void, TransformDeleter> transform_;
};

// Rows of ink (cyan, magenta, yellow, black, 0 for no ink; 8 or 16 bits each, the first four of
// `channels` samples a pixel) into 24bppRGB (B, G, R): through a CMYK profile where there is a
// usable one, by the complement rule otherwise, from 8-bit ink (16-bit ink narrowed first). Both
// routes turn a file's ink into colour through it.
class InkToRgb24 {
 public:
  InkToRgb24(Bytes profile, int bitsPerSample, int channels, INT width);
  bool ThroughProfile() const { return profile_.has_value(); }
  void ConvertRow(const uint8_t* ink, uint8_t* bgr, INT width);

 private:
  std::optional<CmykToSrgb> profile_;
  int bitsPerSample_, channels_;
  std::vector<uint8_t> narrowed_;  // for ink that is not 8-bit C, M, Y, K alone
};

// True when the bytes are a profile lcms2 can open that describes a device's pixels, within
// the size bound.
bool IsUsableProfile(Bytes profile);

// Turns sRGB pixels into the colour space of an RGB profile (perceptual intent), as a display
// or printer with that profile would take them. Straight 32bppARGB pixels, alpha kept. Empty
// when the profile is unusable (too large, malformed, a link profile) or not an RGB profile.
class SrgbToRgbProfile {
 public:
  explicit SrgbToRgbProfile(Bytes profile);

  explicit operator bool() const { return transform_ != nullptr; }
  void ConvertRow(uint32_t* argb, size_t count) const;

 private:
  std::unique_ptr<void, TransformDeleter> transform_;
};

// The colour space a profile's header names (usable or not): None for bytes too short to be a
// profile or naming no colour space ICC knows, Other for one of those not listed.
enum class ProfileSpace { None, Rgb, Grey, Cmyk, Other };
ProfileSpace ProfileSpaceOf(Bytes profile);

// Whether the profile may stand beside samples of `samples`' space (Rgb for RGB samples and
// palettes, Grey for grey samples): one whose header names another colour space describes other
// pixels, and viewers would show these in the wrong colours through it. Bytes that name none are
// left to their reader, as stored.
bool ProfileFitsSamples(Bytes profile, ProfileSpace samples);

// Whether a decoded frame's profile stays its profile item, by the colour-space flags the decoder
// gave it: no profile describes the RGB a decoder made of CMYK samples (and no decoder hands out
// CMYK pixels), and other frames hold the samples as stored, grey or RGB.
bool ProfileFitsDecodedPixels(Bytes profile, UINT imageFlags);

// The frame's profile item goes when it does not fit its pixels (ProfileFitsDecodedPixels).
void ForgetProfileItemUnlikePixels(Frame& frame);

// Adds the embedded profile to the frame's items as the ICC profile item (undefined bytes, kept
// exactly), unless the frame already has one or the budget is spent.
void AddProfileItem(Frame& frame, Bytes profile, DecodeBudget& budget);

}  // namespace vx::gdiplus::codecs
