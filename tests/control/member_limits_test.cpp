// What members do not do: the notes their help pages carry name real members, and what the notes
// say holds on files that outside tools made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "control/member_help.h"
#include "control/member_table.h"
#include "support/required_tool.h"
#include "support/test_servers.h"
#include "vexiro/imaging.h"

namespace vx::control {
namespace {

// Checks that the limit notes in the members' help name real members, show on those members' help
// pages and agree with the statuses each member lists, and that the README's C++ section names
// every member that never overwrites. The fixture then makes files with outside command-line tools
// inside a temporary folder and loads them into one imaging engine, to check what the notes claim.
// These cover unknown formats, truncated JPEGs, unread 2D symbologies, how resizers set
// resolution, and PDF text outside WinAnsi. Each file-based case removes all images before the
// next, so every case starts from an empty engine. Quoted wraps a path in single quotes for the
// shell commands.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

TEST(MemberLimits, EveryNoteNamesTableMembersAndShowsOnTheirPages) {
  for (const HelpNote& note : help::LimitNotes()) {
    ASSERT_FALSE(note.members.empty());
    // The opening runs up to the first space at or after index 20; if a note's first space at or
    // past 20 sits at index 24, the first 24 characters are matched, and a text with no such space
    // is matched whole.
    const std::string opening(note.text.substr(0, note.text.find(' ', 20)));
    for (std::string_view name : note.members) {
      const MemberDesc* m = MemberTable::Instance().Find(name);
      ASSERT_NE(m, nullptr) << "a note names a member the table lacks: " << name;
      ASSERT_EQ(m->name, name) << "spelt as the table spells it";
      // The page is built the way users see it, so the note must survive formatting, not just
      // exist in the note list.
      const std::string page = FormatMemberHelp(*m, *FindMemberHelp(name));
      EXPECT_NE(page.find("Note: " + opening), std::string::npos) << page;
    }
  }
}

// The README's C++ section names every member that never overwrites a file (an Ex form through
// the member it extends).
TEST(MemberLimits, TheReadmesCppSectionNamesTheMembersThatNeverOverwrite) {
  const std::string readme = vxtest::ReadFile(std::filesystem::path(VEXIRO_SOURCE_DIR) / "README.md");
  // The section ends at the next second-level heading; if there is none, find gives npos and
  // substr below takes the rest of the README.
  const size_t from = readme.find("## Using the library"), to = readme.find("\n## ", from + 1);
  ASSERT_NE(from, std::string::npos);
  const std::string section = readme.substr(from, to - from);
  size_t named = 0;
  for (const MemberDesc& m : MemberTable::Instance().Members()) {
    if (!help::NeverOverwrites(m.name)) continue;
    ++named;
    // An Ex form is checked through the member it extends, so CreateThumbnailHQEx must appear as
    // `CreateThumbnailHQ`.
    const std::string base = m.name.ends_with("Ex") ? m.name.substr(0, m.name.size() - 2) : m.name;
    EXPECT_NE(section.find("`" + base + "`"), std::string::npos) << m.name;
  }
  // The exact count fails the test when a member gains or loses the never-overwrite rule without
  // this check seeing it.
  EXPECT_EQ(named, 18u);
  EXPECT_NE(section.find("never overwrite"), std::string::npos);
}

TEST(MemberLimits, NotesNameStatusesTheMembersList) {
  // A note that names a status is only true where the member's help lists that status too.
  for (const HelpNote& note : help::LimitNotes())
    for (std::string_view name : note.members) {
      const MemberHelp* h = FindMemberHelp(name);
      for (const vexiro::VexiroStatus status : {vexiro::UnknownImageFormat, vexiro::CanNotCreateFile}) {
        // A status counts as named only when written as its name followed by " (", so a bare
        // mention of the word does not trigger the check.
        if (note.text.find(vexiro::StatusName(status) + std::string(" (")) == std::string_view::npos) continue;
        EXPECT_NE(std::find(h->statuses.begin(), h->statuses.end(), status), h->statuses.end())
            << name << " does not list " << vexiro::StatusName(status);
      }
    }
}

class MemberLimitsOnFiles : public ::testing::Test {
 protected:
  // The quoted output path is appended as the command's last argument and stderr is merged, so a
  // failing tool's message lands in the expectation's output; the path is returned even when the
  // file was not made.
  std::string Made(const std::string& name, const std::string& command) {
    const std::string path = (folder_.path() / name).string();
    const std::string out = vxtest::CommandOutput(command + " " + Quoted(path) + " 2>&1");
    EXPECT_TRUE(std::filesystem::exists(path)) << command << ": " << out;
    return path;
  }

  vxtest::TempFolder folder_;
  vexiro::cImaging engine_;
};

TEST_F(MemberLimitsOnFiles, FormatsOutsideThePluginsTableAreUnknown) {
  VX_REQUIRE_TOOL("convert");
  for (const char* extension : {"webp", "heic", "avif"}) {
    const std::string file = Made(std::string("picture.") + extension, "convert -size 40x30 xc:orange");
    // An id of 0 means no image was created; the status then says why.
    EXPECT_EQ(engine_.CreateImageFromFile(file), 0) << extension;
    EXPECT_EQ(engine_.GetStat(), vexiro::UnknownImageFormat) << extension;
  }
}

TEST_F(MemberLimitsOnFiles, ATruncatedJpegLoadsWholeSizedWithGreyRowsPastTheCut) {
  VX_REQUIRE_TOOL("convert");
  const std::string whole = Made("whole.jpg", "convert -size 200x160 plasma:fractal -quality 90");
  std::ifstream in(whole, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string cut = (folder_.path() / "cut.jpg").string();
  // Integer division keeps the first half of the bytes, cutting the scan data well before the end.
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);

  ASSERT_NE(engine_.CreateImageFromFile(cut), 0);
  EXPECT_EQ(engine_.GetStat(), vexiro::OK);
  EXPECT_EQ(engine_.GetWidth(), 200);
  EXPECT_EQ(engine_.GetHeight(), 160);
  // Pixel (100, 159) lies in the last row of a 160-row image; the mask drops the top byte so only
  // the colour channels are compared.
  EXPECT_EQ(static_cast<uint32_t>(engine_.PixelGetColor(100, 159)) & 0xFFFFFFu, 0x808080u) << "the last row is grey";
}

TEST_F(MemberLimitsOnFiles, TwoDimensionalSymbologiesOtherThanDataMatrixAreNotRead) {
  VX_REQUIRE_TOOL("zint");
  VX_REQUIRE_TOOL("convert");
  struct Case {
    const char* symbology;
    int zintType;
    int32_t found1D, foundDataMatrix;
  };
  // Each row gives the name, the number passed to zint -b as given, and how many codes the 1D and
  // DataMatrix readers should find.
  const Case kCases[] = {
      {"QR", 58, 0, 0}, {"PDF417", 55, 0, 0}, {"Aztec", 92, 0, 0},
      // The readers do read what they are for, in the same setting.
      {"Code 128", 20, 1, 0}, {"DataMatrix", 71, 0, 1},
  };
  for (const Case& c : kCases) {
    const std::string symbol = Made(std::string(c.symbology) + ".png", "zint -b " + std::to_string(c.zintType) +
                                                                            " -d VEXIRO123 -o");
    // The white 10-pixel border gives the symbol a quiet zone, so a miss is due to the symbology
    // rather than a cramped edge.
    const std::string page = Made(std::string(c.symbology) + "-page.png",
                                  "convert " + Quoted(symbol) + " -bordercolor white -border 10");
    ASSERT_NE(engine_.CreateImageFromFile(page), 0) << c.symbology;
    EXPECT_EQ(engine_.Barcode1DReaderDoScan(vexiro::BestSpeed), vexiro::OK) << c.symbology;
    EXPECT_EQ(engine_.Barcode1DReaderGetBarcodeCount(), c.found1D) << c.symbology;
    EXPECT_EQ(engine_.BarcodeDataMatrixReaderDoScan(vexiro::BestSpeed), vexiro::OK) << c.symbology;
    EXPECT_EQ(engine_.BarcodeDataMatrixReaderGetBarcodeCount(), c.foundDataMatrix) << c.symbology;
    engine_.RemoveAllImage();
  }
}

// The resizers' note: each side's resolution follows its own pixel count, so a size that does not
// keep the proportions gives two uneven values; the boxed thumbnail is a new picture at 96 dpi.
TEST_F(MemberLimitsOnFiles, ResizersScaleEachSidesResolutionByItsPixelCount) {
  using Resize = std::function<int32_t(vexiro::cImaging&, int32_t)>;  // the resized image's id
  // The in-place resizers return a status and change the current image, so this turns success into
  // the current image's id and failure into 0; their id argument is ignored.
  const auto current = [](vexiro::VexiroStatus s, vexiro::cImaging& e) { return s == vexiro::OK ? e.GetNativeImage() : 0; };
  struct Case {
    const char* member;
    Resize resize;
    bool keepsPhysicalSize;
  };
  const Case kCases[] = {
      {"ResizeImage", [&](vexiro::cImaging& e, int32_t) { return current(e.ResizeImage(205, 136), e); }, true},
      {"ResizeWidthRatio", [&](vexiro::cImaging& e, int32_t) { return current(e.ResizeWidthRatio(205), e); }, true},
      {"ResizeHeightRatio", [&](vexiro::cImaging& e, int32_t) { return current(e.ResizeHeightRatio(136), e); }, true},
      {"ScaleImage", [&](vexiro::cImaging& e, int32_t) { return current(e.ScaleImage(37.5f), e); }, true},
      {"GetResizedImage", [](vexiro::cImaging& e, int32_t id) { return e.GetResizedImage(id, 205, 136); }, true},
      {"CreateThumbnail", [](vexiro::cImaging& e, int32_t id) { return e.CreateThumbnail(id, 205, 136); }, true},
      {"CreateThumbnailHQ", [](vexiro::cImaging& e, int32_t id) { return e.CreateThumbnailHQ(id, 205, 136); }, true},
      {"CreateThumbnailHQEx", [](vexiro::cImaging& e, int32_t id) { return e.CreateThumbnailHQEx(id, 205, 136); }, false},
  };
  for (const Case& c : kCases) {
    const std::string note = FormatMemberHelp(*MemberTable::Instance().Find(c.member), *FindMemberHelp(c.member));
    EXPECT_NE(note.find(c.keepsPhysicalSize ? "Note: Keeps the physical size" : "new picture at 96 dpi"), std::string::npos)
        << c.member;
    // A fresh 547x365 source per case, set to 72 dpi on both axes, so each expected value scales
    // from 72.
    const int32_t source = engine_.CreateNewImage(547, 365, 24, vexiro::White);
    ASSERT_EQ(engine_.SetHorizontalResolution(72), vexiro::OK);
    ASSERT_EQ(engine_.SetVerticalResolution(72), vexiro::OK);
    const int32_t resized = c.resize(engine_, source);
    ASSERT_NE(resized, 0) << c.member;
    // Make the result current so the getters below read it, which matters for the members that
    // return a new image instead of resizing in place.
    engine_.SetNativeImage(resized);
    const float width = static_cast<float>(engine_.GetWidth()), height = static_cast<float>(engine_.GetHeight());
    // For 547x365 resized to 205x136 this gives 72*205/547 ≈ 26.98 and 72*136/365 ≈ 26.83 dpi.
    const float horizontal = c.keepsPhysicalSize ? 72.0f * width / 547 : 96.0f;
    const float vertical = c.keepsPhysicalSize ? 72.0f * height / 365 : 96.0f;
    EXPECT_NEAR(engine_.GetHorizontalResolution(), horizontal, 1e-3) << c.member;
    EXPECT_NEAR(engine_.GetVerticalResolution(), vertical, 1e-3) << c.member;
    // Only the exact 205x136 size is checked for uneven values, since ScaleImage and the ratio
    // resizers round to sizes that may differ; 26.98 against 26.83 differs by about 0.16.
    if (c.keepsPhysicalSize && width == 205 && height == 136)
      EXPECT_GT(std::abs(engine_.GetHorizontalResolution() - engine_.GetVerticalResolution()), 0.1f)
          << c.member << ": proportions not kept exactly give two values";
    // Clearing all images keeps ids and the current image from leaking into the next case.
    engine_.RemoveAllImage();
  }
}

TEST_F(MemberLimitsOnFiles, PdfPageTextOutsideWinAnsiBecomesQuestionMarks) {
  VX_REQUIRE_TOOL("pdftotext");
  const std::string pdf = (folder_.path() / "text.pdf").string();
  // The calls run in the order the PDF members need: new document, new page, font, text, end page,
  // save.
  ASSERT_TRUE(engine_.PdfNewPdf(pdf));
  engine_.PdfNewPage();
  const int32_t font = engine_.PdfAddFont("Arial");
  engine_.PdfDrawText(20, 20, "\xC5\x81\xC3\xB3\x64\xC5\xBA Cr\xC3\xA8me", font, 14);  // "Łódź Crème"
  engine_.PdfEndPage();
  engine_.PdfSavePdf();
  // Only the first line of pdftotext's output is compared; the characters WinAnsi has come back
  // unchanged.
  EXPECT_EQ(vxtest::CommandOutput("pdftotext " + Quoted(pdf) + " - | head -1"), "?\xC3\xB3\x64? Cr\xC3\xA8me\n");
}

}  // namespace
}  // namespace vx::control
