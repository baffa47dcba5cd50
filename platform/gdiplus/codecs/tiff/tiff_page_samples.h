// A TIFF page's samples in one plain layout, whatever way the file stores them: in strips or
// tiles, interleaved or in separate planes, 8, 9 to 16 bits or 32-bit floats per sample, grey
// stored white-is-zero, alpha stored premultiplied, a 16-bit palette. The rows come out as
// libtiff and ImageMagick read such a page: grey black-is-zero, alpha straight, colours looked up
// in the palette, samples of odd depths and floats scaled to 16 bits. The platform's TIFF reader
// and the format plug-in's (this file is compiled into each) read these pages through it alone, so
// that a page gives the same samples on either route.
#pragma once
#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace vx::tiff {

enum class SampleColour : uint8_t { Grey, Rgb, Cmyk };

// Interleaved unsigned samples of `depth` bits (8 or 16, 16-bit ones in the machine's byte
// order): the colour channels in the file's order (grey; red, green, blue; cyan, magenta, yellow,
// black), then alpha when the page has it.
struct SampleLayout {
  SampleColour colour = SampleColour::Rgb;
  bool alpha = false;
  uint8_t depth = 8;

  int ColourChannels() const { return colour == SampleColour::Grey ? 1 : colour == SampleColour::Rgb ? 3 : 4; }
  int Channels() const { return ColourChannels() + (alpha ? 1 : 0); }
  size_t RowBytes(uint32_t width) const { return size_t{width} * static_cast<size_t>(Channels()) * (depth / 8); }
  bool operator==(const SampleLayout&) const = default;
};

// Whether the current directory is a page of up to 8 bits of one grey or palette sample in
// strips, which both readers keep indexed as it is stored (a white-is-zero page under a reversed
// palette) rather than through this reader.
bool StaysIndexed(TIFF* tif);

// The layout of the current directory's page, or nothing for a page this reader leaves to
// others (those that stay indexed, depths below 8 bits, YCbCr, CIE L*a*b* and other kinds, signed
// samples, inks other than CMYK).
std::optional<SampleLayout> PlanPageSamples(TIFF* tif);

// Reads the current directory's rows top down in `layout` (PlanPageSamples's), handing each to
// `row` as it is made. False when a row does not decode or `row` returns false. The memory for
// a strip or a row of tiles is taken here (std::bad_alloc); a strip or tile larger than the
// decoded-size limit is refused.
using SampleRows = std::function<bool(uint32_t y, const uint8_t* samples)>;
bool ReadPageSamples(TIFF* tif, const SampleLayout& layout, const SampleRows& row);

// Grey samples (and alpha) into pixels of three equal colour channels (and alpha).
template <class Sample>
void SpreadGrey(const Sample* grey, bool alpha, Sample* pixels, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x) {
    const Sample v = *grey++;
    *pixels++ = v;
    *pixels++ = v;
    *pixels++ = v;
    if (alpha) *pixels++ = *grey++;
  }
}

// Pixels of `channels` samples with the first and third swapped (red first <-> blue first).
template <class Sample>
void CopySwappingRedBlue(const Sample* from, Sample* to, uint32_t width, int channels) {
  for (uint32_t x = 0; x < width; ++x, from += channels, to += channels) {
    to[0] = from[2];
    to[1] = from[1];
    to[2] = from[0];
    if (channels == 4) to[3] = from[3];
  }
}

}  // namespace vx::tiff
