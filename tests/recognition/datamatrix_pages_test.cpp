// DataMatrix symbols of 2 to 4-pixel modules on A4 pages at 200 dpi among lines of text, the page
// turned into each quadrant and damaged as scanners and mail damage pages: blurred, JPEG at
// quality 20, faint, or cut to 1 bit at 150 dpi like a fax. Every value read is one the page
// holds, where the page shows it; most symbols are read. zint draws the symbols and ImageMagick
// the pages.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "recognition_test_support.h"

namespace {

using namespace vxtest::recognition;

const std::vector<std::string> kValues = {"Alpha 2px page", "Bravo three pixels", "Charlie 4px",
                                          "Delta 2.5",      "Echo small",         "Foxtrot 3px symbol"};
const char* const kScales[] = {"1", "1.5", "2"};  // zint's: 2, 3 and 4 pixels a module
const int kPlaces[][2] = {{300, 300}, {1100, 500}, {350, 1100}, {1150, 1300}, {400, 1900}, {1100, 2000}};
constexpr int kPageWidth = 1654, kPageHeight = 2339;

struct Point {
  double x, y;
};

// Where a point of the upright page lies once ImageMagick has turned it by `turn` degrees
// clockwise onto a canvas that holds it all, then scaled it by `scale`.
Point Turned(Point upright, int turn, double scale) {
  const double a = turn * M_PI / 180, c = std::cos(a), s = std::sin(a);
  const double width = kPageWidth * std::abs(c) + kPageHeight * std::abs(s);
  const double height = kPageWidth * std::abs(s) + kPageHeight * std::abs(c);
  const double dx = upright.x - kPageWidth / 2.0, dy = upright.y - kPageHeight / 2.0;
  return {(width / 2 + dx * c - dy * s) * scale, (height / 2 + dx * s + dy * c) * scale};
}

class DataMatrixPagesTest : public EngineTest {
 protected:
  // The page upright: six symbols at 2, 3 and 4-pixel modules between 40 lines of text.
  bool MakePage(const std::string& page) {
    const char* scales[] = {"1", "1.5", "2"};
    const int places[][2] = {{300, 300}, {1100, 500}, {350, 1100}, {1150, 1300}, {400, 1900}, {1100, 2000}};
    std::string command = "convert -size 1654x2339 xc:white -font DejaVu-Sans -pointsize 22";
    for (int line = 0; line < 41; ++line)
      command += " -annotate +60+" + std::to_string(30 + line * 56) + " 'Line " + std::to_string(line) +
                 " of the page: words 4711 and numbers 0815 between the symbols'";
    bool ok = true;
    for (size_t i = 0; i < kValues.size() && ok; ++i) {
      const std::string symbol = scratch_ / ("s" + std::to_string(i) + ".png");
      RunTool(std::string("zint -b 71 --scale=") + scales[i % 3] + " -d " + Quote(kValues[i]) + " -o " + Quote(symbol),
              &ok);
      command += " " + Quote(symbol) + " -geometry +" + std::to_string(places[i][0]) + "+" +
                 std::to_string(places[i][1]) + " -composite";
    }
    if (ok) RunTool(command + " -units PixelsPerInch -density 200 " + Quote(page), &ok);
    return ok;
  }
  // The page upright: six symbols at 2, 3 and 4-pixel modules, each with a quiet zone of three
  // modules, over 56 lines of 14-point text. Gives the centre of each symbol on the page.
  std::vector<Point> MakeQuietPage(const std::string& page, bool& ok) {
    std::string command = "convert -size 1654x2339 xc:white -font DejaVu-Sans -pointsize 14";
    for (int line = 0; line < 56; ++line)
      command += " -annotate +60+" + std::to_string(30 + line * 41) + " 'Line " + std::to_string(line) +
                 " of the page: words 4711 and numbers 0815 between the symbols, and more words'";
    std::vector<Point> centres;
    ok = true;
    for (size_t i = 0; i < kValues.size() && ok; ++i) {
      const std::string symbol = scratch_ / ("q" + std::to_string(i) + ".png");
      const int border = 6 * (static_cast<int>(i) % 3 + 2) / 2;  // three modules
      RunTool(std::string("zint -b 71 --scale=") + kScales[i % 3] + " -d " + Quote(kValues[i]) + " -o " +
                  Quote(symbol) + " && convert " + Quote(symbol) + " -bordercolor white -border " +
                  std::to_string(border) + " " + Quote(symbol),
              &ok);
      // zint draws a rectangular symbol where the value fits one.
      const std::string size = RunTool("identify -format '%w %h' " + Quote(symbol));
      double width = 0, height = 0;
      ok = ok && std::sscanf(size.c_str(), "%lf %lf", &width, &height) == 2;
      centres.push_back({kPlaces[i][0] + width / 2, kPlaces[i][1] + height / 2});
      command += " " + Quote(symbol) + " -geometry +" + std::to_string(kPlaces[i][0]) + "+" +
                 std::to_string(kPlaces[i][1]) + " -composite";
    }
    if (ok) RunTool(command + " -units PixelsPerInch -density 200 " + Quote(page), &ok);
    return centres;
  }

  // The values read on the page, each checked against the page's values and where it shows them.
  std::vector<std::string> ReadPage(const std::string& page, const std::vector<Point>& centres, int turn,
                                    double scale) {
    const int32_t id = engine_->CreateImageFromFile(page);
    EXPECT_NE(id, 0);
    EXPECT_EQ(engine_->BarcodeDataMatrixReaderDoScan(vexiro::BestQuality), vexiro::OK);
    std::vector<std::string> read;
    for (int32_t n = 1; n <= engine_->BarcodeDataMatrixReaderGetBarcodeCount(); ++n) {
      read.push_back(engine_->BarcodeDataMatrixReaderGetBarcodeValue(n));
      const auto known = std::find(kValues.begin(), kValues.end(), read.back());
      if (known == kValues.end()) {
        ADD_FAILURE() << read.back() << ": a value the page does not hold";
        continue;
      }
      const Point expected = Turned(centres[static_cast<size_t>(known - kValues.begin())], turn, scale);
      const double x = (engine_->BarcodeDataMatrixReaderGetBarcodeX1(n) + engine_->BarcodeDataMatrixReaderGetBarcodeX2(n) +
                        engine_->BarcodeDataMatrixReaderGetBarcodeX3(n) + engine_->BarcodeDataMatrixReaderGetBarcodeX4(n)) / 4.0;
      const double y = (engine_->BarcodeDataMatrixReaderGetBarcodeY1(n) + engine_->BarcodeDataMatrixReaderGetBarcodeY2(n) +
                        engine_->BarcodeDataMatrixReaderGetBarcodeY3(n) + engine_->BarcodeDataMatrixReaderGetBarcodeY4(n)) / 4.0;
      EXPECT_LT(std::hypot(x - expected.x, y - expected.y), 6) << read.back() << " is not where the page shows it";
    }
    engine_->CloseImage(id);
    std::sort(read.begin(), read.end());
    EXPECT_EQ(std::unique(read.begin(), read.end()), read.end()) << "a symbol given twice";
    return read;
  }

  ScratchFolder scratch_;
};

TEST_F(DataMatrixPagesTest, TurnedAndDamagedPagesGiveTheirValuesAndNoOther) {
  VX_REQUIRE_TOOL("zint");
  VX_REQUIRE_TOOL("convert");
  const std::string upright = scratch_ / "upright.png";
  ASSERT_TRUE(MakePage(upright));
  const struct {
    int turn;
    const char* damage;
    const char* file;
  } cases[] = {
      {8, "-quality 20", "p.jpg"},
      {100, "-blur 0x0.8", "p.png"},
      {196, "-resize 75% -threshold 55% -monochrome -density 150", "p.png"},
      {331, "-quality 20", "p.jpg"},
  };
  // Of the 24 symbols; the reader's search stops at its time bound, so a share of the hardest
  // may go unread. The reader reads 13 to 16 here, 13 on a machine loaded past its cores; it read
  // 10 before its whole-page scan was lengthened.
  constexpr size_t kLeastRead = 11;
  size_t readInAll = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.turn) + " degrees, " + c.damage);
    const std::string page = scratch_ / c.file;
    bool ok = false;
    RunTool("convert " + Quote(upright) + " -background white -rotate " + std::to_string(c.turn) + " +repage " +
                c.damage + " " + Quote(page),
            &ok);
    ASSERT_TRUE(ok);
    const int32_t id = engine_->CreateImageFromFile(page);
    ASSERT_NE(id, 0);
    ASSERT_EQ(engine_->BarcodeDataMatrixReaderDoScan(vexiro::BestQuality), vexiro::OK);
    std::vector<std::string> read;
    for (int32_t n = 1; n <= engine_->BarcodeDataMatrixReaderGetBarcodeCount(); ++n) {
      read.push_back(engine_->BarcodeDataMatrixReaderGetBarcodeValue(n));
      EXPECT_NE(std::find(kValues.begin(), kValues.end(), read.back()), kValues.end())
          << read.back() << ": a value the page does not hold";
    }
    std::sort(read.begin(), read.end());
    EXPECT_EQ(std::unique(read.begin(), read.end()), read.end()) << "a symbol given twice";
    readInAll += read.size();
    engine_->CloseImage(id);
  }
  EXPECT_GE(readInAll, kLeastRead);
}

TEST_F(DataMatrixPagesTest, DamagedPagesOfSymbolsWithQuietZonesGiveMostOfThemWhereTheyLie) {
  VX_REQUIRE_TOOL("zint");
  VX_REQUIRE_TOOL("convert");
  const std::string upright = scratch_ / "quiet.png";
  bool ok = false;
  const std::vector<Point> centres = MakeQuietPage(upright, ok);
  ASSERT_TRUE(ok);
  const struct {
    int turn;
    const char* damage;
    double scale;
    const char* file;
  } cases[] = {
      {8, "-quality 20", 1, "q.jpg"},
      {100, "-blur 0x1.2", 1, "q.png"},  // 0.3 to 0.6 module
      {196, "-blur 0x0.5", 1, "q.png"},
      {213, "-blur 0x1.6", 1, "q.png"},  // 0.4 to 0.8 module
      {275, "+level 45%,75%", 1, "q.png"},
      {331, "-resize 75% -threshold 55% -monochrome -density 150", 0.75, "q.png"},
  };
  // Of the 36 symbols the reader reads 32; it read 27 before it read the patches of ink one by
  // one, and dmtxread reads 26. The most blurred 2-pixel modules stay unread.
  constexpr size_t kLeastRead = 30;
  size_t readInAll = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.turn) + " degrees, " + c.damage);
    const std::string page = scratch_ / c.file;
    RunTool("convert " + Quote(upright) + " -background white -rotate " + std::to_string(c.turn) + " +repage " +
                c.damage + " " + Quote(page),
            &ok);
    ASSERT_TRUE(ok);
    readInAll += ReadPage(page, centres, c.turn, c.scale).size();
  }
  EXPECT_GE(readInAll, kLeastRead);
}

}  // namespace
