#include "decoders/jpeg_row_decoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h: the error and warning macros of libjpeg's own data sources.
#include <jerror.h>

namespace vximgplug {
namespace {

// libjpeg reports a fatal error by calling back; the decode leaves through longjmp, so the frames
// it skips hold nothing that needs destroying.
struct ErrorExit {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void LeaveDecode(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1); }
// Warnings (data cut short, say) are FreeImage's too: its loader goes on with what libjpeg gives.
void IgnoreMessage(j_common_ptr) {}

bool InkSamples(const jpeg_decompress_struct& info) {
  return info.num_components == 4 && (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK);
}

bool SameKind(const jpeg_decompress_struct& info, uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  if (info.image_width != width || info.image_height != height) return false;
  if (bitsPerPixel == 24) return info.num_components == 3 && (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB);
  if (bitsPerPixel == 32) return InkSamples(info);
  return bitsPerPixel == 8 && info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE;
}

J_COLOR_SPACE OutputSpace(uint32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 24: return JCS_EXT_BGR;
    case 32: return JCS_CMYK;
    default: return JCS_GRAYSCALE;
  }
}

// Adobe's writers (and every writer that follows them) store ink complemented, 0 for full ink;
// the bitmap holds ink as TIFF does, 0 for none.
void UncomplementInk(uint8_t* row, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>(255 - row[i]);
}

DirectRows Decode(jpeg_decompress_struct& info, uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                  RowStream& stream) {
  jpeg_read_header(&info, TRUE);
  if (!SameKind(info, width, height, bitsPerPixel)) return DirectRows::NotThisFile;
  info.out_color_space = OutputSpace(bitsPerPixel);
  const bool complemented = bitsPerPixel == 32 && info.saw_Adobe_marker;
  jpeg_start_decompress(&info);
  // Asked for fewer rows than its upsampler makes at once, libjpeg decodes into a spare row and
  // copies each out; handing it that many destination rows lets it write them in place.
  constexpr int kMostRowsAtOnce = 4;
  const int rowsAtOnce = std::clamp(info.rec_outbuf_height, 1, kMostRowsAtOnce);
  JSAMPROW rows[kMostRowsAtOnce];
  while (info.output_scanline < info.output_height) {
    const JDIMENSION first = info.output_scanline;
    const JDIMENSION wanted = std::min<JDIMENSION>(rowsAtOnce, info.output_height - first);
    uint8_t* space = stream.Reserve(wanted);
    if (!space) return DirectRows::Failed;
    for (JDIMENSION i = 0; i < wanted; ++i) rows[i] = space + stream.pitch() * i;
    for (JDIMENSION done = 0; done < wanted;) {
      const JDIMENSION read = jpeg_read_scanlines(&info, rows + done, wanted - done);
      if (read == 0) return DirectRows::Failed;
      done += read;
    }
    if (complemented)
      for (JDIMENSION i = 0; i < wanted; ++i) UncomplementInk(rows[i], size_t{width} * 4);
  }
  jpeg_finish_decompress(&info);
  return DirectRows::Written;
}

// The file read in blocks of `bytes`: libjpeg's own file source reads 4 KB at a time, and its
// Huffman decoder leaves its fast path for the last bytes of every block it is given, so a whole
// picture decodes faster from larger blocks. What the file lacks at its end is made up as
// libjpeg's own sources make it up (an end-of-image marker and a warning), so that a damaged
// file decodes as djpeg decodes it.
class FileSource {
 public:
  FileSource(std::FILE* file, size_t bytes) : file_(file), block_(bytes) {
    manager_.init_source = [](j_decompress_ptr) {};
    manager_.fill_input_buffer = Fill;
    manager_.skip_input_data = Skip;
    manager_.resync_to_restart = jpeg_resync_to_restart;
    manager_.term_source = [](j_decompress_ptr) {};
    manager_.source = this;
  }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  void Attach(jpeg_decompress_struct& info) { info.src = &manager_; }

 private:
  // libjpeg's source manager, with the way back to its source.
  struct Manager : jpeg_source_mgr {
    FileSource* source = nullptr;
  };

  static FileSource& Of(j_decompress_ptr info) { return *static_cast<Manager*>(info->src)->source; }

  static boolean Fill(j_decompress_ptr info) {
    FileSource& source = Of(info);
    size_t got = std::fread(source.block_.data(), 1, source.block_.size(), source.file_);
    if (got == 0) {
      if (source.empty_) ERREXIT(info, JERR_INPUT_EMPTY);
      WARNMS(info, JWRN_JPEG_EOF);
      source.block_[0] = 0xFF;
      source.block_[1] = JPEG_EOI;
      got = 2;
    }
    source.empty_ = false;
    source.manager_.next_input_byte = source.block_.data();
    source.manager_.bytes_in_buffer = got;
    return TRUE;
  }

  static void Skip(j_decompress_ptr info, long count) {
    jpeg_source_mgr& manager = *info->src;
    if (count <= 0) return;
    auto left = static_cast<size_t>(count);
    while (left > manager.bytes_in_buffer) {
      left -= manager.bytes_in_buffer;
      Fill(info);
    }
    manager.next_input_byte += left;
    manager.bytes_in_buffer -= left;
  }

  Manager manager_{};
  std::FILE* file_;
  std::vector<JOCTET> block_;
  bool empty_ = true;
};

constexpr size_t kHeaderBlockBytes = size_t{4} << 10;
constexpr size_t kPictureBlockBytes = size_t{256} << 10;

// Runs `read` over a decompressor reading the file in blocks of `blockBytes`; `failed` when the
// file cannot be opened or libjpeg gives up on it.
template <class Result, class Read>
Result WithJpegFile(const std::string& path, size_t blockBytes, Result failed, Read read) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return failed;
  FileSource source(file, blockBytes);
  jpeg_decompress_struct info{};
  ErrorExit error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = LeaveDecode;
  error.manager.output_message = IgnoreMessage;
  Result result = failed;
  if (setjmp(error.jump) == 0) {
    jpeg_create_decompress(&info);
    source.Attach(info);
    result = read(info);
  }
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return result;
}

}  // namespace

DirectRows DecodeJpegRows(const std::string& path, uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                          RowStream& rows) {
  return WithJpegFile(path, kPictureBlockBytes, DirectRows::Failed, [&](jpeg_decompress_struct& info) {
    return Decode(info, width, height, bitsPerPixel, rows);
  });
}

vx::gdiplus::codecs::StoredColourSpace JpegFileColourSpace(const std::string& path) {
  using vx::gdiplus::codecs::StoredColourSpace;
  return WithJpegFile(path, kHeaderBlockBytes, StoredColourSpace::Unknown, [](jpeg_decompress_struct& info) {
    jpeg_read_header(&info, TRUE);
    return vx::gdiplus::codecs::JpegStoredColourSpace(info.jpeg_color_space);
  });
}

}  // namespace vximgplug
