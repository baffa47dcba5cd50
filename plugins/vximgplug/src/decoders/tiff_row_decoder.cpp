#include "decoders/tiff_row_decoder.h"

#include <tiffio.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "bilevel_bitmap.h"
#include "decoders/tiff_page_view.h"
#include "memory_tiff.h"
#include "platform/gdiplus/codecs/ink_to_rgb.h"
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

std::vector<uint8_t> ProfileOf(TIFF* tif) {
  uint32_t length = 0;
  void* profile = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_ICCPROFILE, &length, &profile) || !profile) return {};
  const auto* bytes = static_cast<const uint8_t*>(profile);
  return std::vector<uint8_t>(bytes, bytes + length);
}

// A page open at its directory, and how it is read: in `layout` through the sample reader, or,
// without one, whole through libtiff's RGBA reader.
struct TiffPage {
  TiffPtr tif;
  std::optional<SampleLayout> layout;
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> profile;
  std::optional<vx::gdiplus::codecs::InkToRgb> ink;  // CMYK pages: their ink made RGB, as the platform does
};

std::shared_ptr<TiffPage> PageOf(TiffPtr open) {
  if (!open) return nullptr;
  auto page = std::make_shared<TiffPage>();
  page->tif = std::move(open);
  TIFF* tif = page->tif.get();
  page->layout = vx::tiff::PlanPageSamples(tif);
  if (!page->layout && !vx::tiff::PageReadableThroughRgba(tif)) return nullptr;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page->width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page->height);
  if (!DimensionsAcceptable(page->width, page->height)) return nullptr;
  page->profile = ProfileOf(tif);
  if (page->layout && page->layout->colour == SampleColour::Cmyk)
    page->ink.emplace(page->profile, page->layout->depth, page->layout->Channels(), static_cast<int32_t>(page->width),
                      page->layout->alpha);
  return page;
}

struct BitmapKind {
  FREE_IMAGE_TYPE type;
  unsigned bpp;
};

BitmapKind KindHolding(const std::optional<SampleLayout>& s) {
  if (!s) return {FIT_BITMAP, 32};
  if (s->colour == SampleColour::Indexed) return {FIT_BITMAP, s->depth};
  if (s->colour == SampleColour::Cmyk) return {FIT_BITMAP, s->alpha ? 32u : 24u};
  if (s->depth == 16) return s->alpha ? BitmapKind{FIT_RGBA16, 64} : BitmapKind{FIT_RGB16, 48};
  if (s->colour == SampleColour::Grey && !s->alpha) return {FIT_BITMAP, 8};
  if (s->colour == SampleColour::Rgb && !s->alpha) return {FIT_BITMAP, 24};
  return {FIT_BITMAP, 32};
}

// The colours of an indexed bitmap: the page's colour table, or the grey ramp of 8-bit grey.
void GivePalette(const TiffPage& page, FIBITMAP* dib) {
  RGBQUAD* palette = FreeImage_GetPalette(dib);
  if (!palette) return;
  const SampleLayout& s = *page.layout;
  std::vector<uint32_t> colours = s.colour == SampleColour::Indexed ? vx::tiff::PageColours(page.tif.get(), s)
                                                                     : std::vector<uint32_t>();
  const unsigned count = FreeImage_GetColorsUsed(dib);
  for (unsigned i = 0; i < count; ++i) {
    const uint32_t c = i < colours.size() ? colours[i] : 0xFF000000u | i << 16 | i << 8 | i;
    palette[i] = RGBQUAD{static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0};
  }
}

// A bitmap of the kind that holds the page, with FreeImage's description of it (which it frees).
FIBITMAP* BitmapFor(const TiffPage& page, bool withPixels, FIBITMAP* described) {
  const BitmapKind kind = KindHolding(page.layout);
  const bool rgbMasks = kind.type == FIT_BITMAP && kind.bpp >= 24;
  FIBITMAP* dib = FreeImage_AllocateHeaderT(withPixels ? FALSE : TRUE, kind.type, static_cast<int>(page.width),
                                            static_cast<int>(page.height), static_cast<int>(kind.bpp),
                                            rgbMasks ? FI_RGBA_RED_MASK : 0, rgbMasks ? FI_RGBA_GREEN_MASK : 0,
                                            rgbMasks ? FI_RGBA_BLUE_MASK : 0);
  if (dib && described) FreeImage_CloneMetadata(dib, described);
  if (described) FreeImage_Unload(described);
  if (!dib) return nullptr;
  if (kind.bpp <= 8) GivePalette(page, dib);
  // Ink made RGB keeps no CMYK profile: it describes samples the bitmap no longer holds.
  if (!page.profile.empty() && !page.ink)
    FreeImage_CreateICCProfile(dib, const_cast<uint8_t*>(page.profile.data()), static_cast<long>(page.profile.size()));
  return dib;
}

// The plain samples as the bitmap holds them: 8-bit colour blue first, 16-bit colour red first,
// grey of 16 bits or with alpha spread over three channels, ink made RGB.
void PutRow(TiffPage& page, const uint8_t* samples, uint8_t* row) {
  const SampleLayout& s = *page.layout;
  const uint32_t width = page.width;
  if (s.colour == SampleColour::Cmyk) {
    page.ink->ConvertRow(samples, row, static_cast<int32_t>(width));
  } else if (s.colour == SampleColour::Grey && (s.alpha || s.depth == 16)) {
    if (s.depth == 8)
      vx::tiff::SpreadGrey(samples, s.alpha, row, width);
    else
      vx::tiff::SpreadGrey(reinterpret_cast<const uint16_t*>(samples), s.alpha, reinterpret_cast<uint16_t*>(row), width);
  } else if (s.colour == SampleColour::Rgb && s.depth == 8) {
    vx::tiff::CopySwappingRedBlue(samples, row, width, s.Channels());
  } else {
    std::copy_n(samples, s.RowBytes(width), row);
  }
}

// Every row of the page, top down, into `put(y, row)`, which answers where the row goes (nullptr
// stops the reading). False when a row does not decode or has nowhere to go.
template <class Put>
bool ReadRows(TiffPage& page, const Put& put) {
  if (page.layout) {
    return vx::tiff::ReadPageSamples(page.tif.get(), *page.layout, [&](uint32_t y, const uint8_t* samples) {
      uint8_t* row = put(y);
      if (row) PutRow(page, samples, row);
      return row != nullptr;
    });
  }
  const size_t rowBytes = size_t{page.width} * 4;
  return vx::tiff::ReadPageThroughRgba(page.tif.get(), [&](uint32_t y, const uint8_t* bgra) {
    uint8_t* row = put(y);
    if (row) std::copy_n(bgra, rowBytes, row);
    return row != nullptr;
  });
}

// The header's rows, top row first, into the stream to the host. A page that does not decode is
// refused, as the platform refuses it.
DirectRows StreamRows(TiffPage& page, RowStream& stream) {
  bool streamFailed = false;
  bool read = false;
  try {
    read = ReadRows(page, [&](uint32_t) {
      uint8_t* row = stream.Reserve(1);
      streamFailed = row == nullptr;
      return row;
    });
  } catch (const std::bad_alloc&) {
    return DirectRows::Failed;
  }
  if (streamFailed) return DirectRows::Failed;
  return read ? DirectRows::Written : DirectRows::NotThisFile;
}

}  // namespace

DirectDecode DecodeTiffPageDirectly(TiffPtr tif, const DescribePage& describe) {
  std::shared_ptr<TiffPage> page = PageOf(std::move(tif));
  if (!page) return {};
  FIBITMAP* header = BitmapFor(*page, false, describe());
  if (!header) return {};
  return {header, [page](RowStream& rows) { return StreamRows(*page, rows); }};
}

FIBITMAP* DecodeTiffPageWhole(TiffPtr tif, const DescribePage& describe) {
  std::shared_ptr<TiffPage> page = PageOf(std::move(tif));
  if (!page) return nullptr;
  FIBITMAP* dib = BitmapFor(*page, true, describe());
  if (!dib) return nullptr;
  bool read = false;
  try {
    read = ReadRows(*page, [&](uint32_t y) { return FreeImage_GetScanLine(dib, static_cast<int>(page->height - 1 - y)); });
  } catch (const std::bad_alloc&) {
  }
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
