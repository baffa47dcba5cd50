// What FreeImage's JPEG reader is given of a JPEG file: its bytes with the signature of every EXIF
// segment blanked, so that FreeImage reads no EXIF block of the file's: its EXIF reader follows
// offsets it never checks, and its maker-note reader reads past its buffer on some notes (a small
// Canon note whose tag 2 is text). The library's own reader gives the tags instead
// (TakeMarkersFromJpegFile), as the platform's reader gives them, and FreeImage names them from a
// block that holds nothing but their numbers.
#pragma once
#include <FreeImage.h>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vximgplug {

// A description (FIF_LOAD_NOPIXELS) reads no further than the first scan's header, so only that
// much is read when the markers before it can be walked; anything else reads the whole file.
// Nothing when the file cannot be read or is larger than files read whole may be.
std::optional<std::vector<uint8_t>> JpegBytesForFreeImage(const std::string& path, bool headerOnly);

// FreeImage's bitmap of those bytes, loaded with `flags`; nullptr when it reads none.
FIBITMAP* LoadJpegThroughFreeImage(const std::string& path, int flags);

// A 1 x 1 grey JPEG whose EXIF segment holds `tiff` (a TIFF structure, cut to what one segment
// holds).
std::vector<uint8_t> PictureWithExifBlock(std::span<const uint8_t> tiff);

// The names FreeImage gives tags of these numbers in the main, EXIF and GPS models, read from a
// block the library writes that holds each number once, with a byte of 0 as its value; a number
// FreeImage has no name for has none.
struct TagNames {
  std::map<uint16_t, std::string> main, exif, gps;
};
TagNames NamesFreeImageGives(const std::vector<uint16_t>& main, const std::vector<uint16_t>& exif,
                             const std::vector<uint16_t>& gps);

}  // namespace vximgplug
