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
#include "platform/gdiplus/codecs/ink_to_rgb.h"
#include "platform/gdiplus/codecs/lcms_profiles.h"

namespace vx::gdiplus::codecs {

// Converts the frame to sRGB in place through `profile`: RGB frames (24, 32 ARGB, 48, 64 ARGB
// bits, or indexed through their palette) with an RGB profile, grey frames with a grey profile.
// False, with the frame untouched, when the profile or the frame does not qualify.
bool ConvertFrameToSrgb(Frame& frame, Bytes profile);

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
