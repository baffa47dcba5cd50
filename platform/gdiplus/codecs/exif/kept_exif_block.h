// The EXIF block a picture was read with, written again as the camera wrote it while the items
// still say what it says: a rebuilt block moves values, and camera makers keep data that no item
// stands for (previews past a maker note's count, private directories, uncompressed thumbnails)
// at offsets only the original layout honours. Depends on the standard library only.
#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "platform/gdiplus/codecs/exif/ifd_writer.h"

namespace vx::gdiplus::codecs::ifd {

// The TIFF structure of the EXIF block the picture was read with, bytes as the file held them.
constexpr uint32_t kExifBlockItem = 0x5F7D;

// True when the EXIF items among `tags` (those an EXIF block holds: not the platform's own items,
// nor those JPEG files keep in segments of their own) are exactly the items `block` gives, each
// with its type and value: none changed, none added, none taken away.
bool BlockHoldsExactly(const std::vector<uint8_t>& block, const std::vector<Tag>& tags);

// Where `block` holds the maker note `note` (from its TIFF header), and how many bytes follow the
// note's count before the block's next directory or value (or its end): a camera keeps data there
// that no entry of the block counts (a preview directory and its image, a value that runs past
// the count). None when the block holds no note, or another one.
struct MakerNoteInBlock {
  uint32_t at = 0;
  size_t unclaimed = 0;
};
std::optional<MakerNoteInBlock> FindMakerNote(const std::vector<uint8_t>& block, const std::vector<uint8_t>& note);

// The entries of the directory at `offset` of `block` (a maker's private directory that a pointer
// in IFD0 names), as tags: values little-endian, entries of unknown type or outside the block and
// those that lead to directories (this one or another: an entry typed IFD, a single LONG or
// SLONG that lands on one) left out, since the directory is written anew elsewhere.
std::vector<Tag> DirectoryTags(const std::vector<uint8_t>& block, uint32_t offset);

// Whether a JPEG's EXIF segment (its TIFF structure, without "Exif\0\0") can be read at all: a
// TIFF header whose first directory lies wholly inside. Of several segments, readers take the
// first that can.
bool IsReadableExifBlock(std::span<const uint8_t> tiff);

// The tags the block's EXIF directory holds and its IFD0 does not.
std::set<uint32_t> TagsOnlyInExifDirectory(const std::vector<uint8_t>& block);

// The offset a directory pointer holds, whatever integer type it carries (LONG, SLONG, IFD); 0
// for a value that is no single such number.
uint32_t PointerValue(uint16_t type, const std::vector<uint8_t>& value);

}  // namespace vx::gdiplus::codecs::ifd
