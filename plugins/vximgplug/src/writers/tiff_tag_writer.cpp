/*
 * Collects a bitmap's tags from its main, EXIF and GPS models and hands them to the ifd helpers,
 * either to build an EXIF APP1 payload or to append a new first directory to a little-endian TIFF
 * held in memory. BitmapTags and FindBitmapTag walk the models with FreeImage's metadata search,
 * each search closed through SearchCloser. Get16, Get32 and Set32 read and patch the TIFF header
 * and directory in little-endian byte order.
 */
#include "writers/tiff_tag_writer.h"

#include <memory>

#include "platform/gdiplus/codecs/exif/ifd_writer.h"

namespace vximgplug {
namespace {

namespace ifd = vx::gdiplus::codecs::ifd;

// FindBitmapTag returns the first match in this order, so a main tag wins over an EXIF or GPS tag
// of the same ID.
constexpr FREE_IMAGE_MDMODEL kTagModels[] = {FIMD_EXIF_MAIN, FIMD_EXIF_EXIF, FIMD_EXIF_GPS};
constexpr size_t kExifSignatureBytes = 6;

struct SearchCloser {
  void operator()(FIMETADATA* search) const { FreeImage_FindCloseMetadata(search); }
};

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }
// Only the low 32 bits of v are stored.
void Set32(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Every tag of the bitmap, in the models the host writes tags to, whose value is whole elements
// of its type (an empty value included).
std::vector<ifd::Tag> BitmapTags(FIBITMAP* dib) {
  std::vector<ifd::Tag> tags;
  for (FREE_IMAGE_MDMODEL model : kTagModels) {
    FITAG* tag = nullptr;
    std::unique_ptr<FIMETADATA, SearchCloser> search(FreeImage_FindFirstMetadata(model, dib, &tag));
    if (!search) continue;
    do {
      // continue in a do-while still runs the FindNextMetadata condition, so a null tag does not
      // end the walk.
      if (!tag) continue;
      const auto type = static_cast<uint16_t>(FreeImage_GetTagType(tag));
      const DWORD length = FreeImage_GetTagLength(tag);
      const auto* value = static_cast<const uint8_t*>(FreeImage_GetTagValue(tag));
      // The product is computed in 64 bits so it cannot wrap; a type of 8-byte elements with count
      // 2 needs length 16, and length 12 drops the tag.
      if ((length != 0 && !value) || uint64_t{FreeImage_GetTagCount(tag)} * ifd::ElementSize(type) != length) continue;
      tags.push_back({FreeImage_GetTagID(tag), type, length ? std::vector<uint8_t>(value, value + length) : std::vector<uint8_t>{}});
    } while (FreeImage_FindNextMetadata(search.get(), &tag));
  }
  return tags;
}

}  // namespace

std::vector<uint8_t> ExifSegmentOfBitmapTags(FIBITMAP* dib, size_t maxBytes) {
  std::vector<ifd::Tag> tags = BitmapTags(dib);
  std::erase_if(tags, [](const ifd::Tag& t) { return ifd::InJpegSegmentOfItsOwn(t.id); });
  // Fewer than 6 bytes leave no room for the signature.
  if (maxBytes < kExifSignatureBytes) return {};
  std::vector<uint8_t> segment = ifd::BuildExifStructure(std::move(tags), maxBytes - kExifSignatureBytes);
  // The signature goes in only when there is a structure, so the result stays empty when no tag
  // was writable.
  if (!segment.empty()) segment.insert(segment.begin(), {'E', 'x', 'i', 'f', 0, 0});
  return segment;
}

FITAG* FindBitmapTag(FIBITMAP* dib, uint16_t id) {
  for (FREE_IMAGE_MDMODEL model : kTagModels) {
    FITAG* tag = nullptr;
    std::unique_ptr<FIMETADATA, SearchCloser> search(FreeImage_FindFirstMetadata(model, dib, &tag));
    if (!search) continue;
    do {
      if (tag && FreeImage_GetTagID(tag) == id) return tag;
    } while (FreeImage_FindNextMetadata(search.get(), &tag));
  }
  return nullptr;
}

bool BitmapHasTag(FIBITMAP* dib, uint16_t id) { return FindBitmapTag(dib, id) != nullptr; }

bool AddBitmapTagsToTiff(std::vector<uint8_t>& tiff, FIBITMAP* dib) {
  // Needs "II" (little-endian) and the magic number 42; big-endian files are rejected.
  if (tiff.size() < 8 || tiff[0] != 'I' || tiff[1] != 'I' || Get16(&tiff[2]) != 42) return false;
  const uint32_t first = Get32(&tiff[4]);
  // The first directory's offset must leave room for its 2-byte entry count.
  if (first > tiff.size() || tiff.size() - first < 2) return false;
  const uint16_t count = Get16(&tiff[first]);
  // 15 entries need 15 × 12 + 4 = 184 bytes after the count: the entries and the next-directory
  // offset.
  if (tiff.size() - first - 2 < 12 * size_t{count} + 4) return false;
  std::vector<ifd::KeptEntry> kept;
  uint32_t next = 0;
  // Values kept outside the entries are copied through this reader, which refuses any range
  // running past the buffer.
  ifd::ParseKeptEntries(&tiff[first + 2], count, kept, next, [&tiff](uint64_t at, uint8_t* out, size_t bytes) {
    if (at > tiff.size() || bytes > tiff.size() - at) return false;
    std::copy_n(tiff.begin() + static_cast<ptrdiff_t>(at), bytes, out);
    return true;
  });
  const ifd::AppendedDirectory appended = ifd::PageDirectoryWithTags(tiff.size(), std::move(kept), next, BitmapTags(dib));
  // With nothing to add, the file stays as it was and this still counts as success.
  if (appended.bytes.empty()) return true;
  if (tiff.size() + appended.bytes.size() > 0xFFFFFFFFull) return false;
  tiff.insert(tiff.end(), appended.bytes.begin(), appended.bytes.end());
  // The header now points at the appended directory.
  Set32(&tiff[4], appended.offset);
  return true;
}

}  // namespace vximgplug
