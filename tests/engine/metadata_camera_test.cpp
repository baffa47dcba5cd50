// Camera files through every JPEG and TIFF saver on both load routes: maker notes, the EXIF
// thumbnail, the Interop directory, Photoshop's resources, a GPS directory of GPSVersionID alone,
// the Windows XP tags and empty texts read the same afterwards, in the same directory, as
// exiftool reads them in the source; so do the camera layouts that only the block as the camera
// wrote it keeps, maker notes a TIFF save moves (their previews byte for byte) or that carry a
// maker's header before their directory, directories behind pointers of every type (SLONG, IFD),
// a private directory, FLIR's APP1 segment, and GPSVersionID through every resampling member.
// Both routes keep the same copy of a tag stored twice and the first readable of two EXIF
// segments, and read the same directories; resolutions are written as stored. Pillow's grey and
// palette TIFFs, which leave SamplesPerPixel out, load as 8 bits on both routes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/saving_test_support.h"
#include "support/required_tool.h"

namespace vx::engine {
namespace {

using saving_test::ReadFile;
using saving_test::ScratchFolder;
using saving_test::Shell;
using vexiro::BasicArray;

constexpr int32_t k8bppIndexed = 0x30803;
constexpr int32_t kMakerNoteOriginItem = 0x5F7C;
constexpr int32_t kThumbnailDataItem = 0x501B;
constexpr int32_t kInteropIndexItem = 0x5F01;
constexpr int32_t kArtist = 0x013B, kAscii = 2;
const std::string kCameraData = std::string(VEXIRO_TEST_DATA_DIR) + "/camera/";

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Every tag of one file of exiftool's listing, keyed "family0:family1:name" (a repeated key gets
// "#2", "#3" …).
std::map<std::string, std::string> ParseListing(const std::string& listing) {
  std::map<std::string, std::string> tags;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    const size_t close = line.find(']'), colon = line.find(" : ");
    if (line.empty() || line[0] != '[' || close == std::string::npos || colon == std::string::npos) continue;
    std::string name = line.substr(close + 1, colon - close - 1);
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    const std::string key = line.substr(1, close - 1) + ":" + name;
    std::string unique = key;
    for (int n = 2; tags.count(unique); ++n) unique = key + "#" + std::to_string(n);
    tags[unique] = line.substr(colon + 3);
  }
  return tags;
}

constexpr const char* kListing = "exiftool -G0:1 -a -u -n -s ";

std::map<std::string, std::string> ExiftoolTags(const std::string& path) {
  return ParseListing(Shell(kListing + Quoted(path) + " 2>/dev/null"));
}

// The tags of several files, with exiftool's -validate warnings among them, in one run (-validate
// alone asks for those only). `fixBase` has exiftool move a maker note's base to where its values
// are ("fix by N").
std::vector<std::map<std::string, std::string>> ValidatedTags(const std::vector<std::string>& paths, bool fixBase = false) {
  std::string command = std::string(kListing) + "-validate -all" + (fixBase ? " -F" : "");
  for (const std::string& path : paths) command += " " + Quoted(path);
  const std::string listing = Shell(command + " 2>/dev/null");
  if (paths.size() == 1) return {ParseListing(listing)};  // exiftool heads a file's tags only among several
  std::vector<std::map<std::string, std::string>> files;
  for (size_t at = listing.find("======== "); at != std::string::npos;) {
    const size_t next = listing.find("======== ", at + 1);
    files.push_back(ParseListing(listing.substr(at, next == std::string::npos ? std::string::npos : next - at)));
    at = next;
  }
  return files;
}

std::string ThumbnailDigest(const std::string& path) {
  return Shell("exiftool -b -ThumbnailImage " + Quoted(path) + " 2>/dev/null | md5sum | cut -c1-32");
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Tags a saver writes for itself: the file's own description, the place of the thumbnail (and of
// a maker note's preview, when the note moved: the layouts test compares the preview's bytes) and
// the resolution (a file without one is saved at 96 dpi).
bool WrittenBySaver(const std::string& key) {
  static const char* kOwn[] = {"File:", "System:", "ExifTool:", "Composite:", "JFIF:", "EXIF:IFD1:ThumbnailOffset",
                               "EXIF:IFD0:XResolution", "EXIF:IFD0:YResolution", "EXIF:IFD0:ResolutionUnit"};
  for (const char* own : kOwn)
    if (StartsWith(key, own)) return true;
  return StartsWith(key, "MakerNotes:") && EndsWith(key, ":PreviewImageStart");
}

// The source's ImageDescription and Copyright entries with a count of 0 (exiftool writes an empty
// text with its terminating zero; some cameras write none at all).
void EmptyTextsToCountZero(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFile(path);
  const std::string signature("Exif\0\0", 6);
  const auto found = std::search(bytes.begin(), bytes.end(), signature.begin(), signature.end());
  ASSERT_NE(found, bytes.end());
  const size_t tiff = static_cast<size_t>(found - bytes.begin()) + signature.size();
  const bool big = bytes[tiff] == 'M';
  const auto get = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint32_t{bytes[at + (big ? n - 1 - i : i)]} << (8 * i);
    return v;
  };
  const size_t ifd = tiff + get(tiff + 4, 4);
  for (uint32_t i = 0; i < get(ifd, 2); ++i) {
    const size_t entry = ifd + 2 + 12 * i;
    if (get(entry, 2) == 0x010E || get(entry, 2) == 0x8298) std::fill_n(bytes.begin() + entry + 4, 4, 0);
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

struct CameraCase {
  const char* name;
  std::string source;    // a file of tests/data/camera, or "" for one drawn here
  const char* exiftool;  // the tags exiftool writes into a drawn one
  bool countZeroTexts = false;
  bool forgetWhereTheMakerNoteStood = false;  // as for a note a host set: its place is found from its pointers
};

std::vector<CameraCase> CameraCases() {
  return {
      {"canon-ixus-400", kCameraData + "canon-ixus-400.jpg", ""},
      {"panasonic-dmc-fz30", kCameraData + "panasonic-dmc-fz30.jpg", ""},
      {"canon-40d", kCameraData + "canon-40d.jpg", ""},
      {"canon-ixus-400 without its note's place", kCameraData + "canon-ixus-400.jpg", "", false, true},
      {"xp", "", "-XPTitle=Harbour -XPComment='a comment' -XPAuthor='Jean Dupont' -XPKeywords='sea;boats' "
                 "-XPSubject=ships -Artist=someone"},
      {"empty texts", "", "'-Copyright^=' '-ImageDescription^=' -Artist=x"},
      {"empty texts of count 0", "", "'-Copyright^=' '-ImageDescription^=' -Artist=x", true},
      {"gps version only", "", "-GPSVersionID=2.2.0.0 -Make=Cam"},
      // An IPTC record among other Photoshop resources (its digest).
      {"photoshop resources", "", "-IPTC:Keywords=alpha -IPTC:City=Paris -IPTCDigest=new"},
  };
}

std::string SourceOf(const ScratchFolder& folder, const CameraCase& c) {
  if (!c.source.empty()) return c.source;
  const std::string path = folder.File(std::string(c.name) + ".jpg");
  EXPECT_EQ(std::system(("convert -size 32x24 xc:orange " + Quoted(path)).c_str()), 0);
  EXPECT_EQ(std::system(("exiftool -q -overwrite_original " + std::string(c.exiftool) + " " + Quoted(path)).c_str()), 0);
  if (c.countZeroTexts) EmptyTextsToCountZero(path);
  return path;
}

struct Saver {
  const char* name;
  const char* extension;
  VexiroStatus (*save)(vexiro::cImaging& engine, const std::string& path);
  bool keepsThumbnail;
  bool removesTimeZoneOffset;  // the platform's savers take item 0x882A off the picture before they write
};

const Saver kSavers[] = {
    {"SaveAsJPEG", ".jpg", [](vexiro::cImaging& e, const std::string& p) { return e.SaveAsJPEG(p, 90); }, true, true},
    {"SaveAsTIFF", ".tif", [](vexiro::cImaging& e, const std::string& p) { return e.SaveAsTIFF(p); }, false, true},
    {"SaveAsTIFFjpg", ".tif", [](vexiro::cImaging& e, const std::string& p) { return e.SaveAsTIFFjpg(p); }, false, false},
};

class CameraMetadata : public test_support::EngineTest {
 protected:
  // Every item of the file's picture as (ID, type, value as text), in ID order.
  std::vector<std::tuple<int32_t, int32_t, std::string>> ItemsOf(const std::string& path, bool throughPlugin) {
    engine_->DisableVximgplugCodecs(!throughPlugin);
    const int32_t id = engine_->CreateImageFromFile(path);
    EXPECT_NE(id, 0) << path;
    std::vector<std::tuple<int32_t, int32_t, std::string>> items;
    for (int32_t i = 1; i <= engine_->ExifTagCount(); ++i)
      items.emplace_back(engine_->ExifTagGetID(i), engine_->ExifTagGetType(i), engine_->ExifTagGetValueString(i));
    engine_->CloseImage(id);
    std::sort(items.begin(), items.end());
    return items;
  }

  // True when the loaded picture held the item.
  bool DeleteItem(int32_t item) {
    for (int32_t i = engine_->ExifTagCount(); i >= 1; --i) {
      if (engine_->ExifTagGetID(i) == item) return engine_->ExifTagDelete(i) == vexiro::OK;
    }
    return false;
  }
};

TEST_F(CameraMetadata, EverySaverKeepsWhatTheCameraWrote) {
  VX_REQUIRE_TOOL("convert");
  VX_REQUIRE_TOOL("exiftool");
  ScratchFolder folder;
  for (const CameraCase& c : CameraCases()) {
    const std::string source = SourceOf(folder, c);
    const auto before = ExiftoolTags(source);
    ASSERT_FALSE(before.empty()) << c.name;
    const std::string thumbnail = ThumbnailDigest(source);
    for (bool throughPlugin : {true, false}) {
      for (const Saver& saver : kSavers) {
        const std::string label = std::string(c.name) + (throughPlugin ? ", plug-in, " : ", platform, ") + saver.name;
        const std::string saved = folder.File("saved" + std::string(saver.extension));
        engine_->DisableVximgplugCodecs(!throughPlugin);
        const int32_t id = engine_->CreateImageFromFile(source);
        ASSERT_NE(id, 0) << label;
        if (c.forgetWhereTheMakerNoteStood) {
          ASSERT_TRUE(DeleteItem(kMakerNoteOriginItem)) << label;
        }
        ASSERT_EQ(saver.save(*engine_, saved), vexiro::OK) << label;
        engine_->CloseImage(id);

        const auto after = ExiftoolTags(saved);
        for (const auto& [key, value] : before) {
          if (WrittenBySaver(key)) continue;
          if (StartsWith(key, "EXIF:IFD1:") && !saver.keepsThumbnail) {
            EXPECT_EQ(after.count(key), 0u) << label << ": " << key << " (a second directory is a second page)";
            continue;
          }
          const auto found = after.find(key);
          EXPECT_TRUE(found != after.end() && found->second == value)
              << label << ": " << key << " was '" << value << "', is '"
              << (found == after.end() ? std::string("(missing)") : found->second) << "'";
        }
        if (saver.keepsThumbnail) {
          EXPECT_EQ(ThumbnailDigest(saved), thumbnail) << label;
        }
      }
    }
  }
}

// The thumbnail, the Interop directory and where the maker note stood come through either route,
// from the camera's JPEG and from a TIFF file written from it.
TEST_F(CameraMetadata, BothRoutesGiveTheSameItems) {
  ScratchFolder folder;
  struct Case {
    const char* name;
    bool makerNote;
  };
  for (const auto& [name, makerNote] : {Case{"canon-ixus-400", true}, Case{"panasonic-dmc-fz30", true},
                                        Case{"canon-40d", false}}) {
    const std::string jpeg = kCameraData + name + ".jpg", tiff = folder.File(std::string(name) + ".tif");
    const auto fromJpeg = ItemsOf(jpeg, true);
    EXPECT_EQ(ItemsOf(jpeg, false), fromJpeg) << name;
    const int32_t id = engine_->CreateImageFromFile(jpeg);
    ASSERT_EQ(engine_->SaveAsTIFF(tiff), vexiro::OK) << name;
    engine_->CloseImage(id);
    EXPECT_EQ(ItemsOf(tiff, false), ItemsOf(tiff, true)) << name;
    const auto has = [&](int32_t item) {
      return std::any_of(fromJpeg.begin(), fromJpeg.end(), [item](const auto& t) { return std::get<0>(t) == item; });
    };
    EXPECT_EQ(has(kMakerNoteOriginItem), makerNote) << name;
    EXPECT_TRUE(has(kThumbnailDataItem) && has(kInteropIndexItem)) << name;
  }
}

// A tag a file holds in two directories, ProcessingSoftware (a number GPS directories use too),
// TimeZoneOffset, a GPS directory behind an SLONG pointer, two EXIF segments: both routes give the
// same items, from the JPEG and from a TIFF file written from it, with the copy the README names
// (the first segment's, its kept block included).
TEST_F(CameraMetadata, BothRoutesPickTheSameCopies) {
  ScratchFolder folder;
  constexpr int32_t kUserComment = 0x9286, kProcessingSoftware = 0x000B, kTimeZoneOffset = 0x882A;
  constexpr int32_t kGpsLatitudeRef = 0x0001, kExifBlockItem = 0x5F7D;
  struct Case {
    const char* file;
    int32_t item;
    const char* text;  // ExifTagGetValueString of the item
  };
  const Case cases[] = {
      {"user-comment-twice.jpg", kUserComment, "the EXIF directory's"},
      {"time-zone-and-processing-software.jpg", kProcessingSoftware, "ACD Systems Digital Imaging"},
      {"time-zone-and-processing-software.jpg", kTimeZoneOffset, " 2,  1"},
      {"gps-slong-pointer.jpg", kGpsLatitudeRef, "N"},
      {"two-exif.jpg", kArtist, "first"},
  };
  const auto textOf = [](const std::vector<std::tuple<int32_t, int32_t, std::string>>& items, int32_t item) {
    for (const auto& [id, type, text] : items)
      if (id == item) return text;
    return std::string("(none)");
  };
  for (const Case& c : cases) {
    const std::string jpeg = kCameraData + c.file, tiff = folder.File("copies.tif");
    const auto fromJpeg = ItemsOf(jpeg, true);
    EXPECT_EQ(ItemsOf(jpeg, false), fromJpeg) << c.file;
    EXPECT_EQ(textOf(fromJpeg, c.item), c.text) << c.file;
    engine_->DisableVximgplugCodecs(false);
    const int32_t id = engine_->CreateImageFromFile(jpeg);
    ASSERT_EQ(engine_->SaveAsTIFFjpg(tiff), vexiro::OK) << c.file;
    engine_->CloseImage(id);
    const auto fromTiff = ItemsOf(tiff, true);
    EXPECT_EQ(ItemsOf(tiff, false), fromTiff) << c.file;
    EXPECT_EQ(textOf(fromTiff, c.item), c.text) << c.file << " through a TIFF file";
  }
  // The block kept for a JPEG save is the first segment as well.
  for (bool throughPlugin : {true, false}) {
    engine_->DisableVximgplugCodecs(!throughPlugin);
    const int32_t id = engine_->CreateImageFromFile(kCameraData + "two-exif.jpg");
    ASSERT_NE(id, 0);
    BasicArray<uint8_t> block;
    for (int32_t i = 1; i <= engine_->ExifTagCount(); ++i)
      if (engine_->ExifTagGetID(i) == kExifBlockItem) engine_->ExifTagGetValueBytes(i, block);
    const std::string bytes(block.Data().begin(), block.Data().end());
    EXPECT_NE(bytes.find("first"), std::string::npos) << (throughPlugin ? "plug-in" : "platform");
    EXPECT_EQ(bytes.find("second"), std::string::npos) << (throughPlugin ? "plug-in" : "platform");
    engine_->CloseImage(id);
  }
}

// Directories behind pointers typed IFD, in JPEG and TIFF files of 8 and 16 bits; the first of two
// EXIF segments that can be read; a Canon note FreeImage misreads; FLIR's APP1 segment: both
// routes give the same items, the directories' tags among them.
TEST_F(CameraMetadata, BothRoutesReadTheSameDirectories) {
  constexpr int32_t kExposureTime = 0x829A, kDateTimeOriginal = 0x9003, kGpsLatitudeRef = 0x0001;
  constexpr int32_t kMakerNote = 0x927C, kAppSegments = 0x5F7E;
  struct Case {
    const char* file;
    int32_t item;
    const char* text;  // ExifTagGetValueString of the item; "" for any
  };
  const Case cases[] = {
      {"ptr-exif-ifd.jpg", kExposureTime, " .004"},
      {"ptr-exif-ifd.jpg", kInteropIndexItem, "R98"},
      {"exif-pointers-typed-ifd.tif", kDateTimeOriginal, "2020:01:02 03:04:05"},
      {"exif-pointers-typed-ifd.tif", kGpsLatitudeRef, "N"},
      {"ifd13-grey16.tif", kDateTimeOriginal, "2020:01:02 03:04:05"},
      {"two-exif-bad-first.jpg", kArtist, "second"},
      {"canon-note-ascii-tag2.jpg", kMakerNote, ""},
      {"flir-thermal.jpg", kAppSegments, ""},
  };
  for (const Case& c : cases) {
    const std::string path = kCameraData + c.file;
    const auto fromPlugin = ItemsOf(path, true);
    EXPECT_EQ(ItemsOf(path, false), fromPlugin) << c.file;
    const auto found = std::find_if(fromPlugin.begin(), fromPlugin.end(), [&c](const auto& t) { return std::get<0>(t) == c.item; });
    ASSERT_NE(found, fromPlugin.end()) << c.file << ": item " << c.item;
    if (*c.text) EXPECT_EQ(std::get<2>(*found), c.text) << c.file;
  }
}

// A resolution is written as the file stored it, not as the float or the whole dots per metre a
// writer keeps it in: 72.009 stays 72.009, 300.5 stays 300.5.
TEST_F(CameraMetadata, ResolutionsAreWrittenAsStored) {
  VX_REQUIRE_TOOL("convert");
  VX_REQUIRE_TOOL("exiftool");
  ScratchFolder folder;
  struct Source {
    const char* name;
    const char* x;
    const char* y;
  };
  for (const Source& source : {Source{"odd.tif", "72.009", "72.009"}, Source{"odd.jpg", "72.009", "72.009"},
                               Source{"halves.jpg", "300.5", "299.6"}}) {
    const std::string path = folder.File(source.name);
    ASSERT_EQ(std::system(("convert -size 16x12 gradient:teal-white -depth 8 " + Quoted(path)).c_str()), 0);
    ASSERT_EQ(std::system(("exiftool -q -overwrite_original -XResolution=" + std::string(source.x) + " -YResolution=" +
                           source.y + " -ResolutionUnit=inches " + Quoted(path))
                              .c_str()),
              0);
    for (bool throughPlugin : {true, false}) {
      for (const Saver& saver : kSavers) {
        const std::string label = std::string(source.name) + (throughPlugin ? ", plug-in, " : ", platform, ") + saver.name;
        const std::string saved = folder.File(std::string("saved") + saver.extension);
        engine_->DisableVximgplugCodecs(!throughPlugin);
        const int32_t id = engine_->CreateImageFromFile(path);
        ASSERT_NE(id, 0) << label;
        ASSERT_EQ(saver.save(*engine_, saved), vexiro::OK) << label;
        engine_->CloseImage(id);
        EXPECT_EQ(Shell("exiftool -s3 -n -EXIF:XResolution -EXIF:YResolution " + Quoted(saved)),
                  std::string(source.x) + "\n" + source.y + "\n")
            << label;
      }
    }
  }
}

// exiftool's warnings among a file's tags, but those about tags a saver writes for itself or
// that the format asks for (a TIFF's own required tags, the pixel layout's tags, a JPEG's
// thumbnail tags, the IPTC record as TIFF files hold it among Photoshop's resources).
std::vector<std::string> WarningsOf(const std::map<std::string, std::string>& tags) {
  static const char* kFormatOwn[] = {"Missing required", "not allowed in", "IFD0 tag 0x01", "IPTC at TIFF-IFD0",
                                     "for IFD0 0x83bb IPTC-NAA"};
  std::vector<std::string> warnings;
  for (const auto& tag : tags) {
    const std::string& text = tag.second;
    if (!StartsWith(tag.first, "ExifTool:Warning")) continue;
    const bool own = std::any_of(std::begin(kFormatOwn), std::end(kFormatOwn),
                                 [&](const char* s) { return text.find(s) != std::string::npos; });
    if (!own) warnings.push_back(text.substr(StartsWith(text, "[minor] ") ? 8 : 0));
  }
  return warnings;
}

// Camera layouts that only the block as the camera wrote it keeps, and notes that a TIFF save (or
// a JPEG save of changed items) moves: each saver keeps every tag exiftool reads in the source,
// but those the README's savers table says it leaves out, keeps the bytes of a maker note's
// preview, and adds no warning. A save of changed items rebuilds the block by the rules.
struct LayoutCase {
  const char* file;
  bool rebuilt;                      // a host changed an item: the block is laid out anew
  std::vector<std::string> leftOut;  // tag keys (prefixes) the saver may leave out, by the README
  std::vector<std::string> tiffLeftOut = {};  // and those only the TIFF savers may
  // Another writer moved the note without its pointers and left no footer: exiftool reads the
  // source right only when asked to fix the note's base, and so reads every moved copy.
  bool notesBaseNeedsFix = false;
  // Tags no copy whose directories were laid out anew may hold: a pointer that would point into
  // other bytes once its directory moved.
  std::vector<std::string> gone = {};
  // A saver that takes no such pixels (a TIFF-JPEG page of 16-bit grey): it answers
  // UnsupportedPixelFormat and writes nothing.
  const char* refusedBy = nullptr;
};

// The tags of a TIFF source that describe its pixels, which each writer writes for its own.
const std::vector<std::string> kTiffLayout = {
    "EXIF:IFD0:ImageWidth", "EXIF:IFD0:ImageHeight", "EXIF:IFD0:BitsPerSample", "EXIF:IFD0:Compression",
    "EXIF:IFD0:PhotometricInterpretation", "EXIF:IFD0:StripOffsets", "EXIF:IFD0:SamplesPerPixel",
    "EXIF:IFD0:RowsPerStrip", "EXIF:IFD0:StripByteCounts", "EXIF:IFD0:PlanarConfiguration", "EXIF:IFD0:FillOrder"};

std::vector<LayoutCase> LayoutCases() {
  const std::string kodakSelf = "MakerNotes:KodakIFD:Kodak_IFD_0x8290";
  const std::vector<std::string> staleIptc = {"IPTC:IPTC2:"};
  // A file holds one item a number: the stray copy in IFD0 goes, the EXIF directory's stays.
  const std::vector<std::string> strayCopy = {"EXIF:IFD0:UserComment"};
  return {
      {"nikon-preview-past-count.jpg", false, {}},
      {"nikon-preview-past-count.jpg", true, {}},
      {"kodak-private-ifd.jpg", false, {}},
      {"kodak-private-ifd.jpg", true, {}},
      {"rgb-thumbnail.jpg", false, {}},
      {"rgb-thumbnail.jpg", true, {"EXIF:IFD1:"}},
      {"exif-only-tags.jpg", false, {}},
      {"exif-only-tags.jpg", true, {}},
      {"two-iptc-records.jpg", false, {}},
      {"two-iptc-records.jpg", true, staleIptc},
      {"ps-split.jpg", false, {}},
      {"mn-before-ifd0.jpg", false, {}},
      {"mn-before-ifd0.jpg", true, {}},
      {"mn-olympus-old-sub.jpg", false, {}},
      {"mn-olympus-old-sub.jpg", true, {}},
      {"canon-footer.jpg", false, {}},
      {"canon-footer.jpg", true, {}},
      // The extended XMP packet and the APPn segments are a JPEG's own.
      {"other-app-segments.jpg", false, {}, {"XMP:XMP-dc:", "APP12:Ducky:", "Ducky:"}},
      // Notes whose pointers count from the TIFF header, moved by every TIFF save.
      {"olympus-e10.jpg", false, {}},
      {"olympus-e10.jpg", true, {}},
      {"sigma-dp1.jpg", false, {}},
      {"minolta-dimage7.jpg", false, {}},
      {"minolta-dimage7.jpg", true, {}},
      // Notes with data past their count: a preview directory, a preview image.
      {"minolta-7hi.jpg", false, {}},
      {"nikon-e995.jpg", false, {}},
      {"nikon-e995.jpg", true, {}},
      {"casio-exz3.jpg", false, {}},
      {"casio-exz3.jpg", true, {}},
      // Canon notes another writer moved: with the footer of their old place, with pointers moved
      // but the footer not, without a footer.
      {"canon-moved-by-another-writer.jpg", false, {}},
      {"canon-moved-by-another-writer.jpg", true, {}},
      {"canon-stale-footer.jpg", false, {}},
      {"canon-moved-without-footer.jpg", false, {}, {}, true},
      {"canon-moved-without-footer.jpg", true, {}, {}, true},
      {"gps-slong-pointer.jpg", false, {}},
      {"gps-slong-pointer.jpg", true, {}},
      {"time-zone-and-processing-software.jpg", false, {}},
      {"user-comment-twice.jpg", false, strayCopy},
      {"user-comment-twice.jpg", true, strayCopy},
      // Notes with a maker's header before their directory, read where the header puts it:
      // Nikon's own TIFF header, Sigma's version, Pentax's byte order (42 entries make "MM\0*").
      {"nikon-type3.jpg", false, {}},
      {"nikon-type3.jpg", true, {}},
      {"sigma-calibrated.jpg", false, {}},
      {"sigma-calibrated.jpg", true, {}},
      {"pentax-aoc.jpg", false, {}},
      {"pentax-aoc.jpg", true, {}},
      {"pentax-aoc-42-entries.jpg", false, {}},
      {"pentax-aoc-42-entries.jpg", true, {}},
      // Directories a note leads to by entries typed IFD: past the note's count behind another
      // directory, and a preview directory.
      {"nikon-scan-past-count.jpg", false, {}},
      {"nikon-scan-past-count.jpg", true, {}},
      {"nikon-ifd-typed-preview.jpg", false, {}},
      {"nikon-ifd-typed-preview.jpg", true, {}},
      // EXIF, GPS and Interop pointers typed IFD, in a JPEG and in 8- and 16-bit TIFFs.
      {"ptr-exif-ifd.jpg", false, {}},
      {"ptr-exif-ifd.jpg", true, {}},
      {"exif-pointers-typed-ifd.tif", false, kTiffLayout},
      {"exif-pointers-typed-ifd.tif", true, kTiffLayout},
      {"ifd13-grey16.tif", false, kTiffLayout, {}, false, {}, "SaveAsTIFFjpg"},
      {"ifd13-grey16.tif", true, kTiffLayout, {}, false, {}, "SaveAsTIFFjpg"},
      // A camcorder's thumbnail, its stream beginning FFD8 FFC4.
      {"camcorder-thumbnail.jpg", false, {}},
      {"camcorder-thumbnail.jpg", true, {}},
      // A Kodak directory whose entry points at the directory itself: the pointer goes when the
      // directory is written anew.
      {"kodak-self.jpg", false, {kodakSelf}, {}, false, {kodakSelf}},
      {"kodak-self.jpg", true, {kodakSelf}, {}, false, {kodakSelf}},
      // Two EXIF segments, the first unreadable: the second is the picture's.
      {"two-exif-bad-first.jpg", false, {}},
      {"two-exif-bad-first.jpg", true, {}},
      // FLIR's thermal data in an APP1 segment of its own, which TIFF files have no place for.
      {"flir-thermal.jpg", false, {}, {"APP1:FLIR:"}},
      {"flir-thermal.jpg", true, {}, {"APP1:FLIR:"}},
  };
}

bool LeftOut(const std::string& key, const std::vector<std::string>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return StartsWith(key, p); });
}

// A warning about a directory left out ("Bad PreviewIFD directory"), by the directory's name in
// the keys' prefixes ("MakerNotes:PreviewIFD:").
bool AboutLeftOut(const std::string& warning, const std::vector<std::string>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) {
    const size_t colon = p.find(':');
    const std::string directory = p.substr(colon + 1, p.find(':', colon + 1) - colon - 1);
    return warning.find(" " + directory + " ") != std::string::npos;
  });
}

// The preview image a maker note holds or points at in each file, as exiftool extracts it; empty
// for a file without.
std::vector<std::vector<uint8_t>> Previews(const ScratchFolder& folder, const std::vector<std::string>& paths) {
  const std::string into = folder.File("previews");
  std::string command = "mkdir -p " + Quoted(into) + " && exiftool -q -b -MakerNotes:PreviewImage -w " + Quoted(into + "/%f_%e.bin");
  for (const std::string& path : paths) command += " " + Quoted(path);
  Shell(command + " 2>/dev/null");
  std::vector<std::vector<uint8_t>> previews;
  for (const std::string& path : paths) {
    const std::string name = path.substr(path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    const std::string written = into + "/" + name.substr(0, dot) + "_" + name.substr(dot + 1) + ".bin";
    previews.push_back(std::ifstream(written).good() ? ReadFile(written) : std::vector<uint8_t>{});
    std::remove(written.c_str());
  }
  return previews;
}

TEST_F(CameraMetadata, CameraLayoutsSurviveEverySaver) {
  VX_REQUIRE_TOOL("exiftool");
  ScratchFolder folder;
  // The TIFF savers keep no thumbnail, no IPTC-NAA copy beside the record.
  const std::vector<std::string> tiffLeavesOut = {"EXIF:IFD1:", "IPTC:IPTC2:"};
  for (const LayoutCase& c : LayoutCases()) {
    const std::string source = kCameraData + c.file;
    std::vector<std::string> paths = {source}, labels = {""};
    std::vector<const Saver*> savers = {nullptr};
    for (bool throughPlugin : {true, false}) {
      for (const Saver& saver : kSavers) {
        const std::string route = throughPlugin ? "plug-in" : "platform";
        const bool refused = c.refusedBy && std::string(c.refusedBy) == saver.name;
        labels.push_back(std::string(c.file) + (c.rebuilt ? " rebuilt, " : ", ") + route + ", " + saver.name);
        paths.push_back(folder.File(route + "-" + saver.name + saver.extension));
        savers.push_back(&saver);
        engine_->DisableVximgplugCodecs(!throughPlugin);
        const int32_t id = engine_->CreateImageFromFile(source);
        ASSERT_NE(id, 0) << labels.back();
        if (c.rebuilt) {
          ASSERT_EQ(engine_->ExifTagSetValueString(kArtist, kAscii, "a host's change"), vexiro::OK) << labels.back();
        }
        ASSERT_EQ(saver.save(*engine_, paths.back()), refused ? vexiro::UnsupportedPixelFormat : vexiro::OK)
            << labels.back();
        engine_->CloseImage(id);
        if (refused) labels.pop_back(), paths.pop_back(), savers.pop_back();
      }
    }
    const auto read = ValidatedTags(paths);
    ASSERT_EQ(read.size(), paths.size()) << c.file;
    const auto fixed = c.notesBaseNeedsFix ? ValidatedTags({source}, true) : read;
    const auto previews = Previews(folder, paths);
    const std::vector<std::string> warningsBefore = WarningsOf(read[0]);
    for (size_t n = 1; n < read.size(); ++n) {
      const bool tiff = !savers[n]->keepsThumbnail;
      // A note that moved, or stands where its values are, reads as exiftool reads the source
      // when it fixes the base; the block as it was reads as the source.
      const auto& before = c.notesBaseNeedsFix && (tiff || c.rebuilt) ? fixed[0] : read[0];
      for (const auto& [key, value] : before) {
        if (WrittenBySaver(key) || LeftOut(key, c.leftOut) ||
            (tiff && (LeftOut(key, tiffLeavesOut) || LeftOut(key, c.tiffLeftOut))) ||
            (savers[n]->removesTimeZoneOffset && EndsWith(key, ":TimeZoneOffset")) ||
            (c.rebuilt && key == "EXIF:IFD0:Artist"))
          continue;
        const auto found = read[n].find(key);
        EXPECT_TRUE(found != read[n].end() && found->second == value)
            << labels[n] << ": " << key << " was '" << value << "', is '"
            << (found == read[n].end() ? std::string("(missing)") : found->second) << "'";
      }
      if (tiff || c.rebuilt)
        for (const std::string& key : c.gone) EXPECT_EQ(read[n].count(key), 0u) << labels[n] << ": " << key;
      EXPECT_TRUE(previews[n] == previews[0]) << labels[n] << ": the preview image differs (" << previews[n].size()
                                              << " bytes, was " << previews[0].size() << ")";
      for (const std::string& warning : WarningsOf(read[n])) {
        if (AboutLeftOut(warning, c.leftOut) || (tiff && AboutLeftOut(warning, tiffLeavesOut))) continue;
        EXPECT_NE(std::find(warningsBefore.begin(), warningsBefore.end(), warning), warningsBefore.end())
            << labels[n] << ": exiftool warns '" << warning << "'";
      }
    }
  }
}

// Every resampling member hands the items over to the new picture, GPSVersionID (item 0) too.
TEST_F(CameraMetadata, ResamplingKeepsGpsVersionId) {
  VX_REQUIRE_TOOL("convert");
  VX_REQUIRE_TOOL("exiftool");
  ScratchFolder folder;
  const CameraCase gps{"gps version only", "", "-GPSVersionID=2.2.0.0 -Make=Cam"};
  const std::string source = SourceOf(folder, gps);
  struct Member {
    const char* name;
    VexiroStatus (*run)(vexiro::cImaging& engine);
  };
  const Member members[] = {
      {"ResizeImage", [](vexiro::cImaging& e) { return e.ResizeImage(16, 12); }},
      {"ScaleImage", [](vexiro::cImaging& e) { return e.ScaleImage(50); }},
      {"ResizeWidthRatio", [](vexiro::cImaging& e) { return e.ResizeWidthRatio(16); }},
      {"ConvertTo8BppGrayScale", [](vexiro::cImaging& e) { return e.ConvertTo8BppGrayScale(); }},
  };
  for (bool throughPlugin : {true, false}) {
    for (const Member& m : members) {
      const std::string label = std::string(m.name) + (throughPlugin ? ", plug-in" : ", platform");
      const std::string saved = folder.File("resampled.jpg");
      engine_->DisableVximgplugCodecs(!throughPlugin);
      const int32_t id = engine_->CreateImageFromFile(source);
      ASSERT_NE(id, 0) << label;
      ASSERT_EQ(m.run(*engine_), vexiro::OK) << label;
      ASSERT_EQ(engine_->SaveAsJPEG(saved, 90), vexiro::OK) << label;
      engine_->CloseImage(id);
      EXPECT_EQ(Shell("exiftool -s3 -GPSVersionID " + Quoted(saved)), "2.2.0.0\n") << label;
    }
  }
}

// Pillow writes grey ('L') and palette ('P') pages without SamplesPerPixel, whose default is 1.
TEST_F(CameraMetadata, TiffWithoutSamplesPerPixelLoadsAsEightBitsOnBothRoutes) {
  VX_REQUIRE(std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0, "Pillow", "python3-pil");
  VX_REQUIRE_TOOL("tiffdump");
  ScratchFolder folder;
  struct Case {
    const char* mode;
    const char* draw;
  };
  for (const Case& c : {Case{"L", "Image.new('L', (120, 80), 128)"},
                        Case{"P", "Image.new('P', (120, 80), 3); im.putpalette(list(range(256)) * 3)"}}) {
    const std::string path = folder.File(std::string(c.mode) + ".tif");
    const std::string script = "from PIL import Image; im = " + std::string(c.draw) + "; im.save('" + path + "')";
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"" + script + "\"").c_str()), 0) << c.mode;
    ASSERT_EQ(Shell("tiffdump " + Quoted(path) + " | grep -c '^SamplesPerPixel'"), "0\n") << "Pillow wrote the tag";
    for (bool throughPlugin : {true, false}) {
      engine_->DisableVximgplugCodecs(!throughPlugin);
      const int32_t id = engine_->CreateImageFromFile(path);
      ASSERT_NE(id, 0) << c.mode << (throughPlugin ? " through the plug-in" : " through the platform");
      EXPECT_EQ(engine_->GetPixelFormat(), k8bppIndexed) << c.mode << (throughPlugin ? " plug-in" : " platform");
      EXPECT_EQ(engine_->GetWidth(), 120) << c.mode;
      engine_->CloseImage(id);
    }
  }
}

}  // namespace
}  // namespace vx::engine
