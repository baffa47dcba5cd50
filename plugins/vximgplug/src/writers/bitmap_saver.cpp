/*
 * Saves a bitmap in the format the caller numbers. JBIG, icon and JPEG 2000 each have their own
 * encoder, and TIFF with JPEG compression is written by path. Every other format goes through
 * FreeImage into the replacing file's stream. A plain TIFF save is offered to the helper first and
 * is made in the host only when no helper takes it; the file is committed only after a write that
 * succeeded.
 */
#include "writers/bitmap_saver.h"

#include <optional>

#include "bilevel_bitmap.h"
#include "decoders/jbig_codec.h"
#include "file_io.h"
#include "format_numbers.h"
#include "writers/icon_writer.h"
#include "writers/jpeg2000_writer.h"
#include "writers/jpeg_metadata_writer.h"
#include "writers/tiff_jpeg_writer.h"

namespace vximgplug {
namespace {

constexpr int kFormatIco = 1;

bool WriteBytes(ReplacingFile& file, const std::vector<uint8_t>& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) == bytes.size();
}

bool SaveJbig(Bitmap& bitmap, ReplacingFile& file) {
  auto bytes = EncodeJbig(bitmap.dib, bitmap.topRowFirst);
  return bytes && WriteBytes(file, *bytes);
}

bool SaveIcon(Bitmap& bitmap, ReplacingFile& file) {
  auto bytes = EncodeIcon(bitmap.dib, bitmap.topRowFirst);
  return bytes && WriteBytes(file, *bytes);
}

bool IsBilevel(FIBITMAP* dib) { return FreeImage_GetImageType(dib) == FIT_BITMAP && FreeImage_GetBPP(dib) == 1; }

// PBM (1 = black) and WBMP (1 = white) store the bits as they are and ignore the palette, so a
// bilevel bitmap of either palette order is first brought to the order the format means.
std::optional<bool> BitsMustMeanBlack(FREE_IMAGE_FORMAT fif) {
  if (fif == FIF_PBM || fif == FIF_PBMRAW) return true;
  if (fif == FIF_WBMP) return false;
  return std::nullopt;
}

bool SaveThroughFreeImage(int32_t format, Bitmap& bitmap, ReplacingFile& file, int flags) {
  const FREE_IMAGE_FORMAT fif = ToFreeImageFormat(format);
  if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(fif)) return false;
  const std::optional<bool> oneIsBlack = BitsMustMeanBlack(fif);
  // Only a 1-bit FIT_BITMAP is rewritten, and the copy is saved at once, outside the `upright`
  // scope below.
  if (oneIsBlack && IsBilevel(bitmap.dib)) {
    Bitmap normalised(BilevelForWriter(bitmap.dib, bitmap.topRowFirst, *oneIsBlack), false);
    return normalised.dib &&
           FreeImage_SaveToHandle(fif, normalised.dib, StdioCallbacks(), file.Stream(), flags) != FALSE;
  }
  // It stays in scope until return, so the JPEG, TIFF and other saves below all run while it
  // lives.
  BottomRowFirst upright(bitmap);
  if (fif == FIF_JPEG) return WriteJpegWithHostTags(bitmap.dib, file.Stream(), flags);
  const auto saveHere = [&] {
    return FreeImage_SaveToHandle(fif, bitmap.dib, StdioCallbacks(), file.Stream(), flags) != FALSE;
  };
  if (fif != FIF_TIFF) return saveHere();
  TiffPagesForHelper page(false);
  // Add's result is ignored: a page that could not be spooled leaves WriteTo answering kSaveHere,
  // so saveHere then runs.
  page.Add(bitmap.dib);
  return SaveTiffPages(page, flags, file, saveHere);
}

bool IsTiffJpeg(int32_t format, int flags) {
  return format == kFormatTiff && (flags & 0xFF00) == TIFF_JPEG;
}

bool Write(int32_t format, Bitmap& bitmap, ReplacingFile& file, int32_t flags) {
  const int translated = TranslateSaveFlags(format, flags);
  if (format == kFormatJbig) return SaveJbig(bitmap, file);
  if (format == kFormatIco) return SaveIcon(bitmap, file);
  if (format == kFormatJ2k || format == kFormatJp2) {
    return WriteJpeg2000(bitmap.dib, bitmap.topRowFirst, format == kFormatJp2, flags, file.Stream());
  }
  if (IsTiffJpeg(format, translated)) {
    // The TIFF JPEG writer takes the temporary file's path, not the stream, so the stream is
    // closed first.
    file.CloseStream();
    return WriteTiffJpeg(bitmap.dib, bitmap.topRowFirst, TiffJpegQuality().load(), file.TemporaryPath());
  }
  return SaveThroughFreeImage(format, bitmap, file, translated);
}

}  // namespace

bool SaveTiffPages(TiffPagesForHelper& pages, int flags, ReplacingFile& file, const std::function<bool()>& saveHere) {
  // kFailed gives no fallback, because the stream may already hold part of a file. Only kSaveHere
  // restarts the file and saves in the host.
  switch (pages.WriteTo(flags, file.Stream())) {
    case HelperSave::kSaved: return true;
    case HelperSave::kFailed: return false;
    case HelperSave::kSaveHere: break;
  }
  return file.Restart() && saveHere();
}

bool SaveBitmapFile(int32_t format, Bitmap& bitmap, const std::string& path, int32_t flags) {
  if (!bitmap.dib || !FreeImage_HasPixels(bitmap.dib)) return false;
  ReplacingFile file(path);
  if (!file.IsOpen()) return false;
  // A failed write skips Commit, leaving the file at `path` unreplaced by this save.
  return Write(format, bitmap, file, flags) && file.Commit();
}

}  // namespace vximgplug
