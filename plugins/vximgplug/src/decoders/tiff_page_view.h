// One page of a TIFF file decoded on its own, by the code the platform's TIFF decoder reads it with,
// and described by FreeImage, which reads the file through a view whose header names that page's
// directory as the first, so it describes the page without walking the directories before it (its
// own page access walks them all for every page).
#pragma once
#include <FreeImage.h>

#include <cstdint>
#include <string>

#include "memory_tiff.h"

namespace vximgplug {

// The page whose directory starts at `directoryOffset` in the TIFF file at `path`; nullptr when
// it cannot be decoded.
FIBITMAP* LoadTiffPage(const std::string& path, uint64_t directoryOffset, int flags);

// libtiff reading the file through a view whose first directory is the one at `directoryOffset`
// (0: the file's first), its messages kept from the process's handlers; nullptr when the file
// cannot be opened as a TIFF file.
TiffPtr OpenTiffPage(const std::string& path, uint64_t directoryOffset);

}  // namespace vximgplug
