// What FreeImage's JPEG reader is given of a JPEG file: its bytes with the maker note's tag number
// (0x927C, in either byte order) blanked wherever it occurs in an EXIF segment, so that no entry
// FreeImage reads, wherever its pointers lead, is a maker note: its maker-note reader reads past
// its buffer on some notes (a small Canon note whose tag 2 is text). FreeImage still names the
// other tags; the library's own reader gives their values and the note (TakeMarkersFromJpegFile),
// as the platform's reader gives them.
#pragma once
#include <FreeImage.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vximgplug {

// A description (FIF_LOAD_NOPIXELS) reads no further than the first scan's header, so only that
// much is read when the markers before it can be walked; anything else reads the whole file.
// Nothing when the file cannot be read or is larger than files read whole may be.
std::optional<std::vector<uint8_t>> JpegBytesForFreeImage(const std::string& path, bool headerOnly);

// FreeImage's bitmap of those bytes, loaded with `flags`; nullptr when it reads none.
FIBITMAP* LoadJpegThroughFreeImage(const std::string& path, int flags);

}  // namespace vximgplug
