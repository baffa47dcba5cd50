#include "decoders/bitmap_loader.h"

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "bilevel_bitmap.h"
#include "decoders/exr_reader.h"
#include "decoders/fax_g3_reader.h"
#include "decoders/header_dimensions.h"
#include "decoders/jbig_codec.h"
#include "decoders/jpeg_row_decoder.h"
#include "decoders/tiff_page_view.h"
#include "decoders/tiff_row_decoder.h"
#include "file_io.h"
#include "format_numbers.h"
#include "metadata/jpeg_file_markers.h"
#include "metadata/jpeg_for_freeimage.h"
#include "metadata/tiff_file_tags.h"
#include "platform/input_limits.h"
#include "platform/kernel/regular_file.h"
#include "plugins/vximgplug/vximgplug.h"
#include "process/helper_requests.h"
#include "process/isolated_load.h"

namespace vximgplug {
namespace {

constexpr uint64_t kMaxCodedBytes = vx::limits::kMaxRawCodedBytes;

// A format whose loader would read a file that plainly holds another format: refused, since
// the loaders of formats without signatures trust whatever bytes they get.
bool ContentContradicts(FREE_IMAGE_FORMAT wanted, const std::string& path) {
  const FREE_IMAGE_FORMAT found = FreeImage_GetFileType(path.c_str(), 0);
  if (found == FIF_UNKNOWN || found == wanted) return false;
  if (IsPortableAnymap(found) && IsPortableAnymap(wanted)) return false;
  // Camera raw files often are TIFF files, and the raw reader claims TIFF files that name a
  // camera's maker (a thermal camera's 16-bit grey page): neither contradicts the other.
  return !(wanted == FIF_RAW || (wanted == FIF_TIFF && found == FIF_RAW));
}

// FreeImage's description of the file, without pixels; a JPEG's EXIF segments are kept from it,
// the library reads them.
FIBITMAP* HeaderByFreeImage(FREE_IMAGE_FORMAT fif, const std::string& path, int flags) {
  if (fif == FIF_JPEG) return LoadJpegThroughFreeImage(path, flags | FIF_LOAD_NOPIXELS);
  return FreeImage_Load(fif, path.c_str(), flags | FIF_LOAD_NOPIXELS);
}

// In the helper, like every call into FreeImage's loaders: the header alone is read
// first where the format allows it, so that an absurd size is refused before allocation.
bool HeaderSizeAcceptable(FREE_IMAGE_FORMAT fif, const std::string& path, int flags) {
  if (!ClaimedSizeAcceptable(fif, path)) return false;
  if (!FreeImage_FIFSupportsNoPixels(fif)) return true;
  FIBITMAP* header = HeaderByFreeImage(fif, path, flags);
  if (!header) return false;
  const bool ok = DimensionsAcceptable(FreeImage_GetWidth(header), FreeImage_GetHeight(header));
  FreeImage_Unload(header);
  return ok;
}

// In the helper, for the file it decodes now (reset for each): whether a read found nothing left,
// and how many reads came short.
thread_local bool t_readFoundNothing = false;
thread_local int t_readsAtEnd = 0;

// In the helper: a decoder that keeps reading past the end of the file is looping on a truncated
// file, and the helper gives up at once (and is replaced) instead of waiting for the time limit.
unsigned DLL_CALLCONV ReadOrGiveUp(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  int& readsAtEnd = t_readsAtEnd;
  constexpr int kReadsAtEndAllowed = 64;
  const unsigned n = StdioCallbacks()->read_proc(buffer, size, count, handle);
  if (n == 0 && count > 0 && size > 0) t_readFoundNothing = true;
  if (n < count && ++readsAtEnd > kReadsAtEndAllowed) LeaveRefusing();
  return n;
}

// Formats whose FreeImage loaders read their palette and pixels as stored, without noticing
// when the file ends first: they hand back a picture of zeros, which is no picture at all.
bool TrustsLengthBlindly(FREE_IMAGE_FORMAT fif) {
  switch (fif) {
    case FIF_ICO: case FIF_TARGA: case FIF_PCX: case FIF_RAS: case FIF_WBMP: case FIF_CUT: case FIF_DDS: return true;
    default: return false;
  }
}

// Tags FreeImage leaves out or garbles, read again from the file.
void TakeTagsPastFreeImage(FREE_IMAGE_FORMAT fif, FIBITMAP* dib, const std::string& path) {
  if (!dib) return;
  if (fif == FIF_TIFF) {
    TakeTagsFromTiffDirectory(dib, path, 0);
    TakeStoredColourSpace(dib, TiffFileColourSpace(path));
  }
  if (fif == FIF_JPEG) {
    TakeMarkersFromJpegFile(dib, path);
    TakeStoredColourSpace(dib, JpegFileColourSpace(path));
  }
}

// JPEG files FreeImage decodes itself (those the direct decode leaves) are decoded with libjpeg's
// defaults too, as djpeg and the platform decode them, unless the caller asks for the fast decode.
int32_t DecodeFlags(FREE_IMAGE_FORMAT fif, int32_t flags) {
  return fif == FIF_JPEG && (flags & JPEG_FAST) == 0 ? flags | JPEG_ACCURATE : flags;
}

FIBITMAP* DecodeInHelper(FREE_IMAGE_FORMAT fif, const std::string& path, int32_t flags) {
  t_readFoundNothing = false;
  t_readsAtEnd = 0;
  if (fif == FIF_EXR) return DecodeExr(path);
  if (!HeaderSizeAcceptable(fif, path, flags)) return nullptr;
  if (fif == FIF_JPEG) {
    FIBITMAP* dib = LoadJpegThroughFreeImage(path, DecodeFlags(fif, flags));
    TakeTagsPastFreeImage(fif, dib, path);
    return dib;
  }
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  FreeImageIO io = *StdioCallbacks();
  io.read_proc = ReadOrGiveUp;
  FIBITMAP* dib = FreeImage_LoadFromHandle(fif, &io, file, DecodeFlags(fif, flags));
  std::fclose(file);
  if (dib && t_readFoundNothing && TrustsLengthBlindly(fif)) {
    FreeImage_Unload(dib);
    return nullptr;
  }
  TakeTagsPastFreeImage(fif, dib, path);
  return dib;
}

// In the helper: the picture as FreeImage describes it without pixels (size, depth, resolution,
// profile and tags, as its full load reads them), with the tags it misses; nullptr when it
// cannot, or the size is refused.
FIBITMAP* DescribedByFreeImage(FREE_IMAGE_FORMAT fif, const std::string& path, int32_t flags) {
  if (!ClaimedSizeAcceptable(fif, path)) return nullptr;
  FIBITMAP* header = HeaderByFreeImage(fif, path, flags);
  if (!header) return nullptr;
  if (!DimensionsAcceptable(FreeImage_GetWidth(header), FreeImage_GetHeight(header))) {
    FreeImage_Unload(header);
    return nullptr;
  }
  TakeTagsPastFreeImage(fif, header, path);
  return header;
}

// In the helper: a JPEG file loaded with the default flags (or only those that keep CMYK samples
// as the file holds them) is described by FreeImage and its rows decoded straight into the stream
// to the host.
DirectDecode JpegDecodedDirectly(const std::string& path, int32_t flags) {
  FIBITMAP* header = DescribedByFreeImage(FIF_JPEG, path, flags);
  if (!header) return {};
  const uint32_t width = FreeImage_GetWidth(header), height = FreeImage_GetHeight(header);
  const uint32_t bpp = FreeImage_GetBPP(header);
  return {header, [path, width, height, bpp](RowStream& stream) { return DecodeJpegRows(path, width, height, bpp, stream); }};
}

// In the helper: a TIFF file's first page is decoded by the code the platform reads it with, or
// refused as the platform refuses it; the description FreeImage gives it (where it can read the
// page at all) is kept, with the tags it misses read from the file.
DirectDecode TiffDecodedDirectly(const std::string& path, int32_t flags) {
  if (!ClaimedSizeAcceptable(FIF_TIFF, path)) return {};
  DirectDecode direct = DecodeTiffPageDirectly(OpenTiffPage(path, 0), [&] {
    return FreeImage_Load(FIF_TIFF, path.c_str(), flags | FIF_LOAD_NOPIXELS);
  });
  TakeTagsPastFreeImage(FIF_TIFF, direct.header, path);
  return direct;
}

// The decoders of a file in the helper: one that writes its rows itself, tried first where there
// is one, and FreeImage's (none for TIFF, whose pages only the shared reader reads).
struct HelperDecoders {
  std::function<FIBITMAP*()> whole;
  std::function<DirectDecode()> direct;
};

HelperDecoders DecodersOf(FREE_IMAGE_FORMAT fif, const std::string& path, int32_t flags) {
  if (fif == FIF_TIFF) return {nullptr, [&path, flags] { return TiffDecodedDirectly(path, flags); }};
  HelperDecoders decoders{[&path, fif, flags] { return DecodeInHelper(fif, path, flags); }, nullptr};
  if (fif == FIF_JPEG && (flags & ~JPEG_CMYK) == 0) decoders.direct = [&path, flags] { return JpegDecodedDirectly(path, flags); };
  return decoders;
}

FIBITMAP* LoadWhole(const std::string& path, FIBITMAP* (*decode)(std::vector<uint8_t>)) {
  auto bytes = ReadWholeFile(path, kMaxCodedBytes);
  return bytes ? decode(std::move(*bytes)) : nullptr;
}

FIBITMAP* DecodeG3Bytes(std::vector<uint8_t> bytes) { return DecodeRawG3(bytes); }

// The plug-in's own decoders of formats FreeImage does not read, reading the file whole.
FIBITMAP* (*OwnDecoder(int32_t format))(std::vector<uint8_t>) {
  if (format == kFormatJbig) return DecodeJbig;
  if (format == kFormatFaxG3) return DecodeG3Bytes;
  return nullptr;
}

// Every file is decoded in the helper only.
FIBITMAP* LoadThroughHelper(int32_t format, const std::string& path, int32_t flags) {
  if (ToFreeImageFormat(format) == FIF_UNKNOWN && !OwnDecoder(format)) return nullptr;
  const SourceFile source(path);
  HelperRequest request;
  request.kind = RequestKind::kFile;
  request.format = format;
  request.flags = flags;
  return LoadInHelper(EncodeRequest(request, path), source.get(), LoadsTopRowFirst(format));
}

}  // namespace

void TakeStoredColourSpace(FIBITMAP* dib, vx::gdiplus::codecs::StoredColourSpace space) {
  const std::string_view name = vx::gdiplus::codecs::StoredColourSpaceName(space);
  if (!dib || name.empty()) return;
  const std::string value(name);
  FreeImage_SetMetadataKeyValue(FIMD_CUSTOM, dib, VXIMGPLUG_STORED_COLOR_SPACE_KEY, value.c_str());
}

bool ServeFileLoad(const HelperRequest& request, const std::string& path, int reply) {
  if (const auto decode = OwnDecoder(request.format))
    return SendDecoded(reply, [&] { return LoadWhole(path, decode); }, nullptr);
  const FREE_IMAGE_FORMAT fif = ToFreeImageFormat(request.format);
  // Refused before any decoder ran, so nothing leaked: the helper answers nothing (the host reads
  // a refusal) and stays to serve again.
  if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif) || ContentContradicts(fif, path)) return true;
  const HelperDecoders decoders = DecodersOf(fif, path, request.flags);
  return SendDecoded(reply, decoders.whole, decoders.direct);
}

bool BitmapSizeAcceptable(FIBITMAP* dib) {
  return dib && FreeImage_HasPixels(dib) && DimensionsAcceptable(FreeImage_GetWidth(dib), FreeImage_GetHeight(dib));
}

LoadedBitmap LoadBitmapFile(int32_t format, const std::string& path, int32_t flags) {
  if (!IsNonEmptyRegularFile(path)) return {};
  FIBITMAP* dib = LoadThroughHelper(format, path, flags);
  if (!BitmapSizeAcceptable(dib)) {
    UnloadBitmap(dib);
    return {};
  }
  // The rows of top-row-first formats already arrived in that order.
  return {dib, LoadsTopRowFirst(format)};
}

}  // namespace vximgplug
