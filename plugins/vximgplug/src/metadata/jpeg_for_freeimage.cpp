#include "metadata/jpeg_for_freeimage.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/input_limits.h"
#include "platform/kernel/regular_file.h"

namespace vximgplug {
namespace {

constexpr uint8_t kApp1 = 0xE1, kStartOfScan = 0xDA, kFill = 0xFF, kTem = 0x01, kFirstRestart = 0xD0, kStartOfImage = 0xD8,
                  kEndOfImage = 0xD9;
constexpr char kExifSignature[] = "Exif";  // with its terminating zero, as readers match it
constexpr size_t kReadStep = size_t{64} << 10;

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

struct MemoryCloser {
  void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};

// The file's bytes read as far as they are asked for, never past the bound.
class GrowingRead {
 public:
  GrowingRead(FILE* file, uint64_t maxBytes) : file_(file), maxBytes_(maxBytes) {}

  // True when the first `count` bytes are at hand.
  bool Have(uint64_t count) {
    while (bytes.size() < count) {
      if (!More(kReadStep)) return false;
    }
    return true;
  }

  // Everything left, or false when the file holds more than the bound or cannot be read.
  bool Rest() {
    while (More(kReadStep)) continue;
    return !failed_;
  }

  std::vector<uint8_t> bytes;

 private:
  bool More(size_t step) {
    if (ended_ || failed_) return false;
    const size_t at = bytes.size();
    bytes.resize(at + step);
    const size_t got = std::fread(bytes.data() + at, 1, step, file_);
    bytes.resize(at + got);
    if (got < step) ended_ = true, failed_ = std::ferror(file_) != 0;
    if (bytes.size() > maxBytes_) failed_ = true;
    return got > 0 && !failed_;
  }

  FILE* file_;
  uint64_t maxBytes_;
  bool ended_ = false;
  bool failed_ = false;
};

bool IsExifPayload(const std::vector<uint8_t>& bytes, size_t payload, size_t length) {
  return length >= sizeof kExifSignature && std::memcmp(&bytes[payload], kExifSignature, sizeof kExifSignature) == 0;
}

// Every pair of bytes that reads as the maker note's tag number, in either byte order.
void BlankMakerNoteTags(std::vector<uint8_t>& bytes, size_t from, size_t to) {
  constexpr uint8_t kHigh = 0x92, kLow = 0x7C;
  for (size_t i = from; i + 1 < to; ++i) {
    if ((bytes[i] == kHigh && bytes[i + 1] == kLow) || (bytes[i] == kLow && bytes[i + 1] == kHigh)) bytes[i] = bytes[i + 1] = 0;
  }
}

// Walks the markers before the first scan, blanking the maker note's tag number in each EXIF
// segment; where the walk ends at the first scan's header, the bytes end there for a description.
// False when the markers could not be walked that far.
bool HideMakerNotesUpToScan(GrowingRead& read, bool headerOnly) {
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
    if (marker == kEndOfImage) return false;
    if (marker == kTem || (marker >= kFirstRestart && marker <= kStartOfImage)) {
      at += 2;
      continue;
    }
    if (!read.Have(at + 4)) return false;
    const size_t length = size_t{read.bytes[at + 2]} << 8 | read.bytes[at + 3];
    if (length < 2 || !read.Have(at + 2 + length)) return false;
    if (marker == kApp1 && IsExifPayload(read.bytes, at + 4, length - 2)) BlankMakerNoteTags(read.bytes, at + 4, at + 2 + length);
    at += 2 + length;
    if (marker != kStartOfScan) continue;
    if (headerOnly) read.bytes.resize(at);
    return true;
  }
}

}  // namespace

std::optional<std::vector<uint8_t>> JpegBytesForFreeImage(const std::string& path, bool headerOnly) {
  std::unique_ptr<FILE, FileCloser> file(vx::kernel::OpenRegularFileStream(path.c_str()));
  if (!file) return std::nullopt;
  GrowingRead read(file.get(), vx::limits::kMaxEncodedBytes);
  const bool walked = HideMakerNotesUpToScan(read, headerOnly);
  if ((!walked || !headerOnly) && !read.Rest()) return std::nullopt;
  return std::move(read.bytes);
}

FIBITMAP* LoadJpegThroughFreeImage(const std::string& path, int flags) {
  static_assert(vx::limits::kMaxEncodedBytes <= UINT32_MAX, "FreeImage's memory streams count in 32 bits");
  std::optional<std::vector<uint8_t>> bytes = JpegBytesForFreeImage(path, (flags & FIF_LOAD_NOPIXELS) != 0);
  if (!bytes || bytes->empty()) return nullptr;
  std::unique_ptr<FIMEMORY, MemoryCloser> memory(FreeImage_OpenMemory(bytes->data(), static_cast<DWORD>(bytes->size())));
  return memory ? FreeImage_LoadFromMemory(FIF_JPEG, memory.get(), flags) : nullptr;
}

}  // namespace vximgplug
