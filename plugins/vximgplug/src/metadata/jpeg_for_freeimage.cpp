/*
 * Prepares a JPEG file's bytes for FreeImage's JPEG reader, and asks FreeImage what it names tag
 * numbers. JpegBytesForFreeImage reads the file through GrowingRead, which pulls 64 KiB steps only
 * as far as HideExifUpToScan needs. That walk blanks each EXIF segment's signature before the
 * first scan, and cuts the bytes after the scan header when only a description is wanted.
 * LoadJpegThroughFreeImage hands those bytes to FreeImage through a memory stream.
 * NamesFreeImageGives has the library write a TIFF block of bare tag numbers, wraps it with
 * PictureWithExifBlock into a 1 x 1 JPEG, loads that without pixels and reads back the keys
 * FreeImage gave each model.
 */
#include "metadata/jpeg_for_freeimage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "platform/gdiplus/codecs/exif/ifd_writer.h"
#include "platform/input_limits.h"
#include "platform/kernel/regular_file.h"

namespace vximgplug {
namespace {

// Second bytes of JPEG markers: APP1, start of scan, the fill byte, TEM, the first restart marker
// (restarts run to 0xD7, just below start of image), start and end of image.
constexpr uint8_t kApp1 = 0xE1, kStartOfScan = 0xDA, kFill = 0xFF, kTem = 0x01, kFirstRestart = 0xD0, kStartOfImage = 0xD8,
                  kEndOfImage = 0xD9;
constexpr char kExifSignature[] = "Exif";  // with its terminating zero, as readers match it
// 64 KiB is how much more GrowingRead asks for on each read.
constexpr size_t kReadStep = size_t{64} << 10;

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

struct MemoryCloser {
  void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};

struct BitmapUnloader {
  void operator()(FIBITMAP* dib) const { FreeImage_Unload(dib); }
};

struct SearchCloser {
  void operator()(FIMETADATA* search) const { FreeImage_FindCloseMetadata(search); }
};

// A segment's 16-bit length counts its own two bytes, so its payload is at most 65535 - 2; the
// six-byte EXIF header leaves 65527 of that for a TIFF block.
constexpr size_t kMaxSegmentPayload = 65533;
constexpr uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
// A 1 x 1 grey picture's segments after its start of image: tables, frame, scan, end of image.
constexpr uint8_t kPictureAfterStart[] = {
    0xff, 0xdb, 0x00, 0x43, 0x00, 0x10, 0x0b, 0x0c, 0x0e, 0x0c, 0x0a, 0x10, 0x0e, 0x0d, 0x0e, 0x12, 0x11, 0x10,
    0x13, 0x18, 0x28, 0x1a, 0x18, 0x16, 0x16, 0x18, 0x31, 0x23, 0x25, 0x1d, 0x28, 0x3a, 0x33, 0x3d, 0x3c, 0x39,
    0x33, 0x38, 0x37, 0x40, 0x48, 0x5c, 0x4e, 0x40, 0x44, 0x57, 0x45, 0x37, 0x38, 0x50, 0x6d, 0x51, 0x57, 0x5f,
    0x62, 0x67, 0x68, 0x67, 0x3e, 0x4d, 0x71, 0x79, 0x70, 0x64, 0x78, 0x5c, 0x65, 0x67, 0x63, 0xff, 0xc0, 0x00,
    0x0b, 0x08, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x11, 0x00, 0xff, 0xc4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xff, 0xc4, 0x00, 0x14,
    0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3f, 0x00, 0x1f, 0xff, 0xd9};

// FreeImage reads straight from `bytes` through a memory stream that is closed on return; empty
// input gives nullptr without opening a stream.
FIBITMAP* LoadFromBytes(std::vector<uint8_t>& bytes, int flags) {
  if (bytes.empty()) return nullptr;
  std::unique_ptr<FIMEMORY, MemoryCloser> memory(FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size())));
  return memory ? FreeImage_LoadFromMemory(FIF_JPEG, memory.get(), flags) : nullptr;
}

// The names FreeImage gave the tags of a model, by number.
std::map<uint16_t, std::string> KeysOf(FIBITMAP* dib, FREE_IMAGE_MDMODEL model) {
  // A tag without a key is skipped, and a number met twice keeps its first key, since emplace
  // leaves an existing entry alone.
  std::map<uint16_t, std::string> keys;
  FITAG* tag = nullptr;
  std::unique_ptr<FIMETADATA, SearchCloser> search(FreeImage_FindFirstMetadata(model, dib, &tag));
  if (!search) return keys;
  do {
    if (tag && FreeImage_GetTagKey(tag)) keys.emplace(FreeImage_GetTagID(tag), FreeImage_GetTagKey(tag));
  } while (FreeImage_FindNextMetadata(search.get(), &tag));
  return keys;
}

// The file's bytes read as far as they are asked for, never past the bound.
class GrowingRead {
 public:
  // The file is not owned here; going past maxBytes marks the read failed even when the bytes came
  // in.
  GrowingRead(FILE* file, uint64_t maxBytes) : file_(file), maxBytes_(maxBytes) {}

  // True when the first `count` bytes are at hand.
  bool Have(uint64_t count) {
    // Steps until `count` bytes are held: Have(70000) on a 50000-byte file reads one step, gets
    // 50000, marks the end and returns false on the next pass.
    while (bytes.size() < count) {
      if (!More(kReadStep)) return false;
    }
    return true;
  }

  // Everything left, or false when the file holds more than the bound or cannot be read.
  bool Rest() {
    while (More(kReadStep)) continue;
    // More returns false both at the end of the file and on failure, so only failed_ tells the two
    // apart.
    return !failed_;
  }

  // Public because HideExifUpToScan edits and trims it in place and JpegBytesForFreeImage moves it
  // out.
  std::vector<uint8_t> bytes;

 private:
  bool More(size_t step) {
    if (ended_ || failed_) return false;
    const size_t at = bytes.size();
    // The vector grows by a whole step so fread writes straight into it, then shrinks to what was
    // actually read.
    bytes.resize(at + step);
    const size_t got = std::fread(bytes.data() + at, 1, step, file_);
    bytes.resize(at + got);
    // A short read is either the end of the file or an error; only ferror tells which, and only an
    // error fails.
    if (got < step) ended_ = true, failed_ = std::ferror(file_) != 0;
    // With a bound of 100000, a large file fails on the second step, at 131072 bytes.
    if (bytes.size() > maxBytes_) failed_ = true;
    return got > 0 && !failed_;
  }

  FILE* file_;
  uint64_t maxBytes_;
  bool ended_ = false;
  bool failed_ = false;
};

// `payload` indexes the segment's first payload byte and `length` counts the payload; all five
// signature bytes, the zero included, must match.
bool IsExifPayload(const std::vector<uint8_t>& bytes, size_t payload, size_t length) {
  return length >= sizeof kExifSignature && std::memcmp(&bytes[payload], kExifSignature, sizeof kExifSignature) == 0;
}

// Walks the markers before the first scan, blanking each EXIF segment's signature; where the walk
// ends at the first scan's header, the bytes end there for a description. False when the markers
// could not be walked that far.
bool HideExifUpToScan(GrowingRead& read, bool headerOnly) {
  // Bytes that do not open with a start of image are not walked; the caller then reads the whole
  // file unchanged.
  if (!read.Have(2) || read.bytes[0] != 0xFF || read.bytes[1] != 0xD8) return false;
  for (size_t at = 2;;) {
    if (!read.Have(at + 2)) return false;
    const uint8_t marker = read.bytes[at + 1];
    // As libjpeg reads them: bytes other than a marker are skipped, and so are fill bytes and
    // the markers that carry no length.
    if (read.bytes[at] != 0xFF || marker == kFill || marker == 0) {
      ++at;
      continue;
    }
    // An end of image before any scan leaves nothing to describe, so the caller reads the whole
    // file.
    if (marker == kEndOfImage) return false;
    if (marker == kTem || (marker >= kFirstRestart && marker <= kStartOfImage)) {
      at += 2;
      continue;
    }
    if (!read.Have(at + 4)) return false;
    // A big-endian length that counts its own two bytes but not the marker: a length of 16 at `at`
    // puts the next marker at at + 18.
    const size_t length = size_t{read.bytes[at + 2]} << 8 | read.bytes[at + 3];
    // A length below 2 cannot cover its own field; a segment running past the file's end stops the
    // walk.
    if (length < 2 || !read.Have(at + 2 + length)) return false;
    // Only the five signature bytes are zeroed; the segment keeps its length and contents, so
    // every later offset still holds.
    if (marker == kApp1 && IsExifPayload(read.bytes, at + 4, length - 2)) std::memset(&read.bytes[at + 4], 0, sizeof kExifSignature);
    at += 2 + length;
    // Every segment other than the start of scan, other APP1 segments included, just moves the
    // walk on.
    if (marker != kStartOfScan) continue;
    // `at` now lies just past the scan header, so a description keeps that header and drops every
    // compressed byte.
    if (headerOnly) read.bytes.resize(at);
    return true;
  }
}

}  // namespace

std::optional<std::vector<uint8_t>> JpegBytesForFreeImage(const std::string& path, bool headerOnly) {
  std::unique_ptr<FILE, FileCloser> file(vx::kernel::OpenRegularFileStream(path.c_str()));
  if (!file) return std::nullopt;
  GrowingRead read(file.get(), vx::limits::kMaxEncodedBytes);
  const bool walked = HideExifUpToScan(read, headerOnly);
  // When the walk fails or pixels are wanted, the rest of the file is read on, so FreeImage still
  // gets the whole file, with the signatures blanked before the walk stopped left blanked.
  if ((!walked || !headerOnly) && !read.Rest()) return std::nullopt;
  return std::move(read.bytes);
}

FIBITMAP* LoadJpegThroughFreeImage(const std::string& path, int flags) {
  static_assert(vx::limits::kMaxEncodedBytes <= UINT32_MAX, "FreeImage's memory streams count in 32 bits");
  // Only a load with FIF_LOAD_NOPIXELS takes the bytes cut after the scan header.
  std::optional<std::vector<uint8_t>> bytes = JpegBytesForFreeImage(path, (flags & FIF_LOAD_NOPIXELS) != 0);
  return bytes ? LoadFromBytes(*bytes, flags) : nullptr;
}

std::vector<uint8_t> PictureWithExifBlock(std::span<const uint8_t> tiff) {
  // Header and block must fit one segment: a 70000-byte block keeps 65527 bytes, and the length
  // field becomes 2 + 6 + 65527 = 65535.
  const size_t taken = std::min(tiff.size(), kMaxSegmentPayload - sizeof kExifHeader);
  const size_t length = 2 + sizeof kExifHeader + taken;
  // Start of image, then the APP1 marker and its big-endian length.
  std::vector<uint8_t> picture = {0xFF, 0xD8, 0xFF, kApp1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  picture.insert(picture.end(), std::begin(kExifHeader), std::end(kExifHeader));
  picture.insert(picture.end(), tiff.begin(), tiff.begin() + static_cast<ptrdiff_t>(taken));
  picture.insert(picture.end(), std::begin(kPictureAfterStart), std::end(kPictureAfterStart));
  return picture;
}

TagNames NamesFreeImageGives(const std::vector<uint16_t>& main, const std::vector<uint16_t>& exif,
                             const std::vector<uint16_t>& gps) {
  namespace ifd = vx::gdiplus::codecs::ifd;
  // Each number gets type 1, a count of 1 and a value of 0; only the numbers matter for naming.
  constexpr uint16_t kByte = 1;
  std::vector<ifd::Tag> numbers;
  for (const std::vector<uint16_t>* ids : {&main, &exif, &gps})
    for (uint16_t id : *ids)
      if (id != ifd::kMakerNote) numbers.push_back({id, kByte, {0}});
  TagNames names;
  // The builder is given the room left in one segment; an empty block leaves every map empty.
  const std::vector<uint8_t> block = ifd::BuildExifStructure(std::move(numbers), kMaxSegmentPayload - sizeof kExifHeader);
  if (block.empty()) return names;
  std::vector<uint8_t> picture = PictureWithExifBlock(block);
  // The picture is loaded without pixels; FreeImage names the tags as it reads the block.
  const std::unique_ptr<FIBITMAP, BitmapUnloader> described(LoadFromBytes(picture, FIF_LOAD_NOPIXELS));
  if (!described) return names;
  names.main = KeysOf(described.get(), FIMD_EXIF_MAIN);
  names.exif = KeysOf(described.get(), FIMD_EXIF_EXIF);
  names.gps = KeysOf(described.get(), FIMD_EXIF_GPS);
  return names;
}

}  // namespace vximgplug
