// Metadata by model (EXIF, IPTC) as tag records, tags the host builds and attaches, resolution
// and ICC profiles.
#include <lcms2.h>

#include <map>

#include "vximgplug_support.h"
#include "support/required_tool.h"

using namespace vximgplug_test;

namespace {

constexpr int kModelMain = 1, kModelExif = 2, kModelIptc = 6;

// Walks one model's tags of a bitmap into a vector. The first call fills the first record and
// returns a search handle, or 0 when the model holds no tag; in that case the vector stays empty
// and no search is closed. The do-while stores the record already filled before asking for the
// next one, and the search is closed once FindNextMetadata answers 0.
std::vector<VximgplugTagRecord> TagsOf(int32_t model, uint32_t bitmap) {
  std::vector<VximgplugTagRecord> tags;
  VximgplugTagRecord tag{};
  const uint32_t search = Api().FindFirstMetadata(model, bitmap, &tag);
  if (!search) return tags;
  do tags.push_back(tag);
  while (Api().FindNextMetadata(search, &tag));
  Api().FindCloseMetadata(search);
  return tags;
}

// Linear scan that returns a pointer into the caller's vector, so the pointer is valid only while
// that vector lives. With duplicate ids the first record wins, and an absent id gives nullptr.
const VximgplugTagRecord* FindId(const std::vector<VximgplugTagRecord>& tags, uint16_t id) {
  for (const auto& t : tags)
    if (t.id == id) return &t;
  return nullptr;
}

// Builds a 24-bit bitmap from rows whose every byte is 128, with a pitch of exactly width times 3
// and no padding. A 4 x 4 image uses 12-byte rows and 48 bytes in all.
uint32_t Gradient24(int width, int height) {
  std::vector<uint8_t> rows(static_cast<size_t>(width) * 3 * height, 128);
  return Api().ConvertFromRawBits(rows.data(), width, height, width * 3, 24, 0, 0, 0, 1);
}

TEST(Metadata, ExifAndIptcOfAJpegByModel) {
  VX_REQUIRE_TOOL("convert");
  VX_REQUIRE_TOOL("exiftool");
  TempFolder folder;
  const std::string path = folder / "tagged.jpg";
  // convert creates the 8 x 8 file, then exiftool overwrites it in place with the EXIF and IPTC
  // fields the test reads back.
  ASSERT_TRUE(RunQuiet("convert -size 8x8 xc:gray -density 72 -units PixelsPerInch " + path));
  ASSERT_TRUE(RunQuiet("exiftool -overwrite_original -EXIF:XResolution=300 -EXIF:YResolution=150 "
                       "-EXIF:ResolutionUnit=inches -EXIF:Make=Vexiro -EXIF:ExposureTime=0.02 "
                       "-IPTC:Keywords=alpha -IPTC:City=Paris " + path));
  BitmapHandle bitmap(Api().LoadU(2, path.c_str(), 0));
  ASSERT_TRUE(bitmap);

  const auto main = TagsOf(kModelMain, bitmap.get());
  // The count reported for the model must equal the number of records the search walk produced.
  EXPECT_EQ(static_cast<size_t>(Api().GetMetadataCount(kModelMain, bitmap.get())), main.size());
  // Tag 0x010F must come back under the key "Make" and hold the text exiftool wrote.
  const VximgplugTagRecord* make = FindId(main, 0x010F);
  ASSERT_NE(make, nullptr);
  EXPECT_STREQ(static_cast<const char*>(make->value), "Vexiro");
  EXPECT_STREQ(make->key, "Make");
  // Resolution tags as the bridge reads them: rational, one value, eight bytes.
  const VximgplugTagRecord* xres = FindId(main, 282);
  ASSERT_NE(xres, nullptr);
  EXPECT_EQ(xres->type, 5);
  EXPECT_EQ(xres->count, 1u);
  ASSERT_EQ(xres->length, 8u);
  // The value bytes are copied into two 32-bit words rather than cast, so no alignment of the
  // returned pointer is assumed. The quotient is an integer division, so 300/1 and 3000/10 both
  // give 300.
  uint32_t rational[2];
  std::memcpy(rational, xres->value, 8);
  EXPECT_EQ(rational[0] / rational[1], 300u);

  // Only the rational type of ExposureTime is checked, so the exact fraction the writer chose for
  // 0.02 does not matter.
  const auto exif = TagsOf(kModelExif, bitmap.get());
  const VximgplugTagRecord* exposure = FindId(exif, 0x829A);
  ASSERT_NE(exposure, nullptr);
  EXPECT_EQ(exposure->type, 5);

  const auto iptc = TagsOf(kModelIptc, bitmap.get());
  ASSERT_EQ(Api().GetMetadataCount(kModelIptc, bitmap.get()), static_cast<int32_t>(iptc.size()));
  std::map<std::string, std::string> values;
  // Strings are built from the record's length rather than read up to a terminator. Only the first
  // five characters are compared, so trailing bytes do not fail the check. With a repeated key the
  // last record wins in the map.
  for (const auto& t : iptc) values[t.key] = std::string(static_cast<const char*>(t.value), t.length);
  EXPECT_EQ(values["Keywords"].substr(0, 5), "alpha");
  EXPECT_EQ(values["City"].substr(0, 5), "Paris");

  // An unknown model id answers a count of 0, and a bitmap handle of 0 gives no search.
  EXPECT_EQ(Api().GetMetadataCount(99, bitmap.get()), 0);
  VximgplugTagRecord unused{};
  EXPECT_EQ(Api().FindFirstMetadata(kModelExif, 0, &unused), 0u);
}

TEST(Metadata, TagsBuiltByTheHostAttachUnderUniqueKeys) {
  BitmapHandle bitmap(Gradient24(4, 4));
  // Two fresh tags must come back as distinct nonzero handles with distinct nonzero keys.
  const uint32_t first = Api().CreateTag();
  const uint32_t second = Api().CreateTag();
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(Api().GetTagKey(first), Api().GetTagKey(second));
  EXPECT_NE(Api().GetTagKey(first), 0u);

  const char text[] = "hello";
  EXPECT_EQ(Api().SetTagKey(first, "ImageDescription"), 1);
  EXPECT_EQ(Api().SetTagType(first, 2), 1);
  // Type 2 with count 6 covers "hello" plus its terminator. The length of 5 set next is one short,
  // so the first SetTagValue is refused until the length becomes 6.
  EXPECT_EQ(Api().SetTagCount(first, 6), 1);
  EXPECT_EQ(Api().SetTagLength(first, 5), 1);
  EXPECT_EQ(Api().SetTagValue(first, text), 0);  // length and count disagree
  EXPECT_EQ(Api().SetTagLength(first, 6), 1);
  EXPECT_EQ(Api().SetTagValue(first, text), 1);
  EXPECT_EQ(Api().SetTagID(first, 0x010E), 1);
  // Each tag is attached under the decimal text of its own key, which keeps the two attachments
  // under different keys.
  const std::string key1 = std::to_string(Api().GetTagKey(first));
  EXPECT_EQ(Api().SetMetadata(kModelExif, bitmap.get(), key1.c_str(), first), 1);
  Api().DeleteTag(first);
  // After DeleteTag the handle no longer resolves, so its key reads 0.
  EXPECT_EQ(Api().GetTagKey(first), 0u);

  const uint16_t shorts[2] = {7, 9};
  // Type 3 with count 2 and length 4 holds two 16-bit values, 7 and 9. The setters' answers are
  // not checked here; the readback below checks the result.
  Api().SetTagType(second, 3);
  Api().SetTagCount(second, 2);
  Api().SetTagLength(second, 4);
  Api().SetTagValue(second, shorts);
  Api().SetTagID(second, 0x1234);
  const std::string key2 = std::to_string(Api().GetTagKey(second));
  EXPECT_EQ(Api().SetMetadata(kModelExif, bitmap.get(), key2.c_str(), second), 1);
  Api().DeleteTag(second);

  const auto tags = TagsOf(kModelExif, bitmap.get());
  ASSERT_EQ(tags.size(), 2u);  // the bitmap keeps copies of both
  const VximgplugTagRecord* description = FindId(tags, 0x010E);
  ASSERT_NE(description, nullptr);
  EXPECT_STREQ(static_cast<const char*>(description->value), "hello");
  const VximgplugTagRecord* pair = FindId(tags, 0x1234);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->count, 2u);
  EXPECT_EQ(static_cast<const uint16_t*>(pair->value)[1], 9);

  // A handle never returned by CreateTag (424242) is refused by both SetMetadata and SetTagID. On
  // a real tag, an unknown type (99) is refused.
  EXPECT_EQ(Api().SetMetadata(kModelExif, bitmap.get(), "k", 424242), 0);
  EXPECT_EQ(Api().SetTagID(424242, 1), 0);
  const uint32_t third = Api().CreateTag();
  EXPECT_EQ(Api().SetTagType(third, 99), 0);
  Api().DeleteTag(third);
}

// A search outlives nothing: after its bitmap is unloaded it ends instead of walking freed tags.
TEST(Metadata, SearchOverAnUnloadedBitmapEnds) {
  // Three frame delays, a loop count and a disposal give the bitmap tags under model 9, so the
  // search below has something to walk.
  uint32_t bitmap = Gradient24(4, 4);
  for (int i = 0; i < 3; ++i) Api().WriteFrameDelay(bitmap, 10 * (i + 1));
  Api().WriteLoopCount(bitmap, 2);
  Api().WriteFrameDisposal(bitmap, 1);
  VximgplugTagRecord tag{};
  const uint32_t search = Api().FindFirstMetadata(9, bitmap, &tag);
  ASSERT_NE(search, 0u);
  // The bitmap is unloaded while its search is still open. FindCloseMetadata is still called
  // afterwards to release the search itself.
  Api().Unload(bitmap);
  EXPECT_EQ(Api().FindNextMetadata(search, &tag), 0);
  Api().FindCloseMetadata(search);
  BitmapHandle other(Gradient24(1, 1));
  // A disposal of 4 and a negative loop count are refused. A loop count of 65536 is accepted but
  // stored as 65535, and it is the only record in model 9 of this fresh bitmap.
  EXPECT_EQ(Api().WriteFrameDisposal(other.get(), 4), 0);
  EXPECT_EQ(Api().WriteLoopCount(other.get(), -1), 0);
  ASSERT_EQ(Api().WriteLoopCount(other.get(), 65536), 1);
  const auto animation = TagsOf(9, other.get());
  ASSERT_EQ(animation.size(), 1u);
  EXPECT_EQ(*static_cast<const uint32_t*>(animation[0].value), 65535u);
}

// Files the helper once refused, which the plug-in reads with their tags: a small Canon note whose
// tag 2 is text, on which FreeImage's maker-note reader reads past its buffer (the helper keeps
// the EXIF segment from FreeImage and reads the tags itself), and a 16-bit grey TIFF that names
// its camera's maker, which FreeImage's raw reader claims as its own.
TEST(Metadata, FilesFreeImageMisreadsLoadWithTheirTags) {
  const std::string camera = std::string(VEXIRO_TEST_DATA_DIR) + "/camera/";
  // Each case gives the file, the format passed to LoadU, the model to search, and the tag id
  // whose value length must match. The file name is streamed into every failure message.
  struct Case {
    const char* file;
    int format;
    int model;
    uint16_t id;
    uint32_t length;  // of the tag's value
  };
  constexpr uint16_t kMakerNote = 0x927C, kDateTimeOriginal = 0x9003;
  for (const Case& c : {Case{"canon-note-ascii-tag2.jpg", 2, kModelExif, kMakerNote, 58},
                        Case{"ifd13-grey16.tif", 18, kModelExif, kDateTimeOriginal, 20}}) {
    BitmapHandle bitmap(Api().LoadU(c.format, (camera + c.file).c_str(), 0));
    ASSERT_TRUE(bitmap) << c.file;
    const std::vector<VximgplugTagRecord> tags = TagsOf(c.model, bitmap.get());
    const VximgplugTagRecord* tag = FindId(tags, c.id);
    ASSERT_NE(tag, nullptr) << c.file;
    EXPECT_EQ(tag->length, c.length) << c.file;
  }
}

TEST(Metadata, DotsPerMetreSurviveASave) {
  TempFolder folder;
  BitmapHandle bitmap(Gradient24(5, 5));
  // 11811 is 300 / 0.0254 rounded, and 5906 is 150 / 0.0254 (5905.5) rounded up.
  Api().SetDotsPerMeterX(bitmap.get(), 11811);  // 300 dpi
  Api().SetDotsPerMeterY(bitmap.get(), 5906);   // 150 dpi
  EXPECT_EQ(Api().GetDotsPerMeterX(bitmap.get()), 11811u);
  const std::string path = folder / "dpi.tif";
  ASSERT_EQ(Api().SaveU(18, bitmap.get(), path.c_str(), 0), 1);
  BitmapHandle back(Api().LoadU(18, path.c_str(), 0));
  // A tolerance of one unit is allowed on the values read back from the saved file.
  EXPECT_NEAR(Api().GetDotsPerMeterX(back.get()), 11811, 1);
  EXPECT_NEAR(Api().GetDotsPerMeterY(back.get()), 5906, 1);
}

TEST(IccProfile, AttachReadSaveAndDrop) {
  TempFolder folder;
  const std::string profilePath = folder / "srgb.icc";
  // Little CMS builds an sRGB profile in memory, writes it to a file and closes it. The file's
  // bytes are the reference for every size and content check below.
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  ASSERT_TRUE(cmsSaveProfileToFile(srgb, profilePath.c_str()));
  cmsCloseProfile(srgb);
  const std::vector<uint8_t> profileBytes = ReadBytes(profilePath);

  BitmapHandle bitmap(Gradient24(6, 6));
  // Passing nullptr asks only for the size, and 0 means no profile is attached.
  EXPECT_EQ(Api().GetICCProfile(bitmap.get(), nullptr), 0u);
  // Attaching from a file answers the number of profile bytes taken, which must equal the file's
  // size.
  EXPECT_EQ(Api().CreateICCProfileFromFile(bitmap.get(), profilePath.c_str()), profileBytes.size());
  VximgplugIccProfile profile{};
  ASSERT_EQ(Api().GetICCProfile(bitmap.get(), &profile), profileBytes.size());
  EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(profile.data),
                                 static_cast<const uint8_t*>(profile.data) + profile.size),
            profileBytes);

  const std::string tiff = folder / "with.tif";
  ASSERT_EQ(Api().SaveU(18, bitmap.get(), tiff.c_str(), 0x4000 | 1), 1);
  BitmapHandle back(Api().LoadU(18, tiff.c_str(), 1));
  // After the save and reload the profile is still attached at the same size. DestroyICCProfile
  // then detaches it, so the size reads 0.
  EXPECT_EQ(Api().GetICCProfile(back.get(), nullptr), profileBytes.size());
  Api().DestroyICCProfile(back.get());
  EXPECT_EQ(Api().GetICCProfile(back.get(), nullptr), 0u);

  // A file that is not a profile is refused and changes nothing.
  const std::string junk = folder / "junk.icc";
  WriteBytes(junk, std::vector<uint8_t>(200, 7));
  // Both the junk file and the missing file answer 0 and leave the reloaded bitmap without a
  // profile.
  EXPECT_EQ(Api().CreateICCProfileFromFile(back.get(), junk.c_str()), 0u);
  EXPECT_EQ(Api().CreateICCProfileFromFile(back.get(), (folder / "missing.icc").c_str()), 0u);
  EXPECT_EQ(Api().GetICCProfile(back.get(), nullptr), 0u);
}

}  // namespace
