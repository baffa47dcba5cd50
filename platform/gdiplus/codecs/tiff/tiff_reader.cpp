// TIFF files through libtiff: every directory is one page. Every page whose samples the reader
// the format plug-in shares reads is read through it: one index or grey level of 1, 4 or 8 bits
// stays indexed under its colour table (a grey ramp, white first for white-is-zero), in strips or
// tiles; other pages of plain samples (integers of 1 to 32 bits, floats; grey, RGB or CMYK, with
// or without alpha; in strips or tiles, interleaved or in planes) come in the platform format
// that holds their samples (grey and RGB of more than 8 bits as 48/64-bit pixels, alpha
// straight, CMYK as 24bppRGB, or 32bppARGB with its alpha, with the CMYK flag); the other layouts
// (YCbCr without JPEG, CIE L*a*b*, LogLuv, old-style JPEG ...) go through libtiff's RGBA reader,
// which refuses what it cannot read whole. The plug-in reads each page through the same code, so
// a page reads, or is refused, alike on both routes. The tags of each page become its property
// items. CMYK samples become sRGB through the page's own profile where it has one, and no
// profile stays with the RGB made of them, nor one of another colour space than a page's grey or
// RGB samples; when colour management is asked for, an RGB or grey page with an embedded profile
// is converted to sRGB through it. The colour-space flags say what the page stores, whatever it
// became.
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/gdiplus/codecs/codec.h"
#include "platform/gdiplus/codecs/color_management.h"
#include "platform/gdiplus/codecs/exif/ifd_properties.h"
#include "platform/gdiplus/codecs/frame_tools.h"
#include "platform/gdiplus/codecs/memory_read.h"
#include "platform/gdiplus/codecs/stored_colour_space.h"
#include "platform/gdiplus/codecs/tiff/tiff_directory_census.h"
#include "platform/gdiplus/codecs/tiff/tiff_memory_io.h"
#include "platform/gdiplus/codecs/tiff/tiff_page_samples.h"
#include "platform/gdiplus/pixel_channels.h"

namespace vx::gdiplus::codecs {

namespace {

constexpr tdir_t kMaxPages = limits::kMaxDocumentPages;

struct PageLayout {
  uint32_t width = 0, height = 0;
  uint16_t bits = 1, photometric = PHOTOMETRIC_MINISBLACK;
  StoredColourSpace stored = StoredColourSpace::Unknown;  // before libtiff is asked to convert
};

PageLayout ReadLayout(TIFF* tif) {
  PageLayout l;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
  uint16_t samples = 1, inkSet = INKSET_CMYK;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric))
    l.photometric = samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
  l.stored = TiffStoredColourSpace(l.photometric, inkSet);
  return l;
}

Bytes IccProfileOf(TIFF* tif) {
  uint32_t length = 0;
  void* profile = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_ICCPROFILE, &length, &profile) || !profile) return {};
  return Bytes(static_cast<const uint8_t*>(profile), length);
}

Status ReadIndexedPage(TIFF* tif, const PageLayout& l, const tiff::SampleLayout& s, DecodeBudget& budget,
                       Frame& frame) {
  const PixelFormat format = s.depth == 1 ? PixelFormat1bppIndexed : s.depth == 4 ? PixelFormat4bppIndexed : PixelFormat8bppIndexed;
  if (Status st = NewFrame(budget, l.width, l.height, format, frame); st != Ok) return st;
  SetPalette(frame, tiff::PageColours(tif, s));
  const size_t rowBytes = s.RowBytes(l.width);
  const bool read = tiff::ReadPageSamples(tif, s, [&](uint32_t y, const uint8_t* values) {
    std::copy_n(values, rowBytes, RowOf(frame, static_cast<INT>(y)));
    return true;
  });
  frame.imageFlags = 0;
  return read ? Ok : GenericError;
}

// The platform format that holds a page of plain samples as they are (ink becomes RGB).
PixelFormat FormatHolding(const tiff::SampleLayout& s) {
  if (s.colour == tiff::SampleColour::Cmyk) return s.alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
  if (s.depth == 16) return s.alpha ? PixelFormat64bppARGB : PixelFormat48bppRGB;
  if (s.alpha) return PixelFormat32bppARGB;
  return s.colour == tiff::SampleColour::Grey ? PixelFormat8bppIndexed : PixelFormat24bppRGB;
}

// Plain samples into a row of FormatHolding's format: colour blue first, grey in every channel.
void PutSamples(const tiff::SampleLayout& s, const uint8_t* samples, uint8_t* row, INT width) {
  const auto w = static_cast<uint32_t>(width);
  if (s.colour == tiff::SampleColour::Grey && s.depth == 8 && !s.alpha)
    std::copy_n(samples, w, row);
  else if (s.colour == tiff::SampleColour::Grey && s.depth == 8)
    tiff::SpreadGrey(samples, true, row, w);
  else if (s.colour == tiff::SampleColour::Grey)
    tiff::SpreadGrey(reinterpret_cast<const uint16_t*>(samples), s.alpha, reinterpret_cast<uint16_t*>(row), w);
  else if (s.depth == 8)
    tiff::CopySwappingRedBlue(samples, row, w, s.Channels());
  else
    tiff::CopySwappingRedBlue(reinterpret_cast<const uint16_t*>(samples), reinterpret_cast<uint16_t*>(row), w, s.Channels());
}

Status ReadSamplePage(TIFF* tif, const PageLayout& l, const tiff::SampleLayout& s, Bytes profile, DecodeBudget& budget,
                      Frame& frame, bool& profileApplied) {
  const PixelFormat format = FormatHolding(s);
  if (Status st = NewFrame(budget, l.width, l.height, format, frame); st != Ok) return st;
  if (format == PixelFormat8bppIndexed) SetPalette(frame, GreyPalette(256));
  // Ink becomes sRGB as the plug-in's route turns the same samples.
  std::optional<InkToRgb> ink;
  if (s.colour == tiff::SampleColour::Cmyk) ink.emplace(profile, s.depth, s.Channels(), frame.width, s.alpha);
  profileApplied = ink && ink->ThroughProfile();
  const bool read = tiff::ReadPageSamples(tif, s, [&](uint32_t y, const uint8_t* samples) {
    uint8_t* row = RowOf(frame, static_cast<INT>(y));
    if (ink)
      ink->ConvertRow(samples, row, frame.width);
    else
      PutSamples(s, samples, row, frame.width);
    return true;
  });
  frame.imageFlags = IsAlphaPixelFormat(format) ? UINT{ImageFlagsHasAlpha} : 0u;
  return read ? Ok : GenericError;
}

Status ReadThroughRgba(TIFF* tif, const PageLayout& l, DecodeBudget& budget, Frame& frame) {
  if (!tiff::PageReadableThroughRgba(tif)) return GenericError;
  if (Status s = NewFrame(budget, l.width, l.height, PixelFormat32bppARGB, frame); s != Ok) return s;
  const size_t rowBytes = size_t{l.width} * 4;
  const bool read = tiff::ReadPageThroughRgba(tif, [&](uint32_t y, const uint8_t* bgra) {
    std::copy_n(bgra, rowBytes, RowOf(frame, static_cast<INT>(y)));
    return true;
  });
  if (!read) return GenericError;
  frame.imageFlags = ImageFlagsHasAlpha;
  return Ok;
}

void ReadResolution(TIFF* tif, Frame& frame) {
  float x = 0, y = 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y)) return;
  if (!(x > 0 && y > 0 && x < 1e6f && y < 1e6f) || unit == RESUNIT_NONE) return;
  const float scale = unit == RESUNIT_CENTIMETER ? 2.54f : 1.0f;
  frame.dpiX = x * scale;
  frame.dpiY = y * scale;
  frame.imageFlags |= ImageFlagsHasRealDPI;
}

Status ReadPage(TIFF* tif, const TiffLayout& file, const DecodeOptions& options, DecodeBudget& budget, Frame& frame) {
  const PageLayout l = ReadLayout(tif);
  if (Status s = CheckFrameSize(l.width, l.height); s != Ok) return s;
  const Bytes profile = IccProfileOf(tif);
  bool profileApplied = false;
  Status read = Ok;
  if (const std::optional<tiff::SampleLayout> samples = tiff::PlanPageSamples(tif))
    read = samples->colour == tiff::SampleColour::Indexed
               ? ReadIndexedPage(tif, l, *samples, budget, frame)
               : ReadSamplePage(tif, l, *samples, profile, budget, frame, profileApplied);
  else
    read = ReadThroughRgba(tif, l, budget, frame);
  if (read != Ok) return read;
  frame.imageFlags |= ImageFlagsOf(l.stored) | ImageFlagsHasRealPixelSize;
  if (options.applyEmbeddedProfile && !profileApplied) ConvertFrameToSrgb(frame, profile);
  ReadResolution(tif, frame);
  if (const uint64_t offset = TIFFCurrentDirOffset(tif); offset <= 0xFFFFFFFFull && file.data.size())
    ReadIfdProperties(file, static_cast<uint32_t>(offset), budget, frame.properties);
  AddProfileItem(frame, profile, budget);  // BigTIFF pages, whose directories are not read as items
  ForgetProfileItemUnlikePixels(frame);
  return Ok;
}

// The pages libtiff may be given: those before the first directory over the entry cap.
int64_t ReadablePages(Bytes data) { return CountSoundTiffDirectories(MemoryRead(data), kMaxPages); }

}  // namespace

Status DecodeTiff(Bytes data, DecodedImage& out, const DecodeOptions& options) {
  TiffLayout file;
  if (!ParseTiffHeader(data, file)) {
    const bool bigTiff = data.size() >= 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 43) || (data[0] == 'M' && data[1] == 'M' && data[3] == 43));
    if (!bigTiff) return UnknownImageFormat;
    file = TiffLayout{};  // BigTIFF: pixels only, no items
  }
  const int64_t pages = ReadablePages(data);
  if (pages == 0) return OutOfMemory;
  TiffMemory memory{data};
  TiffHandle tif = OpenTiffForReading(memory);
  if (!tif) return GenericError;
  try {
    DecodeBudget budget;
    std::vector<Frame> frames;
    for (int64_t page = 0; page < pages; ++page) {
      Frame frame;
      const Status s = ReadPage(tif.get(), file, options, budget, frame);
      if (s != Ok) {
        if (frames.empty() || s == OutOfMemory) return s;
        break;  // a damaged later page ends the document
      }
      frames.push_back(std::move(frame));
      if (page + 1 == pages || !TIFFReadDirectory(tif.get())) break;
    }
    out.frames = std::move(frames);
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
  out.rawFormat = ImageFormatTIFF;
  out.dimension = FrameDimensionPage;
  return Ok;
}

}  // namespace vx::gdiplus::codecs
