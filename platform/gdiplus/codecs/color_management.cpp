/*
 * Converts decoded frames to sRGB through an embedded ICC profile, and judges whether a profile's
 * header colour space matches a frame's pixels. ConvertFrameToSrgb opens the profile and sends
 * frames with an RGB profile and no grey or CMYK flag to ConvertRgbFrame, and grey-flagged frames
 * with a grey profile to ConvertGreyFrame. RGB pixels or palette entries go through an lcms2
 * transform with the same layout in and out; premultiplied frames are taken to straight alpha,
 * converted and premultiplied again. Grey frames are mapped through a table holding every grey
 * level's sRGB triple. SrgbToRgbProfile holds a transform the other way, and the profile-item
 * helpers keep or drop a frame's ICC item by its header colour space.
 */
#include "platform/gdiplus/codecs/color_management.h"

#include <lcms2.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <numeric>
#include <vector>

#include "platform/gdiplus/codecs/frame_tools.h"
#include "platform/gdiplus/pixel_channels.h"

namespace vx::gdiplus::codecs {

namespace {

// The lcms2 layout of a frame's pixels (palette entries for indexed frames); 0 for layouts no
// reader makes, which are left alone.
cmsUInt32Number RgbLayoutOf(PixelFormat format) {
  switch (format) {
    case PixelFormat24bppRGB:
      return TYPE_BGR_8;
    case PixelFormat32bppARGB:
    // Indexed frames are converted through their palette, whose ARGB entries lie in memory as B,
    // G, R, A.
    case PixelFormat1bppIndexed:
    case PixelFormat4bppIndexed:
    case PixelFormat8bppIndexed:
      return TYPE_BGRA_8;
    case PixelFormat48bppRGB:
      return TYPE_BGR_16;
    case PixelFormat64bppARGB:
      return TYPE_BGRA_16;
    default:
      return 0;
  }
}

size_t RowBytes(const Frame& frame) {
  // Bits per row rounded up to whole bytes: 5 pixels at 24 bits give (120 + 7) / 8 = 15, and 3
  // pixels at 4 bits give (12 + 7) / 8 = 2.
  return (static_cast<size_t>(frame.width) * GetPixelFormatSize(frame.format) + 7) / 8;
}

void TransformRows(Frame& frame, cmsHTRANSFORM transform) {
  // One scratch row serves every row; because the output layout equals the input layout, each
  // converted row has the same size and overwrites its source.
  std::vector<uint8_t> converted(RowBytes(frame));
  for (INT y = 0; y < frame.height; ++y) {
    uint8_t* row = RowOf(frame, y);
    cmsDoTransform(transform, row, converted.data(), static_cast<cmsUInt32Number>(frame.width));
    std::copy(converted.begin(), converted.end(), row);
  }
}

void TransformPalette(Frame& frame, cmsHTRANSFORM transform) {
  // The palette is converted into a new vector, and SetPalette then replaces the frame's palette
  // with it.
  std::vector<ARGB> palette(frame.palette.size());
  cmsDoTransform(transform, frame.palette.data(), palette.data(), static_cast<cmsUInt32Number>(palette.size()));
  SetPalette(frame, std::move(palette));
}

// Colours are converted with straight alpha: premultiplied pixels are unpremultiplied for the
// transform and premultiplied again after it.
PixelFormat StraightAlphaOf(PixelFormat format) {
  if (format == PixelFormat32bppPARGB) return PixelFormat32bppARGB;
  if (format == PixelFormat64bppPARGB) return PixelFormat64bppARGB;
  return format;
}

// Declared ahead because ConvertRgbFrame and ConvertPremultipliedFrame call each other.
bool ConvertRgbFrame(Frame& frame, cmsHPROFILE profile);

bool ConvertPremultipliedFrame(Frame& frame, cmsHPROFILE profile) {
  Frame straight;
  // The straight copy has a non-premultiplied format, so ConvertRgbFrame does not come back here.
  // `frame` is replaced only at the end, so any failure leaves it as it was.
  if (ConvertFrame(frame, StraightAlphaOf(frame.format), {}, straight) != Ok || !ConvertRgbFrame(straight, profile)) return false;
  Frame premultiplied;
  if (ConvertFrame(straight, frame.format, {}, premultiplied) != Ok) return false;
  frame = std::move(premultiplied);
  return true;
}

bool ConvertRgbFrame(Frame& frame, cmsHPROFILE profile) {
  // 32bppPARGB and 64bppPARGB take the detour through straight alpha.
  if (StraightAlphaOf(frame.format) != frame.format) return ConvertPremultipliedFrame(frame, profile);
  const cmsUInt32Number layout = RgbLayoutOf(frame.format);
  if (layout == 0) return false;
  // The same layout is used for input and output, so each pixel's size and alpha position stay
  // where they were.
  TransformHandle transform = TransformToSrgb(profile, layout, layout);
  if (!transform) return false;
  if (IsIndexedPixelFormat(frame.format))
    TransformPalette(frame, transform.get());
  else
    TransformRows(frame, transform.get());
  return true;
}

// Grey frames hold R = G = B, so every grey level is converted once into a table of sRGB
// triples (B, G, R) that the rows or the palette then look up.
template <class Sample>
std::vector<Sample> GreyTable(cmsHPROFILE profile) {
  // 16-bit samples use GRAY_16 to BGR_16, and 8-bit samples use GRAY_8 to BGR_8.
  constexpr bool kWide = sizeof(Sample) == 2;
  TransformHandle transform = TransformToSrgb(profile, kWide ? TYPE_GRAY_16 : TYPE_GRAY_8, kWide ? TYPE_BGR_16 : TYPE_BGR_8);
  if (!transform) return {};
  // There are 256 levels for uint8_t and 65536 for uint16_t, and the table holds three samples per
  // level (768 or 196608).
  constexpr size_t kLevels = size_t{1} << (8 * sizeof(Sample));
  std::vector<Sample> levels(kLevels);
  std::iota(levels.begin(), levels.end(), Sample{0});
  std::vector<Sample> table(kLevels * 3);
  cmsDoTransform(transform.get(), levels.data(), table.data(), static_cast<cmsUInt32Number>(kLevels));
  return table;
}

template <class Sample>
void LookUpGreyRows(Frame& frame, const std::vector<Sample>& table, int channels) {
  for (INT y = 0; y < frame.height; ++y) {
    auto* pixel = reinterpret_cast<Sample*>(RowOf(frame, y));
    for (INT x = 0; x < frame.width; ++x, pixel += channels) {
      // Grey pixels have B = G = R, so the middle sample selects the level. A pixel of 0x80 copies
      // table[384..386] over B, G and R. Only three samples are written, so a fourth (alpha)
      // sample is left untouched.
      const Sample* srgb = &table[size_t{pixel[1]} * 3];
      std::copy_n(srgb, 3, pixel);
    }
  }
}

void LookUpGreyPalette(Frame& frame, const std::vector<uint8_t>& table) {
  std::vector<ARGB> palette(frame.palette.size());
  for (size_t i = 0; i < palette.size(); ++i) {
    const ARGB entry = frame.palette[i];
    // Bits 8–15 of an ARGB entry hold G, which equals the grey level. The table is ordered B, G,
    // R, so srgb[2] becomes R in bits 16–23, and alpha is kept from the entry.
    const uint8_t* srgb = &table[size_t{(entry >> 8) & 0xff} * 3];
    palette[i] = (entry & 0xff000000u) | uint32_t{srgb[2]} << 16 | uint32_t{srgb[1]} << 8 | srgb[0];
  }
  SetPalette(frame, std::move(palette));
}

bool ConvertGreyFrame(Frame& frame, cmsHPROFILE profile) {
  const cmsUInt32Number layout = RgbLayoutOf(frame.format);
  if (layout == 0) return false;
  // 48bpp and 64bpp formats are never indexed, so the 16-bit path has no palette case.
  if (T_BYTES(layout) == 2) {
    const std::vector<uint16_t> table = GreyTable<uint16_t>(profile);
    if (table.empty()) return false;
    // The stride in samples is 3 for BGR_16 and 3 + 1 for BGRA_16.
    LookUpGreyRows(frame, table, static_cast<int>(T_CHANNELS(layout) + T_EXTRA(layout)));
    return true;
  }
  const std::vector<uint8_t> table = GreyTable<uint8_t>(profile);
  if (table.empty()) return false;
  if (IsIndexedPixelFormat(frame.format))
    LookUpGreyPalette(frame, table);
  else
    LookUpGreyRows(frame, table, static_cast<int>(T_CHANNELS(layout) + T_EXTRA(layout)));
  return true;
}

}  // namespace

bool ConvertFrameToSrgb(Frame& frame, Bytes bytes) {
  // Frames without pixels or with an empty size are rejected before the profile is opened.
  if (!frame.scan0 || frame.width <= 0 || frame.height <= 0) return false;
  try {
    ProfileHandle profile = OpenDeviceProfile(bytes);
    if (!profile) return false;
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile.get());
    // The decoder's colour-space flags must agree with the profile. CMYK-flagged frames never
    // match either branch.
    const bool grey = (frame.imageFlags & ImageFlagsColorSpaceGRAY) != 0;
    const bool cmyk = (frame.imageFlags & ImageFlagsColorSpaceCMYK) != 0;
    if (space == cmsSigRgbData && !grey && !cmyk) return ConvertRgbFrame(frame, profile.get());
    if (space == cmsSigGrayData && grey) return ConvertGreyFrame(frame, profile.get());
  } catch (const std::bad_alloc&) {
    // Nothing is written before the last allocation: the frame is still the plain decode.
  }
  // Every other pairing of profile and frame reaches this line, as does an allocation failure, and
  // the caller keeps the plain decode.
  return false;
}

bool IsUsableProfile(Bytes bytes) { return OpenDeviceProfile(bytes) != nullptr; }

SrgbToRgbProfile::SrgbToRgbProfile(Bytes bytes) {
  ProfileHandle profile = OpenDeviceProfile(bytes);
  // Returning early leaves transform_ empty, so the object tests false.
  if (!profile || cmsGetColorSpace(profile.get()) != cmsSigRgbData) return;
  ProfileHandle srgb(cmsCreate_sRGBProfile());
  if (!srgb) return;
  // 32bppARGB lies in memory as B, G, R, A. The settings are those lcms2's own tools use by
  // default (perceptual, no black-point compensation, normal precalculation), so that a picture
  // converted here and one converted with them agree.
  transform_.reset(cmsCreateTransform(srgb.get(), TYPE_BGRA_8, profile.get(), TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                      cmsFLAGS_COPY_ALPHA));
}

void SrgbToRgbProfile::ConvertRow(uint32_t* argb, size_t count) const {
  // The same buffer is passed as input and output, so the row is converted in place.
  cmsDoTransform(transform_.get(), argb, argb, static_cast<cmsUInt32Number>(count));
}

ProfileSpace ProfileSpaceOf(Bytes profile) {
  // The ICC header stores the colour space as a big-endian four-byte signature at byte 16. It is
  // assembled here the same way, so it can be compared against lcms2's signature constants.
  constexpr size_t kColourSpaceField = 16;
  if (profile.size() < kProfileHeaderBytes) return ProfileSpace::None;
  const uint8_t* field = profile.data() + kColourSpaceField;
  const uint32_t signature = uint32_t{field[0]} << 24 | uint32_t{field[1]} << 16 | uint32_t{field[2]} << 8 | field[3];
  switch (signature) {
    case cmsSigRgbData: return ProfileSpace::Rgb;
    case cmsSigGrayData: return ProfileSpace::Grey;
    case cmsSigCmykData: return ProfileSpace::Cmyk;
    // Colour spaces that are known but not listed above map to Other; unknown signatures fall to
    // None.
    case cmsSigXYZData: case cmsSigLabData: case cmsSigLuvData: case cmsSigYCbCrData: case cmsSigYxyData:
    case cmsSigHsvData: case cmsSigHlsData: case cmsSigCmyData: case cmsSig2colorData: case cmsSig3colorData:
    case cmsSig4colorData: case cmsSig5colorData: case cmsSig6colorData: case cmsSig7colorData:
    case cmsSig8colorData: case cmsSig9colorData: case cmsSig10colorData: case cmsSig11colorData:
    case cmsSig12colorData: case cmsSig13colorData: case cmsSig14colorData: case cmsSig15colorData:
      return ProfileSpace::Other;
    default:
      return ProfileSpace::None;
  }
}

bool ProfileFitsSamples(Bytes profile, ProfileSpace samples) {
  const ProfileSpace named = ProfileSpaceOf(profile);
  // A header that names no known space passes, so such bytes are kept as stored.
  return named == ProfileSpace::None || named == samples;
}

bool ProfileFitsDecodedPixels(Bytes profile, UINT imageFlags) {
  // A CMYK-flagged frame never keeps a profile, whatever the profile names.
  if (imageFlags & ImageFlagsColorSpaceCMYK) return false;
  return ProfileFitsSamples(profile, imageFlags & ImageFlagsColorSpaceGRAY ? ProfileSpace::Grey : ProfileSpace::Rgb);
}

void ForgetProfileItemUnlikePixels(Frame& frame) {
  // Every ICC item that does not fit the frame's flags is removed, not only the first.
  std::erase_if(frame.properties, [&frame](const PropertyRecord& r) {
    return r.id == PropertyTagICCProfile && !ProfileFitsDecodedPixels(Bytes(r.value.data(), r.value.size()), frame.imageFlags);
  });
}

void AddProfileItem(Frame& frame, Bytes profile, DecodeBudget& budget) {
  if (profile.empty()) return;
  // A frame keeps at most one ICC item; an existing one wins over the embedded profile.
  const bool present = std::any_of(frame.properties.begin(), frame.properties.end(),
                                   [](const PropertyRecord& r) { return r.id == PropertyTagICCProfile; });
  // The budget is charged for the value bytes plus the record before the push. If the push fails,
  // the charge is not returned.
  if (present || !budget.TakeBytes(profile.size() + sizeof(PropertyRecord))) return;
  try {
    frame.properties.push_back({PropertyTagICCProfile, PropertyTagTypeUndefined, std::vector<uint8_t>(profile.begin(), profile.end())});
  } catch (const std::bad_alloc&) {
    // The item is metadata: the decode stands without it.
  }
}

}  // namespace vx::gdiplus::codecs
