// Embedded ICC profiles as lcms2 opens them, and transforms from them to sRGB: the few calls the
// colour conversions of the platform's decoders and of the format plug-in's decoding helper share
// (the plug-in compiles this file too, so that both turn a file's colours the same way).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vx::gdiplus::codecs {

// Profiles larger than this are ignored; real ones are kilobytes, a few megabytes at most.
constexpr size_t kMaxProfileBytes = size_t{16} << 20;
constexpr size_t kProfileHeaderBytes = 128;

struct TransformDeleter {
  void operator()(void* transform) const;
};
struct ProfileCloser {
  void operator()(void* profile) const;
};
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;
using TransformHandle = std::unique_ptr<void, TransformDeleter>;

// The profile, when its bytes are within the bound and lcms2 opens them as a profile of a
// device's pixels (device links, abstract and named-colour profiles describe none); else empty.
ProfileHandle OpenDeviceProfile(std::span<const uint8_t> bytes);

// A perceptual transform from `source` to sRGB between lcms2 layouts; the extra channel of alpha
// layouts is copied. Empty when lcms2 refuses it.
TransformHandle TransformToSrgb(void* source, uint32_t inFormat, uint32_t outFormat);

}  // namespace vx::gdiplus::codecs
