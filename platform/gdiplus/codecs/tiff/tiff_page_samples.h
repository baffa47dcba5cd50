// A TIFF page's samples in one plain layout, whatever way the file stores them: in strips or
// tiles, interleaved or in separate planes, unsigned, signed or void integers of 1 to 32 bits,
// IEEE floats of 16, 24, 32 or 64 bits, grey stored white-is-zero, alpha stored premultiplied,
// palettes of up to 16 bits. The rows come out as libtiff and ImageMagick read such a page: grey
// black-is-zero, alpha straight, colours looked up in the palette, samples of other depths than 8
// and 16 scaled to the nearer of the two that holds them (floats to 16), and one index or grey
// level of 1, 4 or 8 bits kept as stored beside its colour table. The platform's TIFF reader and
// the format plug-in's (this file is compiled into each) read every page through it alone, so that
// a page gives the same samples on either route and a page it refuses is refused by both.
#pragma once
#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vx::tiff {

// Indexed: one value a pixel (a palette index, or a grey level of 1, 4 or 8 bits), packed at
// `depth` bits (1, 4 or 8, the platform's indexed formats) with the leftmost pixel in the high
// bits, the value as stored; PageColours gives its colour.
enum class SampleColour : uint8_t { Grey, Rgb, Cmyk, Indexed };

// Interleaved unsigned samples of `depth` bits (8 or 16, 16-bit ones in the machine's byte
// order): the colour channels in the file's order (grey; red, green, blue; cyan, magenta, yellow,
// black), then alpha when the page has it. Indexed pages hold their packed values instead.
struct SampleLayout {
  SampleColour colour = SampleColour::Rgb;
  bool alpha = false;
  uint8_t depth = 8;

  int ColourChannels() const {
    switch (colour) {
      case SampleColour::Rgb: return 3;
      case SampleColour::Cmyk: return 4;
      default: return 1;
    }
  }
  int Channels() const { return ColourChannels() + (alpha ? 1 : 0); }
  size_t RowBytes(uint32_t width) const { return (size_t{width} * static_cast<size_t>(Channels()) * depth + 7) / 8; }
  bool operator==(const SampleLayout&) const = default;
};

// The layout of the current directory's page, or nothing for a page whose samples this reader
// does not read (YCbCr not JPEG-compressed, CIE L*a*b*, LogLuv, old-style JPEG, inks other than
// CMYK, fewer samples than the colour space has, palettes with alpha ...). Signed samples are
// taken by their bits as unsigned numbers, as libtiff's RGBA reader (and tiff2rgba) takes them.
std::optional<SampleLayout> PlanPageSamples(TIFF* tif);

// The colours of an Indexed page's values as 0xAARRGGBB, 1 << depth of them: the colour map
// (16-bit entries narrowed to 8 bits) or a grey ramp of the stored depth (white first for a
// white-is-zero page), opaque black past the values the page can hold.
std::vector<uint32_t> PageColours(TIFF* tif, const SampleLayout& layout);

// Reads the current directory's rows top down in `layout` (PlanPageSamples's), handing each to
// `row` as it is made. False when a row does not decode or `row` returns false. The memory for
// a strip or a row of tiles is taken here (std::bad_alloc); a strip or tile larger than the
// decoded-size limit is refused.
using SampleRows = std::function<bool(uint32_t y, const uint8_t* samples)>;
bool ReadPageSamples(TIFF* tif, const SampleLayout& layout, const SampleRows& row);

// Whether libtiff's RGBA reader takes the layout of a page PlanPageSamples leaves; a page neither
// takes is refused.
bool PageReadableThroughRgba(TIFF* tif);

// The pages PlanPageSamples leaves, through libtiff's RGBA reader: rows of B, G, R, A bytes,
// top down, alpha straight, handed to `row` as they are made (a strip or a row of tiles at a
// time; the whole page at once where its orientation puts the top row elsewhere). False when
// libtiff cannot read the layout or any strip or tile of it (a page partly read is no page), or
// `row` returns false.
bool ReadPageThroughRgba(TIFF* tif, const SampleRows& row);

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
