// The palette members: reading, setting, swapping and flagging the palette of the current image
// when it is indexed, and marking one of its colours transparent.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/image_access.h"
#include "engine/pixel_formats.h"
#include "vexiro/imaging.h"

namespace vexiro {

namespace engine = vx::engine;
using vx::gdiplus::ARGB;
using vx::gdiplus::ColorPalette;

namespace {

// Caps every count used to index Entries, and the largest array a caller may set as a palette.
constexpr uint32_t kMaxPaletteEntries = 256;

// Alpha sits in the top byte; only 0xFF counts as opaque and only 0 as transparent, so a partly
// transparent entry is neither.
bool IsOpaque(ARGB c) { return (c >> 24) == 0xFF; }
bool IsTransparent(ARGB c) { return (c >> 24) == 0; }

// Locks the whole image in its own format for the given mode and unlocks it again.
VexiroStatus TouchWholeImage(int32_t id, uint32_t mode) {
  // A failure to read the width or height returns before any lock; a failed lock returns without
  // unlocking, since nothing is held.
  int32_t width = 0, height = 0;
  VexiroStatus s = engine::GetImageWidth(id, width);
  if (s == OK) s = engine::GetImageHeight(id, height);
  if (s != OK) return s;
  vx::gdiplus::PixelFormat format = engine::GetImagePixelFormatValue(id);
  vx::gdiplus::BitmapData data;
  s = engine::LockImageBits(id, vx::gdiplus::GpRect{0, 0, width, height}, mode, format, data);
  if (s != OK) return s;
  return engine::UnlockImageBits(id, data);
}

// The palette an array stands for; its flags say whether any entry is less than opaque.
ColorPalette PaletteFromArray(const BasicArray<int32_t>& colors, uint32_t count) {
  // Entries are read from the array's own lower bound, so an array based at 1 fills Entries[0]
  // from its first element; count must not exceed 256 or the array's length.
  ColorPalette p;
  p.Count = count;
  const int32_t lower = colors.LBound(1);
  bool alpha = false;
  for (uint32_t i = 0; i < count; ++i) {
    p.Entries[i] = static_cast<ARGB>(colors(lower + static_cast<int32_t>(i)));
    alpha = alpha || !IsOpaque(p.Entries[i]);
  }
  // Only two flag values come out of this, so any other flag the old palette had is dropped when a
  // palette is written through here.
  p.Flags = alpha ? vx::gdiplus::PaletteFlagsHasAlpha : vx::gdiplus::PaletteFlagsHalftone;
  return p;
}

BasicArray<int32_t> ArrayFromPalette(const ColorPalette& p) {
  // At most 256 entries are copied, even when Count claims more.
  std::vector<int32_t> values(p.Entries, p.Entries + std::min(p.Count, kMaxPaletteEntries));
  return BasicArray<int32_t>::FromVector(std::move(values));
}

// An array that is not one-dimensional counts as empty, so ColorPaletteSet writes nothing for it.
uint32_t ElementCount(const BasicArray<int32_t>& a) { return a.Rank() == 1 ? static_cast<uint32_t>(a.Bound(1).count) : 0; }

}  // namespace

// Sets nStat as a side effect; false covers both a failed format query and a format that is not
// indexed, and callers then replace nStat with NotIndexedPixelFormat.
bool cImaging::CurrentImageIsIndexed() {
  vx::gdiplus::PixelFormat format = 0;
  nStat = engine::GetImagePixelFormat(nNativeImage, format);
  return nStat == OK && engine::IsIndexedPixelFormat(format);
}

// The size is asked for first and the palette is then read with it; the result stays in nStat, so
// callers can simply return nStat.
VexiroStatus cImaging::ReadCurrentPalette(ColorPalette& palette) {
  int32_t bytes = 0;
  nStat = engine::GetImagePaletteSize(nNativeImage, bytes);
  if (nStat == OK) nStat = engine::GetImagePalette(nNativeImage, palette, bytes);
  return nStat;
}

// Three steps in order, each run only if the one before succeeded, so nStat keeps the first
// failure.
VexiroStatus cImaging::WriteCurrentPalette(const ColorPalette& palette) {
  nStat = TouchWholeImage(nNativeImage, vx::gdiplus::ImageLockModeRead);
  if (nStat == OK) nStat = engine::SetImagePalette(nNativeImage, palette);
  if (nStat == OK) nStat = TouchWholeImage(nNativeImage, vx::gdiplus::ImageLockModeWrite);
  return nStat;
}

VexiroStatus cImaging::ColorPaletteGet(BasicArray<int32_t>& nARGBColorsArray, int32_t& nEntriesCount) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The count is reset first, so a failure leaves 0; the array is left untouched on failure or
  // when the palette is empty.
  nEntriesCount = 0;
  if (!CurrentImageIsIndexed()) return nStat = NotIndexedPixelFormat;
  ColorPalette palette;
  if (ReadCurrentPalette(palette) != OK) return nStat;
  if (palette.Count > 0) {
    nARGBColorsArray = ArrayFromPalette(palette);
    nEntriesCount = static_cast<int32_t>(std::min(palette.Count, kMaxPaletteEntries));
  }
  return nStat;
}

VexiroStatus cImaging::ColorPaletteSet(BasicArray<int32_t>& nARGBColorsArray) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (!CurrentImageIsIndexed()) return nStat = NotIndexedPixelFormat;
  const uint32_t count = ElementCount(nARGBColorsArray);
  if (count > kMaxPaletteEntries) return nStat = InvalidParameter;
  // An empty array writes nothing and returns the OK that CurrentImageIsIndexed left.
  if (count == 0) return nStat;
  return WriteCurrentPalette(PaletteFromArray(nARGBColorsArray, count));
}

int32_t cImaging::ColorPaletteGetEntrie(int32_t nEntrie) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (!CurrentImageIsIndexed()) {
    nStat = NotIndexedPixelFormat;
    return 0;
  }
  ColorPalette palette;
  if (ReadCurrentPalette(palette) != OK) return 0;
  // An index outside the capped count returns 0 and leaves nStat at OK from the read.
  if (nEntrie < 0 || static_cast<uint32_t>(nEntrie) >= std::min(palette.Count, kMaxPaletteEntries)) return 0;
  return static_cast<int32_t>(palette.Entries[nEntrie]);
}

int32_t cImaging::ColorPaletteGetColorsCount() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (!CurrentImageIsIndexed()) {
    nStat = NotIndexedPixelFormat;
    return 0;
  }
  ColorPalette palette;
  if (ReadCurrentPalette(palette) != OK) return 0;
  // Returns the raw Count, not capped at 256 as the other members do.
  return static_cast<int32_t>(palette.Count);
}

ColorPaletteType cImaging::ColorPaletteGetType() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (!CurrentImageIsIndexed()) {
    nStat = NotIndexedPixelFormat;
    return ColorPaletteTypeUndefined;
  }
  ColorPalette palette;
  if (ReadCurrentPalette(palette) != OK) return ColorPaletteTypeUndefined;
  // The flags are cast straight to the enum, so combined flags come back as a combined value.
  return static_cast<ColorPaletteType>(palette.Flags);
}

VexiroStatus cImaging::ColorPaletteSwapEntries(int32_t nEntrie1, int32_t nEntrie2) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (!CurrentImageIsIndexed()) return nStat = NotIndexedPixelFormat;
  ColorPalette palette;
  if (ReadCurrentPalette(palette) != OK) return nStat;
  const auto count = static_cast<int32_t>(std::min(palette.Count, kMaxPaletteEntries));
  // Both indexes must lie below the capped count; two equal indexes are allowed, and the palette
  // is still rewritten.
  if (nEntrie1 < 0 || nEntrie1 >= count || nEntrie2 < 0 || nEntrie2 >= count) return nStat = InvalidParameter;
  std::swap(palette.Entries[nEntrie1], palette.Entries[nEntrie2]);
  BasicArray<int32_t> colors = ArrayFromPalette(palette);
  // Writing back through ColorPaletteSet recomputes the flags from the entries' alpha, so the type
  // may change after a swap.
  return ColorPaletteSet(colors);
}

VexiroStatus cImaging::ColorPaletteSetTransparentColor(int32_t nColorARGB) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  BasicArray<int32_t> colors;
  int32_t count = 0;
  if (ColorPaletteGet(colors, count) != OK) return nStat;
  std::vector<int32_t>& entries = colors.Data();
  // Same RGB with alpha 0: 0xFF00FF00 becomes 0x0000FF00.
  const auto clear = static_cast<int32_t>(static_cast<uint32_t>(nColorARGB) & 0x00FFFFFFu);
  bool replaced = false;
  for (int32_t i = 0; i < count; ++i) {
    // Only an exact match including alpha is replaced, and every matching entry is.
    if (entries[static_cast<size_t>(i)] != nColorARGB) continue;
    entries[static_cast<size_t>(i)] = clear;
    replaced = true;
  }
  if (!replaced) {
    // The colour joins the palette as a new entry, when the pixel format has room for one, so
    // no pixel changes colour.
    const int32_t capacity = 1 << std::min(engine::GetImageBitDepthStrict(nNativeImage), 8);
    // With the palette full, nothing changes and the OK from the read comes back.
    if (count >= capacity) return nStat;
    std::vector<int32_t> grown(entries.begin(), entries.begin() + count);
    grown.push_back(clear);
    colors = BasicArray<int32_t>::FromVector(std::move(grown));
  }
  // The new entry has alpha 0, so ColorPaletteSet flags the palette as having alpha.
  return ColorPaletteSet(colors);
}

int32_t cImaging::ColorPaletteGetTransparentColor() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  BasicArray<int32_t> colors;
  int32_t count = 0;
  ColorPaletteGet(colors, count);
  // The last entry with alpha 0 wins; on failure the count stays 0, the loop does not run and the
  // answer is 0.
  int32_t found = 0;
  for (int32_t i = 0; i < count; ++i)
    if (IsTransparent(static_cast<ARGB>(colors(i)))) found = colors(i);
  return found;
}

bool cImaging::ColorPaletteHasTransparentColor() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  BasicArray<int32_t> colors;
  int32_t count = 0;
  // The status of the read is not checked; a failure leaves count at 0 and the answer is false.
  ColorPaletteGet(colors, count);
  for (int32_t i = 0; i < count; ++i)
    if (IsTransparent(static_cast<ARGB>(colors(i)))) return true;
  return false;
}

VexiroStatus cImaging::ColorPaletteConvertToHalftone() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (nNativeImage == 0) return nStat = GenericError;
  if (!CurrentImageIsIndexed()) return nStat = NotIndexedPixelFormat;
  ColorPalette palette;
  if (ReadCurrentPalette(palette) != OK) return nStat;
  // The flag is ORed in, keeping the others, and the write skips PaletteFromArray, so the entries
  // and any other flags survive unchanged.
  palette.Flags |= vx::gdiplus::PaletteFlagsHalftone;
  return WriteCurrentPalette(palette);
}

}  // namespace vexiro
