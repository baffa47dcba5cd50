#include "platform/gdiplus/codecs/tiff/tiff_page_samples.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gdiplus/pixel_channels.h"
#include "platform/input_limits.h"

namespace vx::tiff {
namespace {

namespace channels = vx::gdiplus::channels;

// Rows a buffer may be read past by the unpacking of odd depths, which loads five bytes at once.
constexpr size_t kSlackBytes = 4;
constexpr int kMaxSources = 5;  // four inks and alpha
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

uint16_t Field16(TIFF* tif, ttag_t tag) {
  uint16_t value = 0;
  TIFFGetFieldDefaulted(tif, tag, &value);
  return value;
}

// Without the tag, as the platform has always taken such a page: grey below three samples, RGB
// from three on.
uint16_t PhotometricOf(TIFF* tif) {
  uint16_t photometric = 0;
  if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return photometric;
  return Field16(tif, TIFFTAG_SAMPLESPERPIXEL) >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
}

bool JpegYCbCr(TIFF* tif) {
  return PhotometricOf(tif) == PHOTOMETRIC_YCBCR && Field16(tif, TIFFTAG_COMPRESSION) == COMPRESSION_JPEG;
}

// Integers of every kind are read by their bits: void samples carry no sign, and signed ones are
// taken as libtiff's RGBA reader takes them. Floats come in the four widths TIFF readers know.
bool WholeSamples(uint16_t format, uint16_t bits) {
  const bool integer = format == SAMPLEFORMAT_UINT || format == SAMPLEFORMAT_INT || format == SAMPLEFORMAT_VOID;
  return integer && bits >= 1 && bits <= 32;
}

bool FloatSamples(uint16_t format, uint16_t bits) {
  return format == SAMPLEFORMAT_IEEEFP && (bits == 16 || bits == 24 || bits == 32 || bits == 64);
}

// What the file stores, as the conversion to the plain layout needs it.
struct StoredPage {
  uint32_t width = 0, height = 0;
  uint16_t samples = 1, bits = 8;
  bool separatePlanes = false, tiled = false;
  bool floats = false, palette = false, minIsWhite = false, premultiplied = false;
  int fileColourSamples = 1;  // a palette page's one index gives three colour channels
  double floatLow = 0, floatHigh = 1;
  const uint16_t* map[3] = {};
};

int FileColourSamples(uint16_t photometric) {
  switch (photometric) {
    case PHOTOMETRIC_RGB: case PHOTOMETRIC_YCBCR: return 3;
    case PHOTOMETRIC_SEPARATED: return 4;
    default: return 1;
  }
}

std::optional<SampleColour> ColourOf(uint16_t photometric, uint16_t inkSet) {
  switch (photometric) {
    case PHOTOMETRIC_MINISBLACK: case PHOTOMETRIC_MINISWHITE: return SampleColour::Grey;
    case PHOTOMETRIC_RGB: case PHOTOMETRIC_PALETTE: return SampleColour::Rgb;
    case PHOTOMETRIC_SEPARATED:
      if (inkSet == INKSET_CMYK) return SampleColour::Cmyk;
      return std::nullopt;
    default: return std::nullopt;
  }
}

// The nearest of the platform's indexed depths that holds values of `bits` bits.
uint8_t IndexedDepth(uint16_t bits) { return bits == 1 ? 1 : bits <= 4 ? 4 : 8; }

// One palette index, or a grey level of a depth the platform has an indexed format of, stays as
// it is stored under its colour table; other grey depths are scaled.
bool StaysIndexed(uint16_t photometric, uint16_t samples, uint16_t bits) {
  if (samples != 1) return false;
  if (photometric == PHOTOMETRIC_PALETTE) return bits <= 8;
  return (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
         (bits == 1 || bits == 4 || bits == 8);
}

// Tile rows laid side by side must leave no bits between them.
bool TileRowsJoin(TIFF* tif, uint16_t samplesInPlane, uint16_t bits) {
  uint32_t tileWidth = 0;
  TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
  return tileWidth > 0 && (uint64_t{tileWidth} * samplesInPlane * bits) % 8 == 0;
}

// Floats narrower than 32 bits, laid out as IEEE's: a sign, an exponent biased by half its range
// (all ones for infinities and NaN, zero for values below the normal range), a fraction. Half
// floats have 5 and 10 bits of them, the 24-bit floats of DNG files 7 and 16.
double NarrowFloatValue(uint64_t bits, int exponentBits, int fractionBits) {
  const int bias = (1 << (exponentBits - 1)) - 1;
  const int allOnes = (1 << exponentBits) - 1;
  const int exponent = static_cast<int>(bits >> fractionBits) & allOnes;
  const double fraction = static_cast<double>(bits & ((uint64_t{1} << fractionBits) - 1));
  const double magnitude = exponent == 0         ? std::ldexp(fraction, 1 - bias - fractionBits)
                           : exponent == allOnes ? (fraction == 0 ? HUGE_VAL : NAN)
                                                 : std::ldexp(std::ldexp(1.0, fractionBits) + fraction, exponent - bias - fractionBits);
  return (bits >> (exponentBits + fractionBits)) & 1 ? -magnitude : magnitude;
}

double FloatValue(uint64_t bits, uint16_t width) {
  switch (width) {
    case 16: return NarrowFloatValue(bits, 5, 10);
    case 24: return NarrowFloatValue(bits, 7, 16);
    case 32: {
      float f;
      const auto word = static_cast<uint32_t>(bits);
      std::memcpy(&f, &word, sizeof f);
      return f;
    }
    default: {
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
  }
}

// Rows of stored samples (one row of them all, or one row a plane) into rows of the layout:
// widened or narrowed to its depth, looked up in the palette, black-is-zero, alpha straight; the
// values of Indexed pages as they are, repacked where their depth is another.
class RowConverter {
 public:
  RowConverter(const StoredPage& page, const SampleLayout& layout) : page_(page), layout_(layout) {
    const bool indexed = layout.colour == SampleColour::Indexed;
    maximum_ = (uint64_t{1} << std::min<uint16_t>(page.bits, 32)) - 1;
    full_ = (1u << layout.depth) - 1;
    plain_ = page.bits == layout.depth &&
             (indexed || (!page.separatePlanes && !page.floats && !page.palette && !page.minIsWhite &&
                          !page.premultiplied && page.samples == layout.Channels()));
  }

  // How many of each pixel's samples are read: the colour samples, then alpha.
  int SourceSamples() const { return page_.fileColourSamples + (layout_.alpha ? 1 : 0); }

  // The row in the layout: the stored row itself where it already is, else made in `out`.
  const uint8_t* Convert(const std::array<const uint8_t*, kMaxSources>& rows, uint8_t* out) const {
    if (plain_) return rows[0];
    if (layout_.colour == SampleColour::Indexed)
      ConvertValues(rows, out);
    else if (layout_.depth == 8)
      ConvertTo<uint8_t>(rows, out);
    else
      ConvertTo<uint16_t>(rows, reinterpret_cast<uint16_t*>(out));
    return out;
  }

 private:
  // Sample `s` of pixel `x` by its bits: interleaved in the one row, or alone in its plane's row.
  // Whole bytes of 16 bits and more come in the machine's order (libtiff swaps them); other
  // depths are packed from the high bit.
  uint64_t Raw(const std::array<const uint8_t*, kMaxSources>& rows, int s, uint32_t x) const {
    const uint8_t* row = page_.separatePlanes ? rows[s] : rows[0];
    const size_t index = page_.separatePlanes ? x : size_t{x} * page_.samples + static_cast<size_t>(s);
    switch (page_.bits) {
      case 8: return row[index];
      case 16: return channels::Load16(row + 2 * index);
      case 24: {
        const uint8_t* at = row + 3 * index;
        return uint64_t{at[0]} | uint64_t{at[1]} << 8 | uint64_t{at[2]} << 16;
      }
      case 32: return channels::Load32(row + 4 * index);
      case 64: return channels::Load64(row + 8 * index);
      default: {
        const size_t bit = index * page_.bits;
        const uint8_t* at = row + bit / 8;
        uint64_t word = 0;
        for (int i = 0; i < 5; ++i) word = word << 8 | at[i];
        return (word >> (40 - bit % 8 - page_.bits)) & maximum_;
      }
    }
  }

  // A stored value at the layout's depth: integers scaled with rounding, floats from the range
  // SMinSampleValue .. SMaxSampleValue (0 .. 1 by default), NaN as 0.
  uint32_t Scaled(uint64_t raw) const {
    if (page_.floats) {
      const double unit = (FloatValue(raw, page_.bits) - page_.floatLow) / (page_.floatHigh - page_.floatLow);
      if (!(unit > 0)) return 0;
      return unit >= 1 ? full_ : static_cast<uint32_t>(unit * full_ + 0.5);
    }
    if (page_.bits == layout_.depth) return static_cast<uint32_t>(raw);
    return static_cast<uint32_t>((raw * full_ + maximum_ / 2) / maximum_);
  }

  template <class Sample>
  void ConvertTo(const std::array<const uint8_t*, kMaxSources>& rows, Sample* out) const {
    const int colours = layout_.ColourChannels();
    const int alphaSample = page_.fileColourSamples;
    for (uint32_t x = 0; x < page_.width; ++x, out += layout_.Channels()) {
      if (page_.palette) {
        const auto index = static_cast<size_t>(Raw(rows, 0, x));
        for (int c = 0; c < 3; ++c) out[c] = static_cast<Sample>(page_.map[c][index]);
      } else {
        for (int c = 0; c < colours; ++c) {
          const uint32_t v = Scaled(Raw(rows, c, x));
          out[c] = static_cast<Sample>(page_.minIsWhite ? full_ - v : v);
        }
      }
      if (!layout_.alpha) continue;
      const uint32_t a = Scaled(Raw(rows, alphaSample, x));
      out[colours] = static_cast<Sample>(a);
      if (!page_.premultiplied) continue;
      // White-is-zero grey is turned first: what was premultiplied is the light, as libtiff's RGBA
      // reader takes it.
      for (int c = 0; c < colours; ++c)
        out[c] = static_cast<Sample>(layout_.depth == 8 ? channels::Unpremultiply8(out[c], a)
                                                        : channels::Unpremultiply16(out[c], a));
    }
  }

  // Values of 2, 3, 5, 6 or 7 bits into bytes or nibbles of the nearest indexed depth.
  void ConvertValues(const std::array<const uint8_t*, kMaxSources>& rows, uint8_t* out) const {
    if (layout_.depth == 4) std::fill_n(out, layout_.RowBytes(page_.width), uint8_t{0});
    for (uint32_t x = 0; x < page_.width; ++x) {
      const auto v = static_cast<uint8_t>(Raw(rows, 0, x));
      if (layout_.depth == 8)
        out[x] = v;
      else
        out[x / 2] |= static_cast<uint8_t>(x % 2 ? v : v << 4);
    }
  }

  const StoredPage& page_;
  const SampleLayout& layout_;
  uint64_t maximum_ = 0xFF;
  uint32_t full_ = 0xFF;
  bool plain_ = false;
};

StoredPage StoredPageOf(TIFF* tif) {
  StoredPage p;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
  p.samples = Field16(tif, TIFFTAG_SAMPLESPERPIXEL);
  p.bits = Field16(tif, TIFFTAG_BITSPERSAMPLE);
  p.separatePlanes = Field16(tif, TIFFTAG_PLANARCONFIG) == PLANARCONFIG_SEPARATE && p.samples > 1;
  p.tiled = TIFFIsTiled(tif) != 0;
  p.floats = Field16(tif, TIFFTAG_SAMPLEFORMAT) == SAMPLEFORMAT_IEEEFP;
  const uint16_t photometric = PhotometricOf(tif);
  p.palette = photometric == PHOTOMETRIC_PALETTE;
  p.minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
  p.fileColourSamples = FileColourSamples(photometric);
  uint16_t extraCount = 0;
  uint16_t* kinds = nullptr;
  p.premultiplied = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &kinds) && extraCount > 0 && kinds &&
                    kinds[0] == EXTRASAMPLE_ASSOCALPHA;
  double low = 0, high = 0;
  if (p.floats && TIFFGetField(tif, TIFFTAG_SMINSAMPLEVALUE, &low) && TIFFGetField(tif, TIFFTAG_SMAXSAMPLEVALUE, &high) &&
      std::isfinite(low) && std::isfinite(high) && high > low) {
    p.floatLow = low;
    p.floatHigh = high;
  }
  uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
  if (p.palette && TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) {
    p.map[0] = r;
    p.map[1] = g;
    p.map[2] = b;
  }
  return p;
}

bool WithinLimit(uint64_t bytes) { return bytes > 0 && bytes <= vx::limits::kMaxDecodedBytes; }

// Interleaved samples in strips, read a row at a time.
bool ReadScanlines(TIFF* tif, const StoredPage& page, const RowConverter& convert, std::vector<uint8_t>& out,
                   const SampleRows& row) {
  const uint64_t lineBytes = static_cast<uint64_t>(TIFFScanlineSize64(tif));
  if (!WithinLimit(lineBytes) || lineBytes < (uint64_t{page.width} * page.samples * page.bits + 7) / 8) return false;
  std::vector<uint8_t> line(lineBytes + kSlackBytes);
  for (uint32_t y = 0; y < page.height; ++y) {
    if (TIFFReadScanline(tif, line.data(), y, 0) < 0) return false;
    if (!row(y, convert.Convert({line.data()}, out.data()))) return false;
  }
  return true;
}

// The rows from `top` on of a band held one buffer per plane (or one of interleaved samples),
// `rowBytes` apart, converted and handed over.
bool HandOverBand(const std::vector<std::vector<uint8_t>>& planes, uint64_t rowBytes, uint32_t top, uint32_t rows,
                  const RowConverter& convert, std::vector<uint8_t>& out, const SampleRows& row) {
  for (uint32_t i = 0; i < rows; ++i) {
    std::array<const uint8_t*, kMaxSources> sources{};
    for (size_t p = 0; p < planes.size(); ++p) sources[p] = planes[p].data() + rowBytes * i;
    if (!row(top + i, convert.Convert(sources, out.data()))) return false;
  }
  return true;
}

// Separate planes in strips: each plane's strip holding the same rows is read, then the rows are
// put together.
bool ReadPlaneStrips(TIFF* tif, const StoredPage& page, const RowConverter& convert, std::vector<uint8_t>& out,
                     const SampleRows& row) {
  uint32_t rowsPerStrip = page.height;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, page.height);
  const uint64_t lineBytes = static_cast<uint64_t>(TIFFScanlineSize64(tif));
  const uint64_t stripBytes = lineBytes * rowsPerStrip;
  const int planes = convert.SourceSamples();
  if (!WithinLimit(stripBytes * static_cast<uint64_t>(planes)) || lineBytes < (uint64_t{page.width} * page.bits + 7) / 8)
    return false;
  std::vector<std::vector<uint8_t>> strips(static_cast<size_t>(planes), std::vector<uint8_t>(stripBytes + kSlackBytes));
  for (uint32_t top = 0; top < page.height; top += rowsPerStrip) {
    const uint32_t rows = std::min(rowsPerStrip, page.height - top);
    const auto wanted = static_cast<tmsize_t>(lineBytes * rows);
    for (int p = 0; p < planes; ++p) {
      const uint32_t strip = TIFFComputeStrip(tif, top, static_cast<uint16_t>(p));
      if (TIFFReadEncodedStrip(tif, strip, strips[static_cast<size_t>(p)].data(), wanted) < wanted) return false;
    }
    if (!HandOverBand(strips, lineBytes, top, rows, convert, out, row)) return false;
  }
  return true;
}

// Tiles, a row of them at a time: each tile's rows are laid side by side into rows as wide as the
// tiles together, one set of rows per plane. Only the rows the picture has are decoded, so a tile
// taller than the picture costs no more than the picture's rows.
bool ReadTiles(TIFF* tif, const StoredPage& page, const RowConverter& convert, std::vector<uint8_t>& out,
               const SampleRows& row) {
  uint32_t tileWidth = 0, tileLength = 0;
  TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
  TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
  if (tileWidth == 0 || tileLength == 0) return false;
  const uint32_t bandRows = std::min(tileLength, page.height);
  const uint64_t across = (uint64_t{page.width} + tileWidth - 1) / tileWidth;
  const uint64_t tileRowBytes = static_cast<uint64_t>(TIFFTileRowSize64(tif));
  const uint64_t bandRowBytes = across * tileRowBytes;
  const int planes = page.separatePlanes ? convert.SourceSamples() : 1;
  if (!WithinLimit(tileRowBytes * bandRows) || !WithinLimit(bandRowBytes * bandRows * static_cast<uint64_t>(planes)))
    return false;
  std::vector<uint8_t> tile(tileRowBytes * bandRows);
  std::vector<std::vector<uint8_t>> bands(static_cast<size_t>(planes), std::vector<uint8_t>(bandRowBytes * bandRows + kSlackBytes));
  for (uint32_t top = 0; top < page.height; top += tileLength) {
    const uint32_t rows = std::min(tileLength, page.height - top);
    const auto wanted = static_cast<tmsize_t>(tileRowBytes * rows);
    for (int p = 0; p < planes; ++p) {
      uint8_t* band = bands[static_cast<size_t>(p)].data();
      for (uint64_t t = 0; t < across; ++t) {
        const uint32_t index = TIFFComputeTile(tif, static_cast<uint32_t>(t * tileWidth), top, 0, static_cast<uint16_t>(p));
        if (TIFFReadEncodedTile(tif, index, tile.data(), wanted) < wanted) return false;
        for (uint32_t r = 0; r < rows; ++r)
          std::memcpy(band + r * bandRowBytes + t * tileRowBytes, tile.data() + r * tileRowBytes, tileRowBytes);
      }
    }
    if (!HandOverBand(bands, bandRowBytes, top, rows, convert, out, row)) return false;
  }
  return true;
}

uint32_t OpaqueGrey(uint32_t v) { return kOpaqueBlack | v << 16 | v << 8 | v; }

struct RgbaImageEnd {
  TIFFRGBAImage* image;
  ~RgbaImageEnd() { TIFFRGBAImageEnd(image); }
};

// The rows libtiff's RGBA reader decodes at once: a strip's, or a row of tiles'.
uint32_t BandRows(TIFF* tif, uint32_t height) {
  uint32_t rows = height;
  if (TIFFIsTiled(tif))
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &rows);
  else
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
  return std::clamp<uint32_t>(rows, 1, height);
}

// libtiff's raster holds A, B, G, R from the high byte, colours premultiplied: into B, G, R, A
// bytes, straight.
void StraightBgraInPlace(uint8_t* pixels, uint32_t width) {
  for (uint8_t* p = pixels; p < pixels + 4 * size_t{width}; p += 4) {
    const uint32_t v = channels::Load32(p);
    const uint32_t a = TIFFGetA(v);
    const auto straight = [a](uint32_t c) { return static_cast<uint8_t>(a == 255 ? c : channels::Unpremultiply8(c, a)); };
    p[0] = straight(TIFFGetB(v));
    p[1] = straight(TIFFGetG(v));
    p[2] = straight(TIFFGetR(v));
    p[3] = static_cast<uint8_t>(a);
  }
}

}  // namespace

std::optional<SampleLayout> PlanPageSamples(TIFF* tif) {
  const uint16_t bits = Field16(tif, TIFFTAG_BITSPERSAMPLE);
  const uint16_t format = Field16(tif, TIFFTAG_SAMPLEFORMAT);
  const bool floats = FloatSamples(format, bits);
  const bool whole = WholeSamples(format, bits);
  if (!floats && !whole) return std::nullopt;
  // libtiff's JPEG codec hands YCbCr pages over as RGB when asked.
  uint16_t photometric = PhotometricOf(tif);
  if (JpegYCbCr(tif)) {
    if (bits != 8 || !TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB)) return std::nullopt;
    photometric = PHOTOMETRIC_RGB;
  }
  std::optional<SampleColour> colour = ColourOf(photometric, Field16(tif, TIFFTAG_INKSET));
  if (!colour) return std::nullopt;
  const bool palette = photometric == PHOTOMETRIC_PALETTE;
  const uint16_t samples = Field16(tif, TIFFTAG_SAMPLESPERPIXEL);
  const int fileColours = FileColourSamples(photometric);
  if (samples < fileColours || (palette && (samples != 1 || !whole || bits > 16))) return std::nullopt;
  uint16_t* map[3] = {};
  if (palette && !TIFFGetField(tif, TIFFTAG_COLORMAP, &map[0], &map[1], &map[2])) return std::nullopt;
  const bool separate = Field16(tif, TIFFTAG_PLANARCONFIG) == PLANARCONFIG_SEPARATE && samples > 1;
  if (TIFFIsTiled(tif) && !TileRowsJoin(tif, separate ? 1 : samples, bits)) return std::nullopt;
  SampleLayout layout;
  if (whole && StaysIndexed(photometric, samples, bits)) {
    layout.colour = SampleColour::Indexed;
    layout.depth = IndexedDepth(bits);
    return layout;
  }
  layout.colour = *colour;
  layout.alpha = samples > fileColours;
  layout.depth = whole && bits <= 8 ? 8 : 16;
  return layout;
}

std::vector<uint32_t> PageColours(TIFF* tif, const SampleLayout& layout) {
  std::vector<uint32_t> colours(size_t{1} << layout.depth, kOpaqueBlack);
  const size_t stored = size_t{1} << std::min<uint16_t>(Field16(tif, TIFFTAG_BITSPERSAMPLE), layout.depth);
  const uint16_t photometric = PhotometricOf(tif);
  uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
  if (photometric == PHOTOMETRIC_PALETTE && TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) && r && g && b) {
    for (size_t i = 0; i < stored; ++i)
      colours[i] = kOpaqueBlack | channels::Narrow(r[i]) << 16 | channels::Narrow(g[i]) << 8 | channels::Narrow(b[i]);
    return colours;
  }
  for (size_t i = 0; i < stored; ++i) colours[i] = OpaqueGrey(static_cast<uint32_t>(stored > 1 ? i * 255 / (stored - 1) : 0));
  if (photometric == PHOTOMETRIC_MINISWHITE) std::reverse(colours.begin(), colours.begin() + static_cast<ptrdiff_t>(stored));
  return colours;
}

bool ReadPageSamples(TIFF* tif, const SampleLayout& layout, const SampleRows& row) {
  const StoredPage page = StoredPageOf(tif);
  if (page.width == 0 || page.height == 0 || (page.palette && !page.map[0])) return false;
  const RowConverter convert(page, layout);
  std::vector<uint8_t> out(layout.RowBytes(page.width));
  if (page.tiled) return ReadTiles(tif, page, convert, out, row);
  if (page.separatePlanes) return ReadPlaneStrips(tif, page, convert, out, row);
  return ReadScanlines(tif, page, convert, out, row);
}

bool PageReadableThroughRgba(TIFF* tif) {
  char message[1024] = {};
  return TIFFRGBAImageOK(tif, message) != 0;
}

bool ReadPageThroughRgba(TIFF* tif, const SampleRows& row) {
  char message[1024] = {};
  TIFFRGBAImage image{};
  // Stopping at the first strip or tile that does not decode: the reader would go on and leave
  // its rows as the memory held them.
  if (!PageReadableThroughRgba(tif) || !TIFFRGBAImageBegin(&image, tif, 1, message)) return false;
  const RgbaImageEnd end{&image};
  image.req_orientation = ORIENTATION_TOPLEFT;
  const uint32_t width = image.width, height = image.height;
  if (width == 0 || height == 0) return false;
  const uint32_t band = image.orientation == ORIENTATION_TOPLEFT ? BandRows(tif, height) : height;
  if (!WithinLimit(uint64_t{width} * band * 4)) return false;
  std::vector<uint32_t> raster(size_t{width} * band);
  for (uint32_t top = 0; top < height; top += band) {
    const uint32_t rows = std::min(band, height - top);
    image.row_offset = static_cast<int>(top);
    if (!TIFFRGBAImageGet(&image, raster.data(), width, rows)) return false;
    for (uint32_t r = 0; r < rows; ++r) {
      auto* bgra = reinterpret_cast<uint8_t*>(raster.data() + size_t{r} * width);
      StraightBgraInPlace(bgra, width);
      if (!row(top + r, bgra)) return false;
    }
  }
  return true;
}

}  // namespace vx::tiff
