// The pixel-format members: straight format changes through the platform's read-lock
// conversion, and the system's own converters to 1, 4 and 8 bits per pixel (thresholds, fixed
// and caller palettes, the colour cube and three kinds of grey). Each puts the new bitmap under
// the current identifier, with the resolution and metadata the old one had.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/gdiplus_lifetime.h"
#include "engine/image_access.h"
#include "engine/image_store.h"
#include "engine/load/from_memory.h"
#include "engine/pixel_formats.h"
#include "engine/runtime_error.h"
#include "processing/color/color_values.h"
#include "processing/color/nearest_entry.h"
#include "processing/filters/filter_engine.h"
#include "processing/filters/filter_procedures.h"
#include "vexiro/imaging.h"

namespace vexiro {

namespace {

namespace engine = vx::engine;
namespace gp = vx::gdiplus;
using gp::ARGB;
using gp::ColorPalette;

// The new image's pixels: rows of `stride` bytes from the top, and its palette when it has one.
struct IndexedImage {
  // Set by the builder that filled the rows; MakeIndexedImage creates the bitmap in this format.
  gp::PixelFormat format = 0;
  int32_t stride = 0;
  std::vector<uint8_t> rows;
  // Stays false for 1-bit images, so no palette is set on those here.
  bool hasPalette = false;
  ColorPalette palette;
};

using Pixels = std::vector<uint32_t>;

// The platform converts into the caller's buffer: the buffer is zero-filled w*h 32-bit pixels, and
// a stride of 4*w leaves no padding, so pixel (x, y) sits at y*w + x.
VexiroStatus ReadSource(int32_t id, int32_t w, int32_t h, gp::PixelFormat format, Pixels& pixels) {
  pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  gp::BitmapData data;
  data.Width = static_cast<gp::UINT>(w);
  data.Height = static_cast<gp::UINT>(h);
  data.Stride = 4 * w;
  data.PixelFormat = format;
  data.Scan0 = pixels.data();
  VexiroStatus s = engine::LockImageBits(id, gp::GpRect{0, 0, w, h},
                                         gp::ImageLockModeRead | gp::ImageLockModeUserInputBuf, format, data);
  if (s == OK) s = engine::UnlockImageBits(id, data);
  return s;
}

// Rows of `bits`-per-pixel indices, the leftmost pixel of a byte in its highest bits.
template <class IndexOf>
IndexedImage BuildIndices(const Pixels& pixels, int32_t w, int32_t h, int32_t bits, IndexOf indexOf) {
  // The rows start zeroed, so the sub-byte path can OR each pixel's bits into place.
  IndexedImage out;
  out.stride = engine::ComputeStride(w, bits);
  out.rows.assign(static_cast<size_t>(out.stride) * static_cast<size_t>(h), 0);
  // Pixels per byte: 1 bit gives 8 and 4 bits give 2.
  const int perByte = 8 / bits;
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* src = pixels.data() + static_cast<size_t>(y) * w;
    uint8_t* row = out.rows.data() + static_cast<size_t>(y) * out.stride;
    if (bits == 8) {
      for (int32_t x = 0; x < w; ++x) row[x] = indexOf(src[x]);
      continue;
    }
    for (int32_t x = 0; x < w; ++x) {
      // The leftmost pixel takes the highest bits: with 4 bits, x=0 shifts by 4 and x=1 by 0; with
      // 1 bit, x=0 shifts by 7.
      const int shift = bits * (perByte - 1 - x % perByte);
      row[x / perByte] |= static_cast<uint8_t>(indexOf(src[x]) << shift);
    }
  }
  return out;
}

ColorPalette FixedSixteenColours() {
  static const uint8_t kRgb[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                      {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {128, 128, 128},
                                      {192, 192, 192}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                      {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
  // Sixteen opaque entries flagged as halftone.
  ColorPalette p;
  p.Flags = gp::PaletteFlagsHalftone;
  p.Count = 16;
  for (int i = 0; i < 16; ++i)
    p.Entries[i] = static_cast<ARGB>(vx::processing::cColor::MakeARGB(255, kRgb[i][0], kRgb[i][1], kRgb[i][2]));
  return p;
}

template <class IsWhite>
IndexedImage OneBitImage(const Pixels& pixels, int32_t w, int32_t h, IsWhite isWhite) {
  // A pixel for which isWhite is true gets index 1, any other gets index 0.
  IndexedImage out = BuildIndices(pixels, w, h, 1, [&](uint32_t p) { return static_cast<uint8_t>(isWhite(p)); });
  out.format = gp::PixelFormat1bppIndexed;
  return out;
}

IndexedImage NearestColourImage(const Pixels& pixels, int32_t w, int32_t h, const ColorPalette& palette) {
  // Each pixel goes to the entry NearestEntry picks from the palette's Count entries; callers pass
  // at most 16 entries, so the index fits in 4 bits.
  vx::processing::NearestEntry nearest(palette.Entries, palette.Count);
  IndexedImage out = BuildIndices(pixels, w, h, 4, [&](uint32_t p) { return nearest.Find(p); });
  out.format = gp::PixelFormat4bppIndexed;
  out.hasPalette = true;
  out.palette = palette;
  return out;
}

// Takes 8-bit index rows by value and only tags their format and palette.
IndexedImage EightBit(IndexedImage out, const ColorPalette& palette) {
  out.format = gp::PixelFormat8bppIndexed;
  out.hasPalette = true;
  out.palette = palette;
  return out;
}

// The new bitmap over the index rows; 8-bit images go through a DIB section from platform 6.0 on.
VexiroStatus MakeIndexedImage(IndexedImage& image, int32_t w, int32_t h, int32_t& newId) {
  newId = 0;
  // 8-bit images go through CreateImageFromDIBits, which takes the height before the width; every
  // other format takes the create, palette and write path below.
  if (image.format == gp::PixelFormat8bppIndexed && !engine::GdiplusBefore60())
    return engine::CreateImageFromDIBits(newId, h, w, image.rows.data(), image.rows.size(), image.palette);
  // An empty bitmap in the target format is made first; the palette is set before the index rows
  // are written into it through a write lock on the caller's buffer.
  VexiroStatus s = engine::CreateImageFromScan0(w, h, 0, image.format, 0, newId, false);
  if (s != OK) return s;
  if (image.hasPalette) s = engine::SetImagePalette(newId, image.palette);
  if (s == OK) {
    gp::BitmapData data;
    data.Width = static_cast<gp::UINT>(w);
    data.Height = static_cast<gp::UINT>(h);
    data.Stride = image.stride;
    data.PixelFormat = image.format;
    data.Scan0 = image.rows.data();
    gp::PixelFormat format = image.format;
    s = engine::LockImageBits(newId, gp::GpRect{0, 0, w, h}, gp::ImageLockModeWrite | gp::ImageLockModeUserInputBuf,
                              format, data);
    if (s == OK) s = engine::UnlockImageBits(newId, data);
  }
  // Any failure after creation releases the new image and returns 0 in newId, so no half-built
  // bitmap is left behind.
  if (s != OK) {
    engine::ReleaseImage(newId);
    newId = 0;
  }
  return s;
}

// The channel bytes of a 32-bit pixel: 0xFF102030 has red 0x10, green 0x20 and blue 0x30.
uint8_t BlueOf(uint32_t p) { return static_cast<uint8_t>(p); }
uint8_t GreenOf(uint32_t p) { return static_cast<uint8_t>(p >> 8); }
uint8_t RedOf(uint32_t p) { return static_cast<uint8_t>(p >> 16); }

}  // namespace

// Path: save the image's properties, read the pixels as sourceFormat, build the indexed image with
// rule, create the bitmap, restore the properties onto it and swap it in under the current
// identifier; the trapped result lands in nStat.
template <class Rule>
VexiroStatus cImaging::ConvertOwn(int32_t sourceFormat, Rule rule) {
  if (nNativeImage == 0) return nStat = GenericError;
  nStat = engine::TrapRuntimeErrors([&] {
    SaveImageProperties(nNativeImage);
    const int32_t w = nSavedWidth, h = nSavedHeight;
    Pixels pixels;
    VexiroStatus s = ReadSource(nNativeImage, w, h, static_cast<gp::PixelFormat>(sourceFormat), pixels);
    if (s != OK) return s;
    IndexedImage target = rule(pixels, w, h);
    // The source pixels are freed before the new bitmap is built, so both are never held at once.
    pixels = {};
    int32_t newId = 0;
    s = MakeIndexedImage(target, w, h, newId);
    if (s != OK) return s;
    RestoreImageProperties(newId);
    // When the swap reports 0, the new image is released and the old one stays current.
    if (engine::ReplaceImage(nNativeImage, newId) == 0) {
      engine::ReleaseImage(newId);
      return GenericError;
    }
    return OK;
  });
  return nStat;
}

// The new identifier is not used further; the status is returned without being stored, so
// ConvertToPixelFormatCR stores it while the ConvertTo wrappers below return it as it is.
VexiroStatus cImaging::ConvertByFormat(int32_t format) {
  int32_t newId = 0;
  return engine::ConvertImagePixelFormat(nNativeImage, static_cast<gp::PixelFormat>(format), false, newId);
}

VexiroStatus cImaging::ConvertToPixelFormatCR(int32_t nPixelDepth) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  struct DepthFormat {
    int32_t depth;
    gp::PixelFormat format;
  };
  // Bit depth to format; 64 maps to the premultiplied ARGB format.
  static const DepthFormat kFormats[] = {
      {1, gp::PixelFormat1bppIndexed},  {4, gp::PixelFormat4bppIndexed}, {8, gp::PixelFormat8bppIndexed},
      {16, gp::PixelFormat16bppRGB555}, {24, gp::PixelFormat24bppRGB},   {32, gp::PixelFormat32bppARGB},
      {48, gp::PixelFormat48bppRGB},    {64, gp::PixelFormat64bppPARGB},
  };
  for (const DepthFormat& f : kFormats)
    if (f.depth == nPixelDepth) return nStat = ConvertByFormat(static_cast<int32_t>(f.format));
  // Any depth missing from the table, such as 2 or 12, is rejected.
  return nStat = InvalidParameter;
}

VexiroStatus cImaging::ConvertTo4Bpp() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return ConvertByFormat(gp::PixelFormat4bppIndexed);
}
VexiroStatus cImaging::ConvertTo16BppRGB555() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return ConvertByFormat(gp::PixelFormat16bppRGB555);
}
VexiroStatus cImaging::ConvertTo16BppRGB565() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return ConvertByFormat(gp::PixelFormat16bppRGB565);
}
VexiroStatus cImaging::ConvertTo24BppRGB() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return ConvertByFormat(gp::PixelFormat24bppRGB);
}
VexiroStatus cImaging::ConvertTo32BppARGB() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return ConvertByFormat(gp::PixelFormat32bppARGB);
}
VexiroStatus cImaging::ConvertTo32BppPARGB() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return ConvertByFormat(gp::PixelFormat32bppPARGB);
}
VexiroStatus cImaging::ConvertTo32BppRGB() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return ConvertByFormat(gp::PixelFormat32bppRGB);
}
VexiroStatus cImaging::ConvertTo48BppRGB() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return ConvertByFormat(gp::PixelFormat48bppRGB);
}
VexiroStatus cImaging::ConvertTo64BppARGB() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return ConvertByFormat(gp::PixelFormat64bppPARGB);
}

// White where red, green and blue are all at least 126; alpha is not read.
VexiroStatus cImaging::ConvertTo1Bpp() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return ConvertOwn(gp::PixelFormat32bppRGB, [](const Pixels& px, int32_t w, int32_t h) {
    // Each of the three channels must exceed 125: (126, 200, 255) is white, (125, 255, 255) is
    // black.
    return OneBitImage(px, w, h, [](uint32_t p) { return BlueOf(p) > 125 && GreenOf(p) > 125 && RedOf(p) > 125; });
  });
}

// White only for opaque white.
VexiroStatus cImaging::ConvertTo1BppFast() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return ConvertOwn(gp::PixelFormat32bppARGB, [](const Pixels& px, int32_t w, int32_t h) {
    // One bit off makes black: 0xFFFEFFFF and a fully transparent white both map to 0.
    return OneBitImage(px, w, h, [](uint32_t p) { return p == 0xFFFFFFFFu; });
  });
}

VexiroStatus cImaging::ConvertTo4Bpp16() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return ConvertOwn(gp::PixelFormat32bppARGB, [](const Pixels& px, int32_t w, int32_t h) {
    // Each pixel is mapped to the nearest of the sixteen fixed colours.
    return NearestColourImage(px, w, h, FixedSixteenColours());
  });
}

VexiroStatus cImaging::ConvertTo4BppPal(BasicArray<int32_t>& nARGBColorsArray) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (nNativeImage == 0) return nStat = GenericError;
  // No colours would make every pixel index 0 of an empty palette: nothing to convert to.
  if (nARGBColorsArray.Rank() != 1 || nARGBColorsArray.Bound(1).count < 1) return nStat = InvalidParameter;
  ColorPalette palette;
  palette.Flags = gp::PaletteFlagsHalftone;
  // At most 16 entries are used: an array of 20 colours yields a 16-entry palette and the rest are
  // ignored.
  palette.Count = static_cast<uint32_t>(std::min(nARGBColorsArray.Bound(1).count, 16));
  const int32_t lower = nARGBColorsArray.LBound(1);
  for (uint32_t i = 0; i < palette.Count; ++i)
    palette.Entries[i] = static_cast<ARGB>(nARGBColorsArray(lower + static_cast<int32_t>(i)));
  return ConvertOwn(gp::PixelFormat32bppARGB,
                    [&](const Pixels& px, int32_t w, int32_t h) { return NearestColourImage(px, w, h, palette); });
}

VexiroStatus cImaging::ConvertTo4BppQ() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t colours = 16;
  // The image is first reduced to 16 colours by QuantizeCore; a failure there stops here, with its
  // status in nStat.
  if (QuantizeCore(colours, false, 0) != OK) return nStat;
  BasicArray<int32_t> palette;
  int32_t count = 0;
  // The current image's palette is read back; this fails with NotIndexedPixelFormat unless the
  // image is indexed at this point.
  if (ColorPaletteGet(palette, count) != OK) return nStat;
  // The pixels are then mapped onto that palette; the result is not read here because nStat
  // already holds it.
  ConvertTo4BppPal(palette);
  return nStat;
}

VexiroStatus cImaging::ConvertTo8Bpp216() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return ConvertOwn(gp::PixelFormat32bppARGB, [](const Pixels& px, int32_t w, int32_t h) {
    // v/51 rounded gives a level from 0 to 5: 25 gives 0, 26 gives 1 and 128 gives 3; 51 does not
    // divide any v into a half, so rounding never meets a tie.
    static const auto kLevel = vx::processing::MakeByteTable<256>([](int v) { return std::nearbyint(v / 51.0); });
    ColorPalette cube;
    cube.Flags = gp::PaletteFlagsHalftone;
    cube.Count = 216;
    // Entry r + 6g + 36b holds the colour (51r, 51g, 51b), the same layout the index below uses.
    for (int b = 0; b < 6; ++b)
      for (int g = 0; g < 6; ++g)
        for (int r = 0; r < 6; ++r)
          cube.Entries[r + 6 * g + 36 * b] = static_cast<ARGB>(vx::processing::cColor::MakeARGB(
              255, static_cast<uint8_t>(51 * r), static_cast<uint8_t>(51 * g), static_cast<uint8_t>(51 * b)));
    return EightBit(
        BuildIndices(px, w, h, 8,
                     [](uint32_t p) {
                       // For the pixel (200, 100, 0) the levels are 4, 2 and 0, giving index 16,
                       // the entry (204, 102, 0).
                       return static_cast<uint8_t>(36 * kLevel[BlueOf(p)] + 6 * kLevel[GreenOf(p)] + kLevel[RedOf(p)]);
                     }),
        cube);
  });
}

VexiroStatus cImaging::ConvertToGrayScaleCore(int32_t mode) {
  return ConvertOwn(gp::PixelFormat32bppARGB, [mode](const Pixels& px, int32_t w, int32_t h) {
    // Indexed by the sum r + g + b, which runs from 0 to 765, hence 766 slots.
    const std::array<uint8_t, 766>& mean = vx::processing::RoundedThirdOfSum();
    ColorPalette ramp;
    ramp.Flags = gp::PaletteFlagsGrayScale;
    ramp.Count = 256;
    // Entry i is opaque grey i, so a pixel's index equals its grey level: i = 0x80 gives
    // 0xFF808080.
    for (uint32_t i = 0; i < 256; ++i) ramp.Entries[i] = 0xFF000000u | i * 0x010101u;
    const auto grey = [mode, &mean](uint32_t p) -> uint8_t {
      if (mode == 1)
        return static_cast<uint8_t>(std::nearbyint((222 * RedOf(p) + 707 * GreenOf(p) + 71 * BlueOf(p)) / 1000.0));
      if (mode == 2) return mean[RedOf(p) + GreenOf(p) + BlueOf(p)];
      // Mode 3, and any mode other than 1 or 2, takes the blue channel as the grey level.
      return BlueOf(p);
    };
    return EightBit(BuildIndices(px, w, h, 8, grey), ramp);
  });
}

VexiroStatus cImaging::ConvertTo8BppGrayScale() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return ConvertToGrayScaleCore(2);
}
VexiroStatus cImaging::ConvertTo8BppGrayScaleAdv() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return ConvertToGrayScaleCore(1);
}

// Softening first spreads a bitonal picture's edges into greys; the blue channel then carries them.
VexiroStatus cImaging::ConvertBitonalToGrayScale(int32_t nSoftenValue) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The image is first made 24-bit RGB; a failure stops here with its status.
  nStat = ConvertTo24BppRGB();
  if (nStat != OK) return nStat;
  InitROI();
  double unused = 0;
  // The soften strength is clamped to 1..100, so 0 becomes 1 and 250 becomes 100; the filter's
  // return value is not checked, and the grey step runs in any case.
  vx::processing::ApplyFilter(vx::processing::FilterIDSoften, nNativeImage, std::clamp(nSoftenValue, 1, 100), ROIArea,
                              0, 0.5f, 1.0f, 0, 0, 0, unused);
  return ConvertToGrayScaleCore(3);
}

VexiroStatus cImaging::ConvertTo8BppQ() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t colours = 256;
  return QuantizeCore(colours, false, 0);
}

VexiroStatus cImaging::Quantize8Bpp(int32_t nColors) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return QuantizeCore(nColors, false, 0);
}

}  // namespace vexiro
