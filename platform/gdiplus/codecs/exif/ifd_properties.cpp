/*
 * Reads TIFF image file directories, from TIFF files or EXIF blocks, into one flat list of
 * property items, and merges items back into little-endian TIFF files. IfdReader walks a directory
 * entry by entry, copies each value from the inline field or from its offset, turns big-endian
 * values into little-endian, and follows the EXIF, GPS and Interop pointers up to a fixed depth.
 * It remembers the offsets it has read so that loops end. Every copied value is charged to the
 * DecodeBudget, and the item list has a fixed cap. MergePropertiesIntoTiff walks the file's
 * directory chain, appends rebuilt directories at the end of the file and patches the link that
 * pointed at each old one.
 */
#include "platform/gdiplus/codecs/exif/ifd_properties.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/gdiplus/codecs/byte_order.h"
#include "platform/gdiplus/codecs/exif/ifd_writer.h"
#include "platform/gdiplus/codecs/exif/kept_exif_block.h"

namespace vx::gdiplus::codecs {

namespace {

// A count above this rejects the whole directory.
constexpr uint16_t kMaxEntriesPerIfd = 4096;
constexpr size_t kMaxItems = 8192;
constexpr PROPID kMakerNoteTag = 0x927C;
constexpr PROPID kInteropTag = 0xA005;
constexpr PROPID kThumbnailOffsetTag = 0x0201;
constexpr PROPID kThumbnailLengthTag = 0x0202;

// Bytes of one element group that are swapped together (rationals are two 32-bit halves).
size_t SwapUnit(uint16_t type) {
  const size_t size = PropertyElementSize(type);
  // Types 5 and 10 are pairs of 32-bit numbers, so each half is swapped alone: big-endian 00 00 00
  // 01 00 00 00 02 becomes 01 00 00 00 02 00 00 00. An 8-byte type 12 value is reversed whole.
  return (type == 5 || type == 10) ? 4 : size;
}

bool HasItem(const std::vector<PropertyRecord>& items, PROPID id) {
  return std::any_of(items.begin(), items.end(), [id](const PropertyRecord& r) { return r.id == id; });
}

constexpr int kLeafDepth = 2;  // a directory read at this depth has no sub-directories

// The tags of a directory whose numbers the flat item list gives to other tags, as the items
// `itemOf` numbers them (those it has no item for are left out).
void AppendAsItems(std::vector<PropertyRecord>& items, std::vector<PropertyRecord>& tags, uint32_t (*itemOf)(uint16_t)) {
  for (PropertyRecord& r : tags) {
    // itemOf gives 0 for tags that have no item, and those are skipped. Values are moved out, so
    // `tags` is spent afterwards.
    const uint32_t item = itemOf(static_cast<uint16_t>(r.id));
    if (item != 0 && items.size() < kMaxItems && !HasItem(items, item)) items.push_back({item, r.type, std::move(r.value)});
  }
}

struct IfdReader {
  const TiffLayout& layout;
  DecodeBudget& budget;
  std::vector<PropertyRecord>& items;
  // Holds offsets already read, so a directory that points back at itself or at an earlier one is
  // not read again. ReadInterop's reader starts from a copy of this set.
  std::set<uint32_t> visited;
  std::map<uint32_t, ifd::Directory> readFrom{};  // the directory each item's copy came from

  // A tag the file holds in two directories keeps the copy the rule picks, in the place of the first.
  void Add(PropertyRecord record, ifd::Directory from) {
    // A linear search, so an id's first copy keeps its place in the list.
    const auto held = std::find_if(items.begin(), items.end(), [&](const PropertyRecord& r) { return r.id == record.id; });
    if (held == items.end()) {
      readFrom[record.id] = from;
      items.push_back(std::move(record));
      return;
    }
    const auto source = readFrom.find(record.id);
    // Items this reader did not add itself are never replaced. CopyWins prefers a copy read from
    // the directory that DirectoryOf names for the tag, and among copies equal on that point, the
    // one from the lower-numbered directory.
    if (source == readFrom.end() || !ifd::CopyWins(record.id, {record.type, from}, {held->type, source->second})) return;
    source->second = from;
    *held = std::move(record);
  }

  bool ReadValue(const uint8_t* entry, uint16_t type, uint32_t count, std::vector<uint8_t>& value) const {
    const size_t element = PropertyElementSize(type);
    if (element == 0) return false;
    // The product is 64-bit so that a count near 2^32 times 8 bytes cannot wrap.
    const uint64_t total = uint64_t{count} * element;
    if (total > layout.data.size()) return false;
    // Values of up to 4 bytes sit in the entry's own field at entry + 8; larger ones are read from
    // the offset held there. A SHORT with a count of 2 (4 bytes) is inline; with a count of 3 (6
    // bytes) it is read from the offset.
    uint64_t at = static_cast<uint64_t>(entry + 8 - layout.data.data());
    if (total > 4) at = Get32(entry + 8, layout.bigEndian);
    // Each entry is charged separately, so entries pointing at the same bytes are each charged in
    // full.
    if (!InBounds(layout.data.size(), at, total) || !budget.TakeBytes(total + sizeof(PropertyRecord))) return false;
    value.assign(layout.data.begin() + static_cast<ptrdiff_t>(at), layout.data.begin() + static_cast<ptrdiff_t>(at + total));
    const size_t unit = SwapUnit(type);
    // Little-endian bytes are copied as they are; big-endian ones are reversed in units of one
    // element, or of 4 bytes for rationals.
    if (layout.bigEndian && unit > 1)
      for (size_t i = 0; i + unit <= value.size(); i += unit) std::reverse(value.begin() + i, value.begin() + i + unit);
    return true;
  }

  // A maker note may point at its values from the TIFF header: where it stood goes with it.
  void RecordMakerNoteOrigin(const uint8_t* entry, size_t bytes) {
    // Only the first maker note's origin is recorded.
    if (HasItem(items, ifd::kMakerNoteOriginItem)) return;
    std::vector<uint8_t> origin(8);
    // The origin item holds the note's offset as the file gave it and the note's size, each as 4
    // little-endian bytes. The caller passes only notes larger than 4 bytes, so the field holds an
    // offset.
    Set32LE(origin.data(), Get32(entry + 8, layout.bigEndian));
    Set32LE(origin.data() + 4, static_cast<uint32_t>(bytes));
    items.push_back({ifd::kMakerNoteOriginItem, PropertyTagTypeLong, std::move(origin)});
  }

  void Read(uint32_t offset, int depth, ifd::Directory from = ifd::Directory::Main) {
    // Reading stops below the leaf depth: the main directory is depth 0, EXIF and GPS are depth 1,
    // and Interop is read at depth 2.
    if (depth > kLeafDepth || !visited.insert(offset).second) return;
    const size_t size = layout.data.size();
    if (!InBounds(size, offset, 2)) return;
    const uint16_t count = Get16(layout.data.data() + offset, layout.bigEndian);
    // A directory is a 2-byte count followed by 12-byte entries, and every entry must lie inside
    // the data.
    if (count > kMaxEntriesPerIfd || !InBounds(size, uint64_t{offset} + 2, uint64_t{count} * 12)) return;
    for (uint16_t i = 0; i < count && items.size() < kMaxItems; ++i) {
      const uint8_t* entry = layout.data.data() + offset + 2 + 12 * size_t{i};
      const uint16_t tag = Get16(entry, layout.bigEndian);
      const uint16_t type = Get16(entry + 2, layout.bigEndian);
      const uint32_t valueCount = Get32(entry + 4, layout.bigEndian);
      PropertyRecord record{tag, type, {}};
      if (!ReadValue(entry, type, valueCount, record.value)) continue;
      if (tag == kMakerNoteTag && record.value.size() > 4) RecordMakerNoteOrigin(entry, record.value.size());
      // The pointer is taken before the record is moved into the list.
      const uint32_t pointer = ifd::PointerValue(type, record.value);
      Add(std::move(record), from);
      if (pointer == 0) continue;
      if (tag == PropertyTagExifIFD) Read(pointer, depth + 1, ifd::Directory::Exif);
      if (tag == PropertyTagGpsIFD) Read(pointer, depth + 1, ifd::Directory::Gps);
      // Interop is followed only from a depth-1 directory, and is read as a leaf, so nothing
      // behind it is followed.
      if (tag == kInteropTag && depth == 1) ReadInterop(pointer);
    }
  }

  // The Interop directory's tags, as the items that stand for them.
  void ReadInterop(uint32_t offset) {
    std::vector<PropertyRecord> tags;
    // Interop tags are collected apart from the items, so that they can be renumbered as their own
    // items instead of sharing numbers with other tags.
    IfdReader reader{layout, budget, tags, visited};
    reader.Read(offset, kLeafDepth);
    AppendAsItems(items, tags, ifd::InteropItemOf);
  }
};

// Each item's value is copied into the tag list.
std::vector<ifd::Tag> TagsOf(const std::vector<PropertyRecord>& items) {
  std::vector<ifd::Tag> tags;
  tags.reserve(items.size());
  for (const PropertyRecord& r : items) tags.push_back({r.id, r.type, r.value});
  return tags;
}

// The entries of one directory of a little-endian file, or false when it cannot be read.
bool ReadKeptEntries(SeekableSink& tiff, uint32_t offset, std::vector<ifd::KeptEntry>& entries, uint32_t& next) {
  uint8_t countBytes[2];
  if (tiff.ReadAt(offset, countBytes, 2) != 2) return false;
  const uint16_t count = Get16LE(countBytes);
  // Room for count entries of 12 bytes plus the 4-byte link to the next directory.
  std::vector<uint8_t> directory(size_t{count} * 12 + 4);
  if (tiff.ReadAt(uint64_t{offset} + 2, directory.data(), directory.size()) != directory.size()) return false;
  // The callback lets rational values be read from their offsets elsewhere in the file.
  ifd::ParseKeptEntries(directory.data(), count, entries, next, [&tiff](uint64_t at, uint8_t* out, size_t bytes) {
    return tiff.ReadAt(at, out, bytes) == bytes;
  });
  return true;
}

bool PatchLink(SeekableSink& tiff, uint64_t link, uint64_t offset) {
  uint8_t bytes[4];
  // The offset is written as 4 little-endian bytes.
  Set32LE(bytes, static_cast<uint32_t>(offset));
  return tiff.WriteAt(link, bytes, sizeof bytes);
}

// IFD1 of an EXIF block, when it carries a JPEG thumbnail: its stream and its tags as the
// thumbnail items.
void ReadThumbnail(const TiffLayout& layout, uint32_t offset, DecodeBudget& budget, std::vector<PropertyRecord>& thumbnail) {
  std::vector<PropertyRecord> tags;
  // The thumbnail reader starts with a fresh visited set.
  IfdReader reader{layout, budget, tags, {}};
  reader.Read(offset, kLeafDepth);
  uint32_t start = 0, length = 0;
  for (const PropertyRecord& r : tags) {
    // Only a single LONG value counts as the thumbnail's offset or length.
    if (r.type != PropertyTagTypeLong || r.value.size() != 4) continue;
    if (r.id == kThumbnailOffsetTag) start = Get32LE(r.value.data());
    if (r.id == kThumbnailLengthTag) length = Get32LE(r.value.data());
  }
  // With no valid stream in bounds, neither the stream nor IFD1's tags are kept.
  if (length == 0 || !InBounds(layout.data.size(), start, length) || !budget.TakeBytes(length + sizeof(PropertyRecord)))
    return;
  thumbnail.push_back({ifd::kThumbnailDataItem, PropertyTagTypeByte,
                       std::vector<uint8_t>(layout.data.begin() + start, layout.data.begin() + start + length)});
  AppendAsItems(thumbnail, tags, ifd::ThumbnailItemOf);
}

}  // namespace

size_t PropertyElementSize(uint16_t type) { return ifd::ElementSize(type); }

bool ParseTiffHeader(Bytes data, TiffLayout& out) {
  if (data.size() < 8) return false;
  // "II" selects little-endian and "MM" big-endian; the magic number 42 is then read in that
  // order.
  const bool little = data[0] == 'I' && data[1] == 'I';
  const bool big = data[0] == 'M' && data[1] == 'M';
  if (!little && !big) return false;
  if (Get16(data.data() + 2, big) != 42) return false;
  out.data = data;
  out.bigEndian = big;
  // The first directory's offset is not checked here; readers check bounds before use.
  out.firstIfd = Get32(data.data() + 4, big);
  return true;
}

void ReadIfdProperties(const TiffLayout& layout, uint32_t offset, DecodeBudget& budget, std::vector<PropertyRecord>& items) {
  IfdReader reader{layout, budget, items, {}};
  reader.Read(offset, 0);
}

void ReadExifThumbnail(const TiffLayout& layout, DecodeBudget& budget, std::vector<PropertyRecord>& items) {
  if (!InBounds(layout.data.size(), layout.firstIfd, 2)) return;
  const uint16_t count = Get16(layout.data.data() + layout.firstIfd, layout.bigEndian);
  // The link follows the entries: a count of 10 at offset 8 puts it at 8 + 2 + 120 = 130.
  const uint64_t link = uint64_t{layout.firstIfd} + 2 + 12 * uint64_t{count};
  if (!InBounds(layout.data.size(), link, 4)) return;
  const uint32_t next = Get32(layout.data.data() + link, layout.bigEndian);
  // A next offset of 0 ends the chain, and one pointing back at IFD0 would read IFD0 again.
  if (next == 0 || next == layout.firstIfd) return;
  std::vector<PropertyRecord> thumbnail;
  ReadThumbnail(layout, next, budget, thumbnail);
  for (PropertyRecord& r : thumbnail)
    if (items.size() < kMaxItems && !HasItem(items, r.id)) items.push_back(std::move(r));
}

void KeepExifBlock(const TiffLayout& layout, DecodeBudget& budget, std::vector<PropertyRecord>& items) {
  // The whole block is charged to the budget, and it is kept at most once.
  if (items.size() >= kMaxItems || HasItem(items, ifd::kExifBlockItem) ||
      !budget.TakeBytes(layout.data.size() + sizeof(PropertyRecord)))
    return;
  items.push_back({ifd::kExifBlockItem, PropertyTagTypeByte, std::vector<uint8_t>(layout.data.begin(), layout.data.end())});
}

std::vector<uint8_t> BuildExifBlock(const std::vector<PropertyRecord>& items, size_t maxBytes) {
  return ifd::BuildExifStructure(TagsOf(items), maxBytes);
}

Status MergePropertiesIntoTiff(SeekableSink& tiff, const std::vector<const std::vector<PropertyRecord>*>& pages) {
  uint8_t header[8];
  TiffLayout layout;
  // Only little-endian files are merged; anything else gives GenericError before any write.
  if (tiff.ReadAt(0, header, sizeof header) != sizeof header || !ParseTiffHeader(header, layout) || layout.bigEndian)
    return GenericError;
  uint32_t offset = layout.firstIfd;
  // The chain starts at the header's first-directory field, at byte 4.
  uint64_t link = 4;  // where the offset of the directory being rewritten is stored
  for (size_t page = 0; page < pages.size() && offset != 0; ++page) {
    std::vector<ifd::KeptEntry> entries;
    uint32_t next = 0;
    if (!ReadKeptEntries(tiff, offset, entries, next)) return GenericError;
    const size_t kept = entries.size();
    // The new directory is laid out for the file's current end, where it will be appended.
    const ifd::AppendedDirectory appended = ifd::PageDirectoryWithTags(tiff.Size(), std::move(entries), next, TagsOf(*pages[page]));
    if (!appended.bytes.empty()) {
      // The directory is written first, then the previous link is patched to point at it.
      if (!tiff.WriteAt(tiff.Size(), appended.bytes.data(), appended.bytes.size()) || !PatchLink(tiff, link, appended.offset))
        return Win32Error;
      // The next patch goes to the new directory's own link.
      link = appended.nextLink;
    } else {
      // An unchanged directory stays in place, and its own next link follows its entries.
      link = offset + 2 + 12 * uint64_t{kept};
    }
    // TIFF offsets are 32-bit, so the file must stay within 4 GiB.
    if (tiff.Size() > 0xFFFFFFFFull) return ValueOverflow;
    offset = next;
  }
  return Ok;
}

}  // namespace vx::gdiplus::codecs
