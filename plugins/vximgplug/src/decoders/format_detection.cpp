#include "decoders/format_detection.h"

#include <FreeImage.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>

#include "decoders/fax_g3_reader.h"
#include "decoders/jbig_codec.h"
#include "file_io.h"
#include "format_numbers.h"
#include "process/child_process.h"
#include "process/helper_requests.h"

namespace vximgplug {
namespace {

constexpr size_t kSignatureBytes = 64;
constexpr int32_t kFormatBmp = 0;
constexpr int32_t kFormatPbm = 7;
constexpr int32_t kFormatPcd = 9;
constexpr int32_t kFormatWbmp = 19;
constexpr int32_t kFormatCut = 21;
constexpr size_t kPcdSignatureOffset = 2048;

// FreeImage's formats in the order it tries them, each with its name and its extensions: a file's
// extension (what follows its last ".", or its whole name without one) names the first whose name
// or extensions hold it, in any case. WebP and JPEG-XR have no number of the plug-in's.
struct NamedFormat {
  int32_t format;
  std::string_view name;
  std::string_view extensions;
};
constexpr std::array<NamedFormat, 37> kNamedFormats{{
    {0, "BMP", "bmp"}, {1, "ICO", "ico"}, {2, "JPEG", "jpg,jif,jpeg,jpe"}, {3, "JNG", "jng"}, {4, "KOALA", "koa"},
    {5, "IFF", "iff,lbm"}, {6, "MNG", "mng"}, {7, "PBM", "pbm"}, {8, "PBMRAW", "pbm"}, {9, "PCD", "pcd"},
    {10, "PCX", "pcx"}, {11, "PGM", "pgm"}, {12, "PGMRAW", "pgm"}, {13, "PNG", "png"}, {14, "PPM", "ppm"},
    {15, "PPMRAW", "ppm"}, {16, "RAS", "ras"}, {17, "TARGA", "tga,targa"}, {18, "TIFF", "tif,tiff"},
    {19, "WBMP", "wap,wbmp,wbm"}, {20, "PSD", "psd,psb"}, {21, "CUT", "cut"}, {22, "XBM", "xbm"}, {23, "XPM", "xpm"},
    {24, "DDS", "dds"}, {25, "GIF", "gif"}, {26, "HDR", "hdr"}, {27, "G3", "g3"}, {28, "SGI", "sgi,rgb,rgba,bw"},
    {29, "EXR", "exr"}, {30, "J2K", "j2k,j2c"}, {31, "JP2", "jp2"}, {32, "PFM", "pfm"}, {33, "PICT", "pct,pict,pic"},
    {34, "RAW",
     "3fr,arw,bay,bmq,cap,cine,cr2,crw,cs1,dc2,dcr,drf,dsc,dng,erf,fff,ia,iiq,k25,kc2,kdc,mdc,mef,mos,mrw,nef,nrw,orf,"
     "pef,ptx,pxn,qtk,raf,raw,rdc,rw2,rwl,rwz,sr2,srf,srw,sti,x3f"},
    {kFormatUnknown, "WebP", "webp"}, {kFormatUnknown, "JPEG-XR", "jxr,wdp,hdp"},
}};

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool ListHolds(std::string_view list, std::string_view extension) {
  for (size_t start = 0; start <= list.size();) {
    const size_t comma = std::min(list.find(',', start), list.size());
    if (SameText(list.substr(start, comma - start), extension)) return true;
    start = comma + 1;
  }
  return false;
}

std::string LowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// What the first bytes tell for certain, without FreeImage: BMP, JPEG and PNG, whose signatures no
// format FreeImage tries before them shares, and GIF and TIFF, unless the file ends as a TARGA 2.0
// file does (FreeImage tries TARGA before them and knows it by that ending). Nothing otherwise.
std::optional<int32_t> FormatBySignature(const std::vector<uint8_t>& start, const std::vector<uint8_t>& end) {
  const auto startsWith = [&](std::string_view signature) {
    return start.size() >= signature.size() && std::memcmp(start.data(), signature.data(), signature.size()) == 0;
  };
  using namespace std::string_view_literals;
  if (startsWith("BM"sv) || startsWith("BA"sv)) return kFormatBmp;
  if (startsWith("\xFF\xD8"sv)) return kFormatJpeg;
  if (startsWith("\x89PNG\r\n\x1A\n"sv)) return kFormatPng;
  const bool endsAsTarga = std::string_view(reinterpret_cast<const char*>(end.data()), end.size()).find("TRUEVISION") !=
                           std::string_view::npos;
  if (endsAsTarga) return std::nullopt;
  if (startsWith("GIF87a"sv) || startsWith("GIF89a"sv)) return kFormatGif;
  if (startsWith("II*\0"sv) || startsWith("MM\0*"sv) || startsWith("II+\0"sv) || startsWith("MM\0+"sv)) return kFormatTiff;
  return std::nullopt;
}

std::vector<uint8_t> ReadAt(int fd, uint64_t offset, size_t count) {
  std::vector<uint8_t> bytes(count);
  const ssize_t n = pread(fd, bytes.data(), count, static_cast<off_t>(offset));
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return bytes;
}

// FreeImage names every portable anymap PBM; the magic number tells the six kinds apart.
int32_t PortableAnymapKind(const std::vector<uint8_t>& start) {
  if (start.size() < 2 || start[0] != 'P' || start[1] < '1' || start[1] > '6') return kFormatPbm;
  static constexpr int32_t kByMagic[] = {7, 11, 14, 8, 12, 15};  // P1 .. P6
  return kByMagic[start[1] - '1'];
}

// A multi-byte WBMP integer: 7 bits a byte, high bit set on every byte but the last.
bool ReadWbmpNumber(const std::vector<uint8_t>& bytes, size_t& at, uint64_t& value) {
  value = 0;
  for (int i = 0; i < 4 && at < bytes.size(); ++i) {
    const uint8_t b = bytes[at++];
    value = (value << 7) | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return false;
}

// WBMP has no signature: type 0, header 0, width and height, then exactly the rows.
bool LooksLikeWbmp(const std::vector<uint8_t>& start, uint64_t fileSize) {
  if (start.size() < 4 || start[0] != 0 || start[1] != 0) return false;
  size_t at = 2;
  uint64_t width = 0, height = 0;
  if (!ReadWbmpNumber(start, at, width) || !ReadWbmpNumber(start, at, height)) return false;
  return width > 0 && height > 0 && at + ((width + 7) / 8) * height == fileSize;
}

uint64_t FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

bool LooksLikePhotoCd(const std::string& path) {
  const std::vector<uint8_t> start = ReadFileStart(path, kPcdSignatureOffset + 8);
  return start.size() == kPcdSignatureOffset + 8 &&
         std::memcmp(start.data() + kPcdSignatureOffset, "PCD_IPI", 7) == 0;
}

// Dr. Halo CUT has no signature either: a width, a height, a zero word, then per row a length
// and run-length data that must fill exactly the width and end with a zero. Every row is
// walked, so random data does not pass.
bool LooksLikeHaloCut(const std::string& path) {
  constexpr uint64_t kMaxCutBytes = uint64_t{16} << 20;
  constexpr size_t kTrailingAllowed = 16;
  const auto bytes = ReadWholeFile(path, kMaxCutBytes);
  if (!bytes || bytes->size() < 6) return false;
  const std::vector<uint8_t>& b = *bytes;
  auto word = [&](size_t at) { return static_cast<uint32_t>(b[at] | (b[at + 1] << 8)); };
  const uint32_t width = word(0), height = word(2);
  if (width == 0 || height == 0 || word(4) != 0) return false;
  size_t at = 6;
  for (uint32_t row = 0; row < height; ++row) {
    if (at + 2 > b.size()) return false;
    const size_t end = at + 2 + word(at);
    if (end > b.size() || end == at + 2) return false;
    size_t p = at + 2;
    uint32_t filled = 0;
    while (p < end - 1) {
      const uint8_t count = b[p] & 0x7F;
      const bool run = (b[p] & 0x80) != 0;
      if (count == 0) return false;
      p += run ? 2 : 1 + count;
      filled += count;
    }
    if (p != end - 1 || b[p] != 0 || filled != width) return false;
    at = end;
  }
  return b.size() - at <= kTrailingAllowed;
}

// Many files begin with a dozen zero bits: raw fax data must also end its page with the
// return-to-control codes and decode.
bool DecodesAsRawG3(const std::string& path) {
  constexpr uint64_t kMaxFaxBytes = uint64_t{16} << 20;
  const auto bytes = ReadWholeFile(path, kMaxFaxBytes);
  if (!bytes || !EndsWithReturnToControl(*bytes)) return false;
  FIBITMAP* trial = DecodeRawG3(*bytes);
  if (!trial) return false;
  FreeImage_Unload(trial);
  return true;
}

// In the helper: FreeImage's verdict, then the formats it does not know by their content, some of
// which are told only by decoding them.
int32_t DetectWithFreeImage(const std::string& path, int32_t size) {
  const std::vector<uint8_t> start = ReadFileStart(path, kSignatureBytes);
  if (start.empty()) return kFormatUnknown;
  const FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path.c_str(), size);
  if (fif == FIF_PBM) return PortableAnymapKind(start);
  if (fif != FIF_UNKNOWN) return FromFreeImageFormat(fif);
  if (LooksLikeJbig(start)) return kFormatJbig;
  if (LooksLikeRawG3(start) && DecodesAsRawG3(path)) return kFormatFaxG3;
  if (LooksLikeWbmp(start, FileSize(path))) return kFormatWbmp;
  if (LooksLikePhotoCd(path)) return kFormatPcd;
  if (LooksLikeHaloCut(path)) return kFormatCut;
  return kFormatUnknown;
}

constexpr size_t kTargaFooterBytes = 26;

}  // namespace

int32_t DetectFormatByContent(const std::string& path, int32_t size) {
  const SourceFile source(path);
  struct stat info {};
  if (source.get() < 0 || fstat(source.get(), &info) != 0 || info.st_size == 0) return kFormatUnknown;
  const auto bytes = static_cast<uint64_t>(info.st_size);
  const std::vector<uint8_t> start = ReadAt(source.get(), 0, kSignatureBytes);
  const uint64_t footer = bytes > kTargaFooterBytes ? bytes - kTargaFooterBytes : 0;
  if (const std::optional<int32_t> certain = FormatBySignature(start, ReadAt(source.get(), footer, kTargaFooterBytes)))
    return *certain;
  HelperRequest request;
  request.kind = RequestKind::kDetect;
  request.flags = size;
  int32_t format = kFormatUnknown;
  const Served served = RunInHelper(EncodeRequest(request, path), source.get(), [&](int fd, Deadline deadline) {
    return ReadAll(fd, &format, sizeof format, deadline) && format >= kFormatUnknown && format <= kFormatJbig;
  });
  return served == Served::kDone ? format : kFormatUnknown;
}

bool ServeDetection(const HelperRequest& request, const std::string& path, int reply) {
  const int32_t format = DetectWithFreeImage(path, request.flags);
  return WriteAll(reply, &format, sizeof format);
}

int32_t DetectFormatByName(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == "jbg" || ext == "jbig" || ext == "bie") return kFormatJbig;
  if (ext == "g3" || ext == "fax") return kFormatFaxG3;
  const size_t dot = path.rfind('.');
  const std::string_view extension = dot == std::string::npos ? std::string_view(path) : std::string_view(path).substr(dot + 1);
  for (const NamedFormat& named : kNamedFormats)
    if (SameText(named.name, extension) || ListHolds(named.extensions, extension)) return named.format;
  return kFormatUnknown;
}

}  // namespace vximgplug
