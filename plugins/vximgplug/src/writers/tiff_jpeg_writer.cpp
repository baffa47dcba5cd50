/*
 * Writes a bitmap as a JPEG-compressed TIFF through libtiff, then adds the bitmap's tags to the
 * finished file. WriteTiffJpeg turns the pixels into 8-bit grey or 24-bit colour, sets the
 * directory fields (SetResolution among them), feeds the rows one at a time and closes the file.
 * Only after that close does AddTags read the whole file back, let AddBitmapTagsToTiff append a
 * directory that also holds the tags, and write it out again.
 */
#include "writers/tiff_jpeg_writer.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "file_io.h"
#include "memory_tiff.h"
#include "platform/gdiplus/codecs/tiff/tiff_strip_rows.h"
#include "writers/tiff_tag_writer.h"

namespace vximgplug {
namespace {

struct DibDeleter {
  void operator()(FIBITMAP* dib) const { FreeImage_Unload(dib); }
};
constexpr double kInchesPerMetre = 0.0254;

constexpr uint16_t kTagXResolution = 282;
constexpr uint16_t kTagYResolution = 283;
constexpr uint64_t kMaxRewrittenBytes = uint64_t{1} << 31;

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// Dots per metre hold no exact resolution (200 dpi would come back as 199.9996): the host's
// resolution items, which it keeps in dots per inch, are written as they are, and the bitmap's
// own resolution only without them.
void SetResolution(TIFF* t, FIBITMAP* source) {
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  // Leaving both fields unset here means the file lacks them, so AddTags later adds the host's own
  // values unchanged.
  if (BitmapHasTag(source, kTagXResolution) && BitmapHasTag(source, kTagYResolution)) return;
  TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(FreeImage_GetDotsPerMeterX(source) * kInchesPerMetre));
  TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(FreeImage_GetDotsPerMeterY(source) * kInchesPerMetre));
}

// The bitmap's tags go into the file libtiff wrote.
bool AddTags(const std::string& path, FIBITMAP* source) {
  // When the read fails or the tags cannot be added, false comes back before the file is reopened,
  // so the file libtiff wrote stays as it was.
  auto bytes = ReadWholeFile(path, kMaxRewrittenBytes);
  if (!bytes || !AddBitmapTagsToTiff(*bytes, source)) return false;
  // "wb" empties the file, and the whole grown buffer goes back in; success needs every byte
  // written.
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  return file && std::fwrite(bytes->data(), 1, bytes->size(), file.get()) == bytes->size();
}

bool IsGrey(FIBITMAP* dib) {
  return FreeImage_GetImageType(dib) == FIT_BITMAP && FreeImage_GetBPP(dib) == 8 &&
         FreeImage_GetColorType(dib) == FIC_MINISBLACK;
}

}  // namespace

bool WriteTiffJpeg(FIBITMAP* source, bool topRowFirst, int quality, const std::string& path) {
  const bool grey = IsGrey(source);
  // The loop below reads a fixed 1 or 3 bytes per pixel from this copy; the source itself stays
  // untouched for its resolution and tags.
  std::unique_ptr<FIBITMAP, DibDeleter> dib(grey ? FreeImage_Clone(source) : FreeImage_ConvertTo24Bits(source));
  if (!dib) return false;
  const uint32_t width = FreeImage_GetWidth(dib.get());
  const uint32_t height = FreeImage_GetHeight(dib.get());
  const uint16_t samples = grey ? 1 : 3;

  TiffPtr tiff = OpenTiffFile(path, "w");
  if (!tiff) return false;
  TIFF* t = tiff.get();
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
  // With the RGB colour mode, libtiff takes RGB rows and converts them to YCbCr itself, so the
  // rows below are RGB.
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_YCBCR);
  if (!grey) TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  // Out-of-range qualities are pulled in: 0 becomes 1 and 150 becomes 100.
  TIFFSetField(t, TIFFTAG_JPEGQUALITY, std::clamp(quality, 1, 100));
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, vx::tiff::RowsPerStrip(vx::tiff::StoredRowBytes(width, 8 * samples), height));
  SetResolution(t, source);
  if (!TIFFWriteBufferSetup(t, nullptr, static_cast<tmsize_t>(vx::tiff::kWriteBufferBytes))) return false;

  std::vector<uint8_t> row(static_cast<size_t>(width) * samples);
  for (uint32_t y = 0; y < height; ++y) {
    const BYTE* line = FreeImage_GetScanLine(dib.get(), static_cast<int>(topRowFirst ? y : height - 1 - y));
    if (grey) {
      std::copy(line, line + width, row.begin());
    } else {
      for (uint32_t x = 0; x < width; ++x) {
        // FreeImage's 24-bit pixels keep their bytes in the FI_RGBA_* order, so each pixel is
        // reordered to red, green, blue.
        row[3 * x] = line[3 * x + FI_RGBA_RED];
        row[3 * x + 1] = line[3 * x + FI_RGBA_GREEN];
        row[3 * x + 2] = line[3 * x + FI_RGBA_BLUE];
      }
    }
    // Scan lines have to be written in increasing y.
    if (TIFFWriteScanline(t, row.data(), y, 0) < 0) return false;
  }
  if (!TIFFWriteDirectory(t)) return false;
  // Closing flushes every byte to disk before AddTags reads the file.
  tiff.reset();
  return AddTags(path, source);
}

}  // namespace vximgplug
