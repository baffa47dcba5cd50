/*
 * Opens a TIFF file through a read-only view whose header names a chosen page's directory as the
 * first, so libtiff and FreeImage both start at that page. PageView keeps the patched header. Any
 * read that overlaps the first 8 bytes (classic TIFF) or 16 bytes (BigTIFF) takes those bytes from
 * PageView, while seeks, tells and the size go straight to the file. OpenTiffPage gives one view
 * to libtiff, which deletes it through the close callback. LoadTiffPage opens a second view for
 * FreeImage's own callbacks. It reads the colour space from the libtiff handle before handing that
 * handle on, and FreeImage describes the page without pixels while libtiff's route fills them.
 */
#include "decoders/tiff_page_view.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "decoders/bitmap_loader.h"
#include "decoders/tiff_row_decoder.h"
#include "file_io.h"
#include "metadata/tiff_file_tags.h"

namespace vximgplug {
namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// The file with its header's first-directory field replaced.
struct PageView {
  std::unique_ptr<FILE, FileCloser> file;
  std::array<uint8_t, 16> header{};
  // How many leading bytes reads take from `header` instead of the file: 0 when the file's own
  // first directory is kept, 8 for classic TIFF, 16 for BigTIFF.
  size_t headerBytes = 0;
};

// Reads at the file's position, then overwrites whatever part of the read fell inside the first
// `headerBytes` bytes. For example, a 4-byte read at offset 4 of a classic file returns
// header[4..7], the patched offset, and a read from offset 8 on is untouched.
size_t ReadFromView(PageView& view, void* buffer, size_t bytes) {
  const long start = std::ftell(view.file.get());
  const size_t got = std::fread(buffer, 1, bytes, view.file.get());
  if (start >= 0 && static_cast<size_t>(start) < view.headerBytes) {
    const size_t from = static_cast<size_t>(start);
    std::memcpy(buffer, view.header.data() + from, std::min(got, view.headerBytes - from));
  }
  return got;
}

unsigned DLL_CALLCONV ReadView(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  const size_t got = ReadFromView(*static_cast<PageView*>(handle), buffer, size_t{size} * count);
  // FreeImage counts whole items; a size of 0 answers 0 rather than dividing by zero.
  return size == 0 ? 0 : static_cast<unsigned>(got / size);
}

int DLL_CALLCONV SeekView(fi_handle handle, long offset, int origin) {
  return std::fseek(static_cast<PageView*>(handle)->file.get(), offset, origin);
}

long DLL_CALLCONV TellView(fi_handle handle) { return std::ftell(static_cast<PageView*>(handle)->file.get()); }

// The same view for libtiff, which owns it and closes it with its handle.
tmsize_t ReadViewForTiff(thandle_t handle, void* buffer, tmsize_t size) {
  if (size < 0) return -1;
  return static_cast<tmsize_t>(ReadFromView(*static_cast<PageView*>(handle), buffer, static_cast<size_t>(size)));
}

// libtiff is given a write callback that always fails, since the view is only ever read.
tmsize_t WriteNothing(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekViewForTiff(thandle_t handle, toff_t offset, int whence) {
  FILE* file = static_cast<PageView*>(handle)->file.get();
  // An offset above INT64_MAX cannot be an off_t and fails like a failed seek; on success the new
  // position is answered.
  if (offset > static_cast<toff_t>(INT64_MAX) || fseeko(file, static_cast<off_t>(offset), whence) != 0)
    return static_cast<toff_t>(-1);
  return static_cast<toff_t>(ftello(file));
}

int CloseViewForTiff(thandle_t handle) {
  // Deleting the view closes its FILE through FileCloser, so the handle is dead once libtiff
  // closes it.
  delete static_cast<PageView*>(handle);
  return 0;
}

toff_t SizeOfView(thandle_t handle) {
  struct stat info {};
  return fstat(fileno(static_cast<PageView*>(handle)->file.get()), &info) == 0 ? static_cast<toff_t>(info.st_size) : 0;
}

void PutOffset(uint8_t* at, uint64_t value, size_t bytes, bool bigEndian) {
  for (size_t i = 0; i < bytes; ++i) {
    // Example: 0x1234 in 4 bytes gives 00 00 12 34 big-endian and 34 12 00 00 little-endian.
    const size_t shift = 8 * (bigEndian ? bytes - 1 - i : i);
    at[i] = static_cast<uint8_t>(value >> shift);
  }
}

// The header as read, pointing at the page's directory (0: the file's first stays first); false
// when it is no TIFF header.
bool PointHeaderAt(PageView& view, uint64_t directoryOffset) {
  const size_t got = std::fread(view.header.data(), 1, view.header.size(), view.file.get());
  // Files shorter than 8 bytes are refused; the rewind makes the first read through the view start
  // at the header.
  if (got < 8 || std::fseek(view.file.get(), 0, SEEK_SET) != 0) return false;
  if (directoryOffset == 0) return true;
  const bool bigEndian = view.header[0] == 'M';
  // The low byte of the version word sits at byte 3 big-endian or byte 2 little-endian; 43 marks
  // BigTIFF, whose offset is 8 bytes at position 8 rather than 4 bytes at 4.
  const bool bigTiff = view.header[bigEndian ? 3 : 2] == 43;
  if (bigTiff && got < 16) return false;
  if (!bigTiff && directoryOffset > 0xFFFFFFFFu) return false;
  view.headerBytes = bigTiff ? 16 : 8;
  PutOffset(view.header.data() + (bigTiff ? 8 : 4), directoryOffset, bigTiff ? 8 : 4, bigEndian);
  return true;
}

std::unique_ptr<PageView> OpenView(const std::string& path, uint64_t directoryOffset) {
  auto view = std::make_unique<PageView>();
  view->file.reset(std::fopen(path.c_str(), "rb"));
  if (!view->file || !PointHeaderAt(*view, directoryOffset)) return nullptr;
  return view;
}

}  // namespace

TiffPtr OpenTiffPage(const std::string& path, uint64_t directoryOffset) {
  std::unique_ptr<PageView> view = OpenView(path, directoryOffset);
  if (!view) return nullptr;
  // Read, not mapped: a mapped file's pages would count as the process's own memory for as long
  // as the page is decoded. libtiff closes the view with its handle, and leaves it when it cannot
  // open the file.
  PageView* handle = view.release();
  TiffPtr tif = OpenQuietTiff(path.c_str(), "rm", handle, ReadViewForTiff, WriteNothing, SeekViewForTiff,
                              CloseViewForTiff, SizeOfView);
  if (!tif) delete handle;
  return tif;
}

FIBITMAP* LoadTiffPage(const std::string& path, uint64_t directoryOffset, int flags) {
  std::unique_ptr<PageView> view = OpenView(path, directoryOffset);
  if (!view) return nullptr;
  FreeImageIO io = *StdioCallbacks();
  io.read_proc = ReadView;
  io.seek_proc = SeekView;
  io.tell_proc = TellView;
  // A second, separate view for libtiff; `view` must outlive DecodeTiffPageWhole, which calls the
  // describe lambda that reads through it.
  TiffPtr tif = OpenTiffPage(path, directoryOffset);
  // Taken before `tif` is moved away; a null `tif` gives Unknown, and DecodeTiffPageWhole then
  // returns nullptr.
  const vx::gdiplus::codecs::StoredColourSpace stored = TiffPageColourSpace(tif.get());
  FIBITMAP* dib = DecodeTiffPageWhole(std::move(tif), [&] {
    // Through the patched header FreeImage's first page is this one, and it reads only the
    // description, not the pixels.
    return FreeImage_LoadFromHandle(FIF_TIFF, &io, view.get(), flags | FIF_LOAD_NOPIXELS);
  });
  TakeTagsFromTiffDirectory(dib, path, directoryOffset);
  TakeStoredColourSpace(dib, stored);
  return dib;
}

}  // namespace vximgplug
