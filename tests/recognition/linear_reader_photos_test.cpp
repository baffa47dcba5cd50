// What a warehouse or retail host meets, read through the engine and the real linear reader:
// small photos of upright symbols with grain and uneven light, EAN and UPC symbols upside down and
// mirrored (the right value or nothing, never a wrong one), 150-dpi fax pages of 1-bit symbols
// with 2-pixel modules, three real photos, and the boxes of symbols on a turned page against
// their true outlines. zint draws the symbols, ImageMagick makes the pictures, and zbarimg reads
// them too where a test says every reader should.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "recognition_test_support.h"

namespace {

using namespace vxtest::recognition;

std::string LinearData(const std::string& name) { return std::string(VEXIRO_TEST_DATA_DIR) + "/linear/" + name; }

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of a text, sorted.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

struct Point {
  double x = 0, y = 0;
};

class LinearReaderPhotosTest : public EngineTest {
 protected:
  // zint's symbol, trimmed to its bars; false when a tool failed.
  bool Symbol(const std::string& zint, const std::string& path) {
    bool ok = false;
    RunTool("zint " + zint + " -o " + Quote(path), &ok);
    if (ok) RunTool("convert " + Quote(path) + " -bordercolor white -border 1 -trim +repage " + Quote(path), &ok);
    return ok;
  }
  // The values the reader reports in one mode.
  std::vector<std::string> Read(const std::string& picture, vexiro::Barcode1DReaderScanMode mode) {
    std::vector<std::string> values;
    const int32_t id = engine_->CreateImageFromFile(picture);
    EXPECT_NE(id, 0) << picture;
    EXPECT_EQ(engine_->Barcode1DReaderDoScan(mode), vexiro::OK);
    for (int32_t i = 1; i <= engine_->Barcode1DReaderGetBarcodeCount(); ++i)
      values.push_back(engine_->Barcode1DReaderGetBarcodeValue(i));
    engine_->CloseImage(id);
    return values;
  }
  std::string ZbarValue(const std::string& picture) {
    std::string out = RunTool("zbarimg -q --raw --nodbus " + Quote(picture));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  Point Corner(int32_t n, int k) {
    switch (k) {
      case 0: return {double(engine_->Barcode1DReaderGetBarcodeX1(n)), double(engine_->Barcode1DReaderGetBarcodeY1(n))};
      case 1: return {double(engine_->Barcode1DReaderGetBarcodeX2(n)), double(engine_->Barcode1DReaderGetBarcodeY2(n))};
      case 2: return {double(engine_->Barcode1DReaderGetBarcodeX3(n)), double(engine_->Barcode1DReaderGetBarcodeY3(n))};
      default: return {double(engine_->Barcode1DReaderGetBarcodeX4(n)), double(engine_->Barcode1DReaderGetBarcodeY4(n))};
    }
  }
  ScratchFolder scratch_;
};

// A photo of `width` x `height` pixels: the symbol with a white margin fills most of its width on a
// sheet lit unevenly from one corner, its ink lifted `inkLevel` percent towards white, with seeded
// grain (the same photo every run), blur of `blur` pixels and JPEG's damage.
constexpr const char* kPhoto =
    " -bordercolor white -border 24 -resize %dx%d -background gray60 -gravity center -extent %dx%d"
    " \\( -size %dx%d gradient:white-gray55 -rotate 35 -resize %dx%d! \\) -compose multiply -composite"
    " +level %d%%,100%% -seed 68 -attenuate 0.5 +noise Gaussian -blur 0x%s -quality 75 ";

std::string PhotoOptions(int width, int height, const char* blur = "0.5", int inkLevel = 0) {
  char options[640];
  std::snprintf(options, sizeof options, kPhoto, width * 9 / 10, height * 8 / 10, width, height, width, height, width,
                height, inkLevel, blur);
  return options;
}

// The losses of the round that read rows and columns apart: upright photos every reader reads.
TEST_F(LinearReaderPhotosTest, UprightPhotosReadInBothModes) {
  VX_REQUIRE_TOOL("zint");
  VX_REQUIRE_TOOL("convert");
  const bool zbar = vxtest::OracleAvailable("zbarimg");
  const struct {
    const char* zint;
    const char* value;
    int width, height;
  } cases[] = {
      {"-b CODE128 -d 005-3379497200006", "005-3379497200006", 640, 480},
      {"-b CODE39 -d 001EC947D49B", "001EC947D49B", 480, 320},
      {"-b EANX -d 400638133393", "4006381333931", 320, 240},
      {"-b UPCA -d 02394243101", "023942431015", 240, 180},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zint);
    const std::string symbol = scratch_ / "symbol.png", photo = scratch_ / "photo.jpg";
    ASSERT_TRUE(Symbol(c.zint, symbol));
    bool ok = false;
    RunTool("convert " + Quote(symbol) + PhotoOptions(c.width, c.height) + Quote(photo), &ok);
    ASSERT_TRUE(ok);
    if (zbar) {
      const std::string peer = ZbarValue(photo);
      EXPECT_TRUE(peer == c.value || peer == std::string("0") + c.value) << "zbarimg reads " << peer;
    }
    for (const auto mode : {vexiro::BestQuality, vexiro::BestSpeed}) {
      SCOPED_TRACE(mode);
      EXPECT_EQ(Read(photo, mode), std::vector<std::string>{c.value});
    }
  }
}

// Real photos: two upright ones every open reader reads, and a UPC-A upside down that none reads,
// where a misread once passed its check digit. Then photo-like pictures of an EAN or UPC upside
// down or mirrored, where the library reads the true value on many lines and another value with a
// valid check digit on a few lines of the same bars: only the true value is given. A turned Code
// 39 photo, where lines crossing its bars slantwise from above their ends to below them read as a
// Data Logic 2 of 5 symbol with quiet zones on those lines (not along the symbol's own axis): the
// Code 39 or nothing. An upright ISBN photo with its price add-on that zbarimg and ZXing-C++ 3 read,
// which the library reads on two rows only where it cuts each row at the row's own threshold, and
// on dozens cut at the middle grey level (its add-on may or may not read). A small ISBN
// photo whose modules are a pixel and a half wide: enlarged for the thorough mode's second
// reading, its lines read alike as another EAN-13 whose check digit passes, while the same part
// cut at the middle grey level reads the true one; the true value or nothing. Last, 1-bit 150-dpi fax pages of 2-pixel
// modules whose Code 39 has wide elements only twice the narrow.
TEST_F(LinearReaderPhotosTest, RealPhotosGiveTheirValueOrNothing) {
  const struct {
    const char* file;
    bool readable;
    const char* least = nullptr;  // where not every value held need read, the one that must
  } cases[] = {{"zxing-code128-2-03.png", true},
               {"zxing-code39-3-04.png", true},
               {"zxing-upca-4-5.png", false},
               {"upca-mirrored-beside-a-misread.png", true},
               {"ean8-upside-down-beside-a-misread.png", true},
               {"ean13-upside-down-beside-a-misread.png", true},
               {"code39-read-as-dl25.jpg", false},
               {"isbn-upright-photo.jpg", true, "9785333218063"},
               {"isbn-small-photo.png", false},
               {"fax-code39-upce.png", true},
               {"fax-code39-ean13.png", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = c.file;
    const std::vector<std::string> held = Lines(FileText(LinearData(file.substr(0, file.rfind('.')) + ".txt")));
    for (const auto mode : {vexiro::BestQuality, vexiro::BestSpeed}) {
      SCOPED_TRACE(mode);
      std::vector<std::string> values = Read(LinearData(file), mode);
      std::sort(values.begin(), values.end());
      if (c.readable && c.least == nullptr) {
        EXPECT_EQ(values, held);
      } else if (c.readable) {
        EXPECT_TRUE(std::binary_search(values.begin(), values.end(), std::string(c.least))) << c.least << " not read";
      }
      for (const std::string& v : values)
        EXPECT_TRUE(std::binary_search(held.begin(), held.end(), v)) << v << ": a value the photo does not hold";
    }
  }
}

// Photos blurred by about half a module or more, some of them also faint (the ink lifted a third
// of the way to the paper): their narrow bars and spaces no longer cross the level the library
// cuts a line at. zbarimg reads most of them; the reader reads each in both modes, from its
// sharpened copy.
TEST_F(LinearReaderPhotosTest, BlurredAndFaintPhotosRead) {
  VX_REQUIRE_TOOL("zint");
  VX_REQUIRE_TOOL("convert");
  const struct {
    const char* zint;
    const char* value;
    int width;
    const char* blur;
    int inkLevel;
  } cases[] = {
      {"-b EANX -d 590123412345", "5901234123457", 480, "2.0", 0},
      {"-b EANX -d 590123412345", "5901234123457", 480, "2.0", 35},
      {"-b UPCA -d 72527273070", "725272730706", 480, "1.8", 0},
      {"-b UPCA -d 72527273070", "725272730706", 480, "1.8", 35},
      {"-b CODE93 -d WH-2024.93", "WH-2024.93", 400, "1.4", 0},
      {"-b CODABAR -d A37859+B", "A37859+B", 480, "1.8", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zint) + " blur " + c.blur + " ink " + std::to_string(c.inkLevel));
    const std::string symbol = scratch_ / "symbol.png", photo = scratch_ / "photo.jpg";
    ASSERT_TRUE(Symbol(c.zint, symbol));
    bool ok = false;
    RunTool("convert " + Quote(symbol) + PhotoOptions(c.width, c.width * 3 / 4, c.blur, c.inkLevel) + Quote(photo),
            &ok);
    ASSERT_TRUE(ok);
    for (const auto mode : {vexiro::BestQuality, vexiro::BestSpeed}) {
      SCOPED_TRACE(mode);
      EXPECT_EQ(Read(photo, mode), std::vector<std::string>{c.value});
    }
  }
}

// EAN-13 and UPC-A photographed upside down or seen mirrored (through the back of a label): the
// right value or nothing, never another value with a check digit passed by chance.
TEST_F(LinearReaderPhotosTest, UpsideDownAndMirroredGiveTheRightValueOrNothing) {
  VX_REQUIRE_TOOL("zint");
  VX_REQUIRE_TOOL("convert");
  const struct {
    const char* zint;
    const char* value;
  } symbols[] = {{"-b UPCA -d 02394243101", "023942431015"}, {"-b EANX -d 857473173847", "8574731738478"}};
  const char* turns[] = {"-rotate 180", "-rotate 181.5", "-flop", "-flip"};
  int read = 0;
  for (const auto& s : symbols)
    for (const char* turn : turns) {
      SCOPED_TRACE(std::string(s.zint) + " " + turn);
      const std::string symbol = scratch_ / "symbol.png", photo = scratch_ / "photo.jpg";
      ASSERT_TRUE(Symbol(s.zint, symbol));
      bool ok = false;
      RunTool("convert " + Quote(symbol) + " " + turn + PhotoOptions(480, 320) + Quote(photo), &ok);
      ASSERT_TRUE(ok);
      for (const auto mode : {vexiro::BestQuality, vexiro::BestSpeed})
        for (const std::string& v : Read(photo, mode)) {
          EXPECT_EQ(v, s.value) << "mode " << mode;
          read += v == s.value;
        }
    }
  EXPECT_GT(read, 0) << "symbols turned or mirrored are read, not only refused";
}

// 150-dpi fax pages: 1-bit, 2-pixel modules, turned a little as a sheet feeds.
TEST_F(LinearReaderPhotosTest, FaxPagesWithTwoPixelModulesRead) {
  VX_REQUIRE_TOOL("zint");
  VX_REQUIRE_TOOL("convert");
  const struct {
    const char* zint;
    const char* value;
    const char* turn;
  } cases[] = {{"-b EANX -d 590123412345", "5901234123457", "0.8"},
               {"-b C25INTER -d 12345678", "12345678", "-1.2"},
               {"-b UPCA -d 03600029145", "036000291452", "1.5"},
               {"-b CODE39 -d FAX-39.Z", "FAX-39.Z", "1.1"},
               {"-b CODE39 -d 'Q $/+%7'", "Q $/+%7", "-0.7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zint);
    const std::string symbol = scratch_ / "symbol.png", page = scratch_ / "fax.png";
    ASSERT_TRUE(Symbol(std::string(c.zint) + " --height=30", symbol));
    bool ok = false;
    RunTool("convert -size 1240x1754 xc:white " + Quote(symbol) + " -geometry +400+600 -composite" +
                " -background white -virtual-pixel white -distort SRT " + c.turn +
                " -blur 0x0.5 -threshold 50% -monochrome -units PixelsPerInch -density 150 " + Quote(page),
            &ok);
    ASSERT_TRUE(ok);
    for (const auto mode : {vexiro::BestQuality, vexiro::BestSpeed}) {
      SCOPED_TRACE(mode);
      EXPECT_EQ(Read(page, mode), std::vector<std::string>{c.value});
    }
  }
}

// Long symbols stacked close above each other, as on a shipping label: one place holds one value,
// but symbols above each other are apart however long they are.
TEST_F(LinearReaderPhotosTest, SymbolsStackedOnALabelReadEach) {
  VX_REQUIRE_TOOL("zint");
  VX_REQUIRE_TOOL("convert");
  const std::vector<std::string> values = {"CODE39", "Code-128 label", "SHIP-TO-0815"};
  const char* symbologies[] = {"8", "20", "8"};
  std::string compose = "convert -size 1400x1100 xc:white";
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string symbol = scratch_ / ("s" + std::to_string(i) + ".png");
    bool ok = false;
    RunTool(std::string("zint --scale=3 -b ") + symbologies[i] + " -d " + Quote(values[i]) + " -o " + Quote(symbol),
            &ok);
    ASSERT_TRUE(ok);
    compose += " " + Quote(symbol) + " -geometry +100+" + std::to_string(60 + 340 * i) + " -composite";
  }
  const std::string page = scratch_ / "label.png";
  bool ok = false;
  RunTool(compose + " -type truecolor " + Quote(page), &ok);
  ASSERT_TRUE(ok);
  for (const auto mode : {vexiro::BestQuality, vexiro::BestSpeed}) {
    SCOPED_TRACE(mode);
    std::vector<std::string> read = Read(page, mode);
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, values);
  }
}

// Two symbols alike on one page, as on a sheet of labels: both are read, and the linear library,
// which aborts the process when one of its calls meets two such symbols read on several lines
// each, is never asked to read them in one call.
TEST_F(LinearReaderPhotosTest, EqualSymbolsOnOnePageReadEach) {
  VX_REQUIRE_TOOL("zint");
  VX_REQUIRE_TOOL("convert");
  const std::string symbol = scratch_ / "symbol.png", page = scratch_ / "labels.png";
  ASSERT_TRUE(Symbol("-b EANX --notext -d 542244704868", symbol));
  bool ok = false;
  RunTool("convert -size 1200x900 xc:white " + Quote(symbol) + " -geometry +150+100 -composite " + Quote(symbol) +
              " -geometry +150+500 -composite -type truecolor " + Quote(page),
          &ok);
  ASSERT_TRUE(ok);
  for (const auto mode : {vexiro::BestQuality, vexiro::BestSpeed}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(Read(page, mode), (std::vector<std::string>{"5422447048684", "5422447048684"}));
  }
}

// On a page turned 4 degrees every symbol reports that skew and a box whose corners lie on its
// true outline: the bars top to bottom (an EAN's guard bars to their ends), first bar to last.
TEST_F(LinearReaderPhotosTest, BoxesFollowTheBarsOfATurnedPage) {
  VX_REQUIRE_TOOL("zint");
  VX_REQUIRE_TOOL("convert");
  VX_REQUIRE_TOOL("identify");
  const struct {
    const char* zint;
    const char* value;
    int left, top;
  } symbols[] = {{"-b CODE128 --height=40 -d Box-128", "Box-128", 150, 150},
                 {"-b C25INTER --height=40 -d 2468013579", "2468013579", 700, 750},
                 {"-b C25IND --height=40 -d 97531", "97531", 150, 750},
                 {"-b CODE39 --height=40 -d BOX39", "BOX39", 650, 150},
                 {"-b EANX --height=50 -d 590123412345", "5901234123457", 400, 450}};
  constexpr int kWidth = 1200, kHeight = 1100;
  constexpr double kTurn = 4;
  std::string compose = "convert -size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + " xc:white";
  std::vector<std::array<Point, 4>> outlines;
  const double c = std::cos(kTurn * M_PI / 180), s = std::sin(kTurn * M_PI / 180);
  auto turned = [&](double x, double y) {
    const double dx = x - kWidth / 2.0, dy = y - kHeight / 2.0;
    return Point{kWidth / 2.0 + dx * c - dy * s, kHeight / 2.0 + dx * s + dy * c};
  };
  for (size_t i = 0; i < std::size(symbols); ++i) {
    const std::string symbol = scratch_ / ("symbol" + std::to_string(i) + ".png");
    ASSERT_TRUE(Symbol(std::string(symbols[i].zint) + " --notext", symbol));
    std::istringstream size(RunTool("identify -format '%w %h' " + Quote(symbol)));
    double w = 0, h = 0;
    size >> w >> h;
    ASSERT_GT(w, 0);
    const double x = symbols[i].left, y = symbols[i].top;
    outlines.push_back({turned(x, y), turned(x + w, y), turned(x + w, y + h), turned(x, y + h)});
    compose += " " + Quote(symbol) + " -geometry +" + std::to_string(symbols[i].left) + "+" +
               std::to_string(symbols[i].top) + " -composite";
  }
  const std::string page = scratch_ / "page.png";
  bool ok = false;
  RunTool(compose + " -virtual-pixel white -distort SRT " + std::to_string(kTurn) + " -type truecolor " + Quote(page),
          &ok);
  ASSERT_TRUE(ok);
  const int32_t id = engine_->CreateImageFromFile(page);
  ASSERT_NE(id, 0);
  ASSERT_EQ(engine_->Barcode1DReaderDoScan(vexiro::BestQuality), vexiro::OK);
  const int32_t count = static_cast<int32_t>(std::size(symbols));
  ASSERT_EQ(engine_->Barcode1DReaderGetBarcodeCount(), count);
  for (size_t i = 0; i < std::size(symbols); ++i) {
    SCOPED_TRACE(symbols[i].zint);
    int32_t n = 1;
    while (n <= count && engine_->Barcode1DReaderGetBarcodeValue(n) != symbols[i].value) ++n;
    ASSERT_LE(n, count) << "not read";
    EXPECT_NEAR(engine_->Barcode1DReaderGetBarcodeSkewAngle(n), kTurn, 0.3);
    const std::array<Point, 4>& truth = outlines[i];
    const double height = std::hypot(truth[3].x - truth[0].x, truth[3].y - truth[0].y);
    for (int k = 0; k < 4; ++k) {
      const Point got = Corner(n, k);
      EXPECT_LT(std::hypot(got.x - truth[k].x, got.y - truth[k].y), std::max(4.0, 0.08 * height))
          << "corner " << k + 1 << " at " << got.x << "," << got.y << ", the outline's at " << truth[k].x << ","
          << truth[k].y;
    }
  }
  engine_->CloseImage(id);
}

}  // namespace
