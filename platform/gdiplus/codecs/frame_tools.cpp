/*
 * Makes, converts and describes decoded frames. NewFrame takes a frame's size from the decode
 * budget before allocating it. ConvertFrame builds a whole converted copy, and RowSource gives out
 * rows in a target format one at a time, converting them in bands. The palette helpers set a
 * frame's palette flags from its entries, and StoredLayout maps any pixel format to one of the
 * seven it leaves as they are.
 */
#include "platform/gdiplus/codecs/frame_tools.h"

#include <algorithm>
#include <new>

#include "platform/gdiplus/pixel_format_info.h"

namespace vx::gdiplus::codecs {

Status NewFrame(DecodeBudget& budget, int64_t width, int64_t height, PixelFormat format, Frame& out) {
  // The budget is charged before anything is allocated, so a size it refuses returns its status
  // without allocating.
  if (Status s = budget.Take(width, height, format); s != Ok) return s;
  try {
    return MakeFrame(static_cast<INT>(width), static_cast<INT>(height), format, out);
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
}

void ConvertFrameRow(const Frame& src, INT y, uint8_t* dst, PixelFormat dstFormat, const std::vector<ARGB>& dstPalette) {
  ConvertRow(FrameSourceRow(src, y), {dst, dstFormat, dstPalette}, src.width);
}

Status ConvertFrame(const Frame& src, PixelFormat dstFormat, const std::vector<ARGB>& dstPalette, Frame& out) {
  Frame converted;
  try {
    // The frame is built in a local and only moved into `out` at the end, so `out` keeps its old
    // contents on any failure.
    if (Status s = MakeFrame(src.width, src.height, dstFormat, converted, FrameFill::RowsWritten); s != Ok) return s;
    if (IsIndexedPixelFormat(dstFormat)) SetPalette(converted, dstPalette);
    // An indexed frame can be copied byte for byte only with an identical palette, because the
    // same indices would otherwise name other colours.
    const bool same = dstFormat == src.format && (!IsIndexedPixelFormat(dstFormat) || dstPalette == src.palette);
    // Bits are rounded up to whole bytes: a width of 3 at 1 bpp gives (3 + 7) / 8 = 1 byte.
    const size_t rowBytes = (static_cast<size_t>(src.width) * GetPixelFormatSize(src.format) + 7) / 8;
    for (INT y = 0; y < src.height; ++y) {
      if (same)
        std::copy_n(RowOf(src, y), rowBytes, RowOf(converted, y));
      else
        ConvertFrameRow(src, y, RowOf(converted, y), dstFormat, converted.palette);
    }
    converted.dpiX = src.dpiX;
    converted.dpiY = src.dpiY;
    converted.imageFlags = src.imageFlags;
    converted.properties = src.properties;
    // With a changed palette, SetPalette has already worked out the flags from its entries.
    if (IsIndexedPixelFormat(dstFormat) && dstPalette == src.palette) converted.paletteFlags = src.paletteFlags;
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
  out = std::move(converted);
  return Ok;
}

RowSource::RowSource(const Frame& source, PixelFormat format, std::vector<ARGB> palette)
    : source_(source),
      format_(format),
      palette_(std::move(palette)),
      direct_(format == source.format && (!IsIndexedPixelFormat(format) || palette_ == source.palette)),
      stride_(static_cast<size_t>(PlatformStride(source.width, format))) {
  // A band buffer is needed only when rows must be converted; direct rows are read straight from
  // the source.
  if (!direct_) band_.resize(stride_ * static_cast<size_t>(kBandRows));
}

const uint8_t* RowSource::Row(INT y) {
  if (direct_) return RowOf(source_, y);
  if (bandStart_ < 0 || y < bandStart_ || y >= bandStart_ + kBandRows) {
    // A writer going up the picture (bottom-up files) gets the band that ends at its row.
    bandStart_ = bandStart_ >= 0 && y < bandStart_ ? std::max(0, y - kBandRows + 1) : y;
    // The last band is shorter when fewer than kBandRows rows remain.
    const INT rows = std::min(kBandRows, source_.height - bandStart_);
    for (INT i = 0; i < rows; ++i)
      ConvertFrameRow(source_, bandStart_ + i, band_.data() + stride_ * static_cast<size_t>(i), format_, palette_);
  }
  return band_.data() + stride_ * static_cast<size_t>(y - bandStart_);
}

std::vector<ARGB> GreyPalette(size_t count) {
  std::vector<ARGB> palette(count);
  for (size_t i = 0; i < count; ++i) {
    // For a count of 4, entries i*255/3 give 0, 85, 170, 255; a count of 1 gives black.
    const auto v = static_cast<uint8_t>(count > 1 ? i * 255 / (count - 1) : 0);
    palette[i] = OpaqueRgb(v, v, v);
  }
  return palette;
}

bool IsGreyRamp(const std::vector<ARGB>& palette) { return palette.size() > 1 && palette == GreyPalette(palette.size()); }

void SetPalette(Frame& frame, std::vector<ARGB> palette) {
  // The flags are cleared first so that none left from an earlier palette survive.
  frame.paletteFlags = 0;
  if (HasAlphaEntries(palette)) frame.paletteFlags |= PaletteFlagsHasAlpha;
  if (IsGreyRamp(palette)) frame.paletteFlags |= PaletteFlagsGrayScale;
  frame.palette = std::move(palette);
}

bool HasAlphaEntries(const std::vector<ARGB>& palette) {
  for (ARGB c : palette)
    if ((c >> 24) != 0xff) return true;
  return false;
}


void GreyToRgb48(const uint16_t* grey, uint16_t* rgb, INT width) {
  for (INT x = 0; x < width; ++x, rgb += 3) rgb[0] = rgb[1] = rgb[2] = grey[x];
}

// Formats not listed fall back to 32bpp ARGB if they carry alpha, else to 24bpp RGB.
PixelFormat StoredLayout(PixelFormat f) {
  switch (f) {
    case PixelFormat1bppIndexed:
    case PixelFormat4bppIndexed:
    case PixelFormat8bppIndexed:
    case PixelFormat24bppRGB:
    case PixelFormat32bppARGB:
    case PixelFormat48bppRGB:
    case PixelFormat64bppARGB:
      return f;
    case PixelFormat16bppGrayScale:
      return PixelFormat48bppRGB;
    case PixelFormat64bppPARGB:
      return PixelFormat64bppARGB;
    default:
      return IsAlphaPixelFormat(f) ? PixelFormat32bppARGB : PixelFormat24bppRGB;
  }
}

}  // namespace vx::gdiplus::codecs
