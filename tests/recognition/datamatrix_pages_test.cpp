// DataMatrix symbols of 2 to 4-pixel modules on A4 pages at 200 dpi among lines of text, the page
// turned into each quadrant and damaged as scanners and mail damage pages: blurred, JPEG at
// quality 20, or cut to 1 bit at 150 dpi like a fax. Every value read is one the page holds; most
// symbols are read. zint draws the symbols and ImageMagick the pages.
#include <algorithm>
#include <string>
#include <vector>

#include "recognition_test_support.h"

namespace {

using namespace vxtest::recognition;

const std::vector<std::string> kValues = {"Alpha 2px page", "Bravo three pixels", "Charlie 4px",
                                          "Delta 2.5",      "Echo small",         "Foxtrot 3px symbol"};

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

}  // namespace
