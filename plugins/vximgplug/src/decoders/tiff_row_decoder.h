// TIFF pages of plain samples (8 to 16 bits or floats; grey, RGB or CMYK, with or without alpha;
// in strips or tiles, interleaved or in planes) decoded through the reader the platform's TIFF
// decoder shares, so that such a page gives the same samples on either route: grey black-is-zero,
// alpha straight, 16-bit samples kept. They become the FreeImage bitmap that holds them (16-bit
// grey as FIT_UINT16, 16-bit colour as FIT_RGB16 or FIT_RGBA16, grey with alpha spread over the
// colour channels, ink as CMYK bitmaps of 32 or 64 bits), described as FreeImage describes the page
// (its metadata and profile). Pages of up to 8 bits of one grey or palette sample, and layouts the
// reader leaves, are FreeImage's.
#pragma once
#include <FreeImage.h>

#include <cstdint>
#include <functional>
#include <string>

#include "memory_tiff.h"
#include "platform/gdiplus/codecs/stored_colour_space.h"
#include "process/isolated_load.h"

namespace vximgplug {

// FreeImage's description of the page without its pixels, or nullptr where it cannot read it.
using DescribePage = std::function<FIBITMAP*()>;

// In the helper: the page `tif` stands at as a header and the writer of its rows, top row first;
// no header for a page of another kind. `keepInk`: CMYK samples stay ink (else FreeImage turns
// them into RGB).
DirectDecode DecodeTiffSamplesDirectly(TiffPtr tif, bool keepInk, const DescribePage& describe);

// The page `tif` stands at, decoded whole; nullptr for a page of another kind or one that does
// not decode.
FIBITMAP* LoadTiffPageSamples(TiffPtr tif, bool keepInk, const DescribePage& describe);

// The colour space the page `tif` stands at stores, by its photometric interpretation and ink set.
vx::gdiplus::codecs::StoredColourSpace TiffPageColourSpace(TIFF* tif);

// The same for the file's first page.
vx::gdiplus::codecs::StoredColourSpace TiffFileColourSpace(const std::string& path);

}  // namespace vximgplug
