#include "decoders/tiff_row_decoder.h"

#include <tiffio.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "bilevel_bitmap.h"
#include "decoders/tiff_page_view.h"
#include "memory_tiff.h"
#include "platform/gdiplus/codecs/tiff/tiff_page_samples.h"

// FreeImage makes bitmaps without pixels through this (its loaders' FIF_LOAD_NOPIXELS); the
// library exports it from version 3.17 on, but its installed header does not declare it.
extern "C" DLL_API FIBITMAP* DLL_CALLCONV FreeImage_AllocateHeaderT(BOOL header_only, FREE_IMAGE_TYPE type, int width,
                                                                     int height, int bpp, unsigned red_mask,
                                                                     unsigned green_mask, unsigned blue_mask);

namespace vximgplug {
namespace {

using vx::tiff::SampleColour;
using vx::tiff::SampleLayout;

uint16_t Field16(TIFF* tif, ttag_t tag) {
  uint16_t value = 0;
  TIFFGetFieldDefaulted(tif, tag, &value);
  return value;
}

// A page open at its directory, of plain samples.
struct PlainPage {
  TiffPtr tif;
  SampleLayout layout;
  uint32_t width = 0, height = 0;
};

std::shared_ptr<PlainPage> PlainPageOf(TiffPtr open, bool keepInk) {
  if (!open) return nullptr;
  auto page = std::make_shared<PlainPage>();
  page->tif = std::move(open);
  TIFF* tif = page->tif.get();
  const std::optional<SampleLayout> layout = vx::tiff::PlanPageSamples(tif);
  if (!layout || (layout->colour == SampleColour::Cmyk && !keepInk)) return nullptr;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page->width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page->height);
  if (!DimensionsAcceptable(page->width, page->height)) return nullptr;
  page->layout = *layout;
  return page;
}

struct BitmapKind {
  FREE_IMAGE_TYPE type;
  unsigned bpp;
};

BitmapKind KindHolding(const SampleLayout& s) {
  if (s.depth == 16) {
    if (s.colour == SampleColour::Grey && !s.alpha) return {FIT_UINT16, 16};
    if (s.colour == SampleColour::Rgb && !s.alpha) return {FIT_RGB16, 48};
    return {FIT_RGBA16, 64};
  }
  if (s.colour == SampleColour::Grey && !s.alpha) return {FIT_BITMAP, 8};
  if (s.colour == SampleColour::Rgb && !s.alpha) return {FIT_BITMAP, 24};
  return {FIT_BITMAP, 32};
}

void GiveGreyPalette(FIBITMAP* dib) {
  RGBQUAD* palette = FreeImage_GetPalette(dib);
  if (!palette) return;
  for (unsigned i = 0; i < 256; ++i) {
    const auto v = static_cast<BYTE>(i);
    palette[i] = RGBQUAD{v, v, v, 0};
  }
}

// The page's own profile, and the mark of ink that FreeImage's bitmaps carry with it.
void GiveProfile(TIFF* tif, const SampleLayout& s, FIBITMAP* dib) {
  uint32_t length = 0;
  void* profile = nullptr;
  if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &length, &profile) && profile && length > 0)
    FreeImage_CreateICCProfile(dib, profile, static_cast<long>(length));
  if (s.colour == SampleColour::Cmyk) FreeImage_GetICCProfile(dib)->flags |= FIICC_COLOR_IS_CMYK;
}

// A bitmap of the kind that holds the page, with FreeImage's description of it (which it frees).
FIBITMAP* BitmapFor(const PlainPage& page, bool withPixels, FIBITMAP* described) {
  const BitmapKind kind = KindHolding(page.layout);
  const bool rgbMasks = kind.type == FIT_BITMAP && kind.bpp >= 24;
  FIBITMAP* dib = FreeImage_AllocateHeaderT(withPixels ? FALSE : TRUE, kind.type, static_cast<int>(page.width),
                                            static_cast<int>(page.height), static_cast<int>(kind.bpp),
                                            rgbMasks ? FI_RGBA_RED_MASK : 0, rgbMasks ? FI_RGBA_GREEN_MASK : 0,
                                            rgbMasks ? FI_RGBA_BLUE_MASK : 0);
  if (dib && described) FreeImage_CloneMetadata(dib, described);
  if (described) FreeImage_Unload(described);
  if (!dib) return nullptr;
  if (kind.bpp == 8) GiveGreyPalette(dib);
  GiveProfile(page.tif.get(), page.layout, dib);
  return dib;
}

// The plain samples as the bitmap holds them: 8-bit colour blue first, 16-bit colour red first,
// grey with alpha spread over three channels, ink without its alpha.
void PutRow(const SampleLayout& s, const uint8_t* samples, uint8_t* row, uint32_t width) {
  if (s.colour == SampleColour::Cmyk) {
    const size_t sampleBytes = s.depth / 8, pixelBytes = sampleBytes * static_cast<size_t>(s.Channels());
    if (!s.alpha) {
      std::copy_n(samples, s.RowBytes(width), row);
      return;
    }
    for (uint32_t x = 0; x < width; ++x) std::copy_n(samples + x * pixelBytes, 4 * sampleBytes, row + x * 4 * sampleBytes);
  } else if (s.colour == SampleColour::Grey && s.alpha) {
    if (s.depth == 8)
      vx::tiff::SpreadGrey(samples, true, row, width);
    else
      vx::tiff::SpreadGrey(reinterpret_cast<const uint16_t*>(samples), true, reinterpret_cast<uint16_t*>(row), width);
  } else if (s.colour == SampleColour::Rgb && s.depth == 8) {
    vx::tiff::CopySwappingRedBlue(samples, row, width, s.Channels());
  } else {
    std::copy_n(samples, s.RowBytes(width), row);
  }
}

// The header's rows, top row first, into the stream to the host. A row that does not decode
// leaves the page to FreeImage, which makes what it can of it.
DirectRows StreamRows(PlainPage& page, RowStream& stream) {
  bool streamFailed = false;
  const bool read = vx::tiff::ReadPageSamples(page.tif.get(), page.layout, [&](uint32_t, const uint8_t* samples) {
    uint8_t* row = stream.Reserve(1);
    if (!row) {
      streamFailed = true;
      return false;
    }
    PutRow(page.layout, samples, row, page.width);
    return true;
  });
  if (streamFailed) return DirectRows::Failed;
  return read ? DirectRows::Written : DirectRows::NotThisFile;
}

}  // namespace

DirectDecode DecodeTiffSamplesDirectly(TiffPtr tif, bool keepInk, const DescribePage& describe) {
  std::shared_ptr<PlainPage> page = PlainPageOf(std::move(tif), keepInk);
  if (!page) return {};
  FIBITMAP* header = BitmapFor(*page, false, describe());
  if (!header) return {};
  return {header, [page](RowStream& rows) { return StreamRows(*page, rows); }};
}

FIBITMAP* LoadTiffPageSamples(TiffPtr tif, bool keepInk, const DescribePage& describe) {
  std::shared_ptr<PlainPage> page = PlainPageOf(std::move(tif), keepInk);
  if (!page) return nullptr;
  FIBITMAP* dib = BitmapFor(*page, true, describe());
  if (!dib) return nullptr;
  const bool read = vx::tiff::ReadPageSamples(page->tif.get(), page->layout, [&](uint32_t y, const uint8_t* samples) {
    PutRow(page->layout, samples, FreeImage_GetScanLine(dib, static_cast<int>(page->height - 1 - y)), page->width);
    return true;
  });
  if (read) return dib;
  FreeImage_Unload(dib);
  return nullptr;
}

vx::gdiplus::codecs::StoredColourSpace TiffPageColourSpace(TIFF* tif) {
  if (!tif) return vx::gdiplus::codecs::StoredColourSpace::Unknown;
  uint16_t photometric = 0;
  // Without the tag, as the reader of the page takes it: grey below three samples, RGB above.
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
    photometric = Field16(tif, TIFFTAG_SAMPLESPERPIXEL) >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
  return vx::gdiplus::codecs::TiffStoredColourSpace(photometric, Field16(tif, TIFFTAG_INKSET));
}

vx::gdiplus::codecs::StoredColourSpace TiffFileColourSpace(const std::string& path) {
  return TiffPageColourSpace(OpenTiffPage(path, 0).get());
}

}  // namespace vximgplug
