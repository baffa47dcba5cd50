// TIFF pages decoded in the helper by the code the platform's TIFF decoder reads them with, so
// that a page gives the same pixels on either route, and a page the platform refuses is refused
// here too rather than handed to FreeImage, which reads some layouts as others (a half float as
// RGB565). The page's samples go through the shared sample reader, other layouts through libtiff's
// RGBA reader, into the FreeImage bitmap that holds what the platform's pixel format holds: an
// index or grey level of 1, 4 or 8 bits under its colour table, 8-bit grey under a grey ramp,
// 8-bit colour and ink made RGB as 24 or 32 bits, samples of more than 8 bits as FIT_RGB16 or
// FIT_RGBA16 (grey spread over the colour channels, so that the host shows them as they came).
// The bitmap is described as FreeImage describes the page (its metadata), with the page's own
// profile unless its samples were ink.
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
// no header for a page neither reader can read, which is refused.
DirectDecode DecodeTiffPageDirectly(TiffPtr tif, const DescribePage& describe);

// The page `tif` stands at, decoded whole; nullptr for a page neither reader can read or one that
// does not decode.
FIBITMAP* DecodeTiffPageWhole(TiffPtr tif, const DescribePage& describe);

// The colour space the page `tif` stands at stores, by its photometric interpretation and ink set.
vx::gdiplus::codecs::StoredColourSpace TiffPageColourSpace(TIFF* tif);

// The same for the file's first page.
vx::gdiplus::codecs::StoredColourSpace TiffFileColourSpace(const std::string& path);

}  // namespace vximgplug
