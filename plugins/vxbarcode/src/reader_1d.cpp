// The linear reader over ZXing, which reads straight from the checked pixels.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "../vxbarcode.h"
#include "check_characters.h"
#include "scan_lines.h"
#include "scan_line_reader.h"
#include "scanners.h"
#include "sharpened.h"
#include "symbol_outline.h"
#include "zxing_view.h"

namespace vxbarcode {
namespace {

constexpr int32_t kVersion = 105;
constexpr int32_t kTypeItf = 4;
constexpr int32_t kTypeCodabar = 64;
constexpr int32_t kTypeCode128 = 4096;
constexpr int32_t kTypeGs1128 = 8192;
constexpr int32_t kTypeCode93 = 16384;
constexpr int32_t kTypeEan13 = -32768;
constexpr int32_t kTypeUpcA = 65536;
constexpr int32_t kTypeEan8 = 131072;
constexpr int32_t kTypeUpcE = 262144;
constexpr int32_t kTypeAddOn5 = 524288;
constexpr int32_t kTypeAddOn2 = 1048576;

bool MandatoryCheck(const std::string&) { return true; }

struct Symbology {
  ZXing::BarcodeFormat format;
  int32_t type;
  bool (*checkVerifies)(const std::string& text);
};

constexpr Symbology kSymbologies[] = {
    {ZXing::BarcodeFormat::Codabar, kTypeCodabar, CodabarCheckVerifies},
    {ZXing::BarcodeFormat::Code39, kTypeCode39, Code39CheckVerifies},
    {ZXing::BarcodeFormat::Code93, kTypeCode93, MandatoryCheck},
    {ZXing::BarcodeFormat::Code128, kTypeCode128, MandatoryCheck},
    {ZXing::BarcodeFormat::EAN8, kTypeEan8, MandatoryCheck},
    {ZXing::BarcodeFormat::EAN13, kTypeEan13, MandatoryCheck},
    {ZXing::BarcodeFormat::ITF, kTypeItf, TwoOfFiveCheckVerifies},
    {ZXing::BarcodeFormat::UPCA, kTypeUpcA, MandatoryCheck},
    {ZXing::BarcodeFormat::UPCE, kTypeUpcE, MandatoryCheck},
};

ZXing::BarcodeFormats ReadFormats() {
  ZXing::BarcodeFormats formats;
  for (const Symbology& s : kSymbologies) formats |= s.format;
  return formats;
}

const Symbology* SymbologyOf(ZXing::BarcodeFormat format) {
  for (const Symbology& s : kSymbologies)
    if (s.format == format) return &s;
  return nullptr;
}

// The library is given one line of the picture a call, never more: its assertions abort the
// process when one call meets a symbol read on several lines twice (two symbols alike on one
// picture, lines of one symbol far apart, or a turned or downscaled pass). The lines read are
// grouped into symbols here. Codabar keeps its start and stop characters, as readers commonly give
// them.
ZXing::DecodeHints Hints() {
  return ZXing::DecodeHints()
      .setFormats(ReadFormats())
      .setTryHarder(true)
      .setTryRotate(false)
      .setTryDownscale(false)
      .setMinLineCount(1)
      .setReturnCodabarStartEnd(true)
      .setMaxNumberOfSymbols(static_cast<uint8_t>(kMaxSymbols))
      .setEanAddOnSymbol(ZXing::EanAddOnSymbol::Read);
}

// A symbol with its add-on comes back as "main addon"; the same symbol read on lines that missed
// the add-on comes back bare as well.
struct SplitText {
  std::string main;
  std::string addOn;
};

bool CarriesAddOns(ZXing::BarcodeFormat format) {
  return format == ZXing::BarcodeFormat::EAN13 || format == ZXing::BarcodeFormat::EAN8 ||
         format == ZXing::BarcodeFormat::UPCA || format == ZXing::BarcodeFormat::UPCE;
}

// Only the EAN and UPC family carries add-ons; other symbologies may hold blanks of their own.
SplitText Split(const ZXing::Result& r) {
  const std::string text = r.text();
  const size_t blank = text.find(' ');
  if (!CarriesAddOns(r.format()) || blank == std::string::npos) return {text, ""};
  return {text.substr(0, blank), text.substr(blank + 1)};
}

// Where the library read a symbol on line `line`: its position's top side is the line read.
LineReading ReadingOf(const ZXing::Result& r, bool vertical, int line) {
  const ZXing::Position& p = r.position();
  return LineReading{vertical, line, p.topLeft().x, p.topRight().x};
}

// One row (vertical false) or column of the picture as a picture of its own, one line high.
ZXing::ImageView LineView(const DibPixels& pixels, bool vertical, int index) {
  const ZXing::ImageView whole = ZxingViewOf(pixels);
  if (!vertical) return ZXing::ImageView(whole.data(0, index), whole.width(), 1, whole.format(), whole.rowStride());
  return ZXing::ImageView(whole.data(index, 0), whole.height(), 1, whole.format(), whole.pixStride(),
                          whole.rowStride());
}

// At most this many lines across a symbol's bars are read again to judge it.
constexpr int kMostLinesReadAgain = 24;

// The library merges the lines it reads into one position only while each new line lies near its
// first or last one, as it takes them; where the lines' ends differ, that position may shrink to a
// few lines although the symbol read on many. Then the lines that cross all its bars, as followed
// from the reading line, are read one by one: the symbol is believed when the value reads again
// on at least three of them that lie far enough apart (LeastReadSpread). A misread of a few
// neighbouring lines does not read again away from them.
bool ReadAgainAcrossTheBars(const DibPixels& pixels, bool vertical, ZXing::BarcodeFormat format,
                            const std::string& text, const SymbolOutline& outline) {
  double lowestCorner = INT32_MAX, highestCorner = INT32_MIN, middle = 0;
  for (int k = 0; k < 4; ++k) {
    const double across = outline.corners[2 * k + (vertical ? 0 : 1)];
    lowestCorner = std::min(lowestCorner, across), highestCorner = std::max(highestCorner, across);
    middle += across / 4;
  }
  const double band = WholeLinesBand(outline);
  const int first = static_cast<int>(std::lround(std::max({lowestCorner, middle - band / 2, 0.0})));
  const int last = static_cast<int>(std::lround(
      std::min({highestCorner, middle + band / 2, (vertical ? pixels.width : pixels.height) - 1.0})));
  const double leastSpread = LeastReadSpread(outline);
  if (leastSpread == 0 || last - first < leastSpread) return false;
  const ZXing::DecodeHints hints = ZXing::DecodeHints()
                                       .setFormats(format)
                                       .setTryHarder(true)
                                       .setTryRotate(false)
                                       .setTryDownscale(false)
                                       .setMinLineCount(1)
                                       .setReturnCodabarStartEnd(true)
                                       .setEanAddOnSymbol(ZXing::EanAddOnSymbol::Ignore);
  const int lines = std::min(kMostLinesReadAgain, last - first + 1);
  int reads = 0, lowest = INT32_MAX, highest = INT32_MIN;
  for (int i = 0; i < lines; ++i) {
    const int line = first + static_cast<int>(std::lround(i * (last - first) / std::max(1.0, lines - 1.0)));
    for (const ZXing::Result& again : ZXing::ReadBarcodes(LineView(pixels, vertical, line), hints)) {
      if (!again.isValid() || again.text() != text) continue;
      ++reads, lowest = std::min(lowest, line), highest = std::max(highest, line);
      break;
    }
  }
  return reads >= kLeastLines && highest - lowest >= leastSpread;
}

FoundSymbol SymbolOf(bool gs1, const Symbology& symbology, const std::string& text, const SymbolOutline& outline) {
  FoundSymbol found;
  found.value = Utf8ToLatin1(text);
  found.type = symbology.type;
  if (symbology.type == kTypeCode128 && gs1) found.type = kTypeGs1128;
  found.corners = outline.corners;
  found.skew = SkewOfTurn(outline.turn);
  found.checksum = symbology.checkVerifies(text);
  return found;
}

// Modules from the first bar to the last of the symbols that carry add-ons, and of the add-ons.
int ModulesOf(ZXing::BarcodeFormat format) {
  if (format == ZXing::BarcodeFormat::EAN8) return 67;
  if (format == ZXing::BarcodeFormat::UPCE) return 51;
  return 95;
}
int AddOnModules(size_t digits) { return digits == 2 ? 20 : 47; }

// The add-on follows its symbol after a gap of 7 to 12 modules and is as long as its modules. It
// is looked for on the line through the middle of the symbol's end side: near the symbol's top
// the add-on's text stands where its bars are lower down.
LineReading AddOnReading(const DibPixels& pixels, const FoundSymbol& main, const LineReading& reading, double module,
                         size_t digits) {
  const std::array<int32_t, 8>& c = main.corners;
  const double x = (c[2] + c[4]) / 2.0, y = (c[3] + c[5]) / 2.0;
  const int line = static_cast<int>(std::lround(reading.vertical ? x : y));
  const int mainEnd = static_cast<int>(std::lround(reading.vertical ? y : x));
  std::vector<uint8_t> luminance;
  SampleLine(pixels, reading.vertical, std::clamp(line, 0, (reading.vertical ? pixels.width : pixels.height) - 1),
             luminance);
  const int size = static_cast<int>(luminance.size());
  const int step = reading.end >= reading.start ? 1 : -1;
  const auto [darkest, lightest] = std::minmax_element(luminance.begin(), luminance.end());
  const int threshold = (*darkest + *lightest + 1) / 2;
  const int farthest = static_cast<int>(std::lround(module * 14));
  int at = mainEnd + step;
  for (int moved = 0; moved < farthest && at >= 0 && at < size && luminance[at] >= threshold; ++moved) at += step;
  const int span = static_cast<int>(std::lround(module * AddOnModules(digits))) - 1;
  return LineReading{reading.vertical, line, at, at + step * span};
}

void AddAddOn(const DibPixels& pixels, ZXing::BarcodeFormat format, const LineReading& reading,
              const std::string& text, std::vector<FoundSymbol>& found) {
  const double module = std::abs(reading.end - reading.start) / static_cast<double>(ModulesOf(format));
  FoundSymbol addOn = found.back();
  const SymbolOutline outline = OutlineOf(pixels, AddOnReading(pixels, addOn, reading, module, text.size()));
  addOn.value = Utf8ToLatin1(text);
  addOn.type = text.size() == 2 ? kTypeAddOn2 : kTypeAddOn5;
  addOn.checksum = false;
  addOn.corners = outline.corners;
  found.push_back(std::move(addOn));
}

// A symbol the library read in one pass, with what it is judged by.
struct Reading {
  const DibPixels* source = nullptr;  // the picture the library read it in: the picture, or its sharpened copy
  const Symbology* symbology = nullptr;
  ZXing::BarcodeFormat format = ZXing::BarcodeFormat::None;
  bool gs1 = false;  // a Code 128 whose first character makes it GS1-128
  LineReading line;    // the first line that read it, across the bars
  LineReading last;    // and the last
  LineReading middle;  // the middle one of the lines that read it, which places it
  SymbolOutline outline;
  SplitText text;
  int lines = 0;  // read alike, over the passes
  std::vector<std::pair<std::string, int>> addOns;  // each add-on read beside it, and on how many lines
  unsigned passes = 0;                               // Pass bits: the passes that read it

  // How far across the bars the lines that read it reach.
  int Spread() const { return std::abs(last.line - line.line); }
};

// The passes over a photo: each line cut at its own threshold, at the middle grey level, and the
// sharpened copy.
enum Pass : unsigned { kOwnThreshold = 1, kMiddleLevel = 2, kSharpened = 4 };

void CountAddOn(std::vector<std::pair<std::string, int>>& addOns, const std::string& addOn, int lines) {
  if (addOn.empty()) return;
  const auto known = std::find_if(addOns.begin(), addOns.end(), [&](const auto& a) { return a.first == addOn; });
  if (known == addOns.end())
    addOns.emplace_back(addOn, lines);
  else
    known->second += lines;
}

// The add-on given with a symbol: one read on enough lines, more than twice as many as any other.
std::string BelievedAddOn(const Reading& reading) {
  const auto most = std::max_element(reading.addOns.begin(), reading.addOns.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  if (most == reading.addOns.end() || most->second < kLeastLines) return "";
  for (const auto& other : reading.addOns)
    if (&other != &*most && most->second <= 2 * other.second) return "";
  return most->first;
}

struct Point {
  double x = 0, y = 0;
};

Point CentreOf(const std::array<int32_t, 8>& c) {
  return {(c[0] + c[2] + c[4] + c[6]) / 4.0, (c[1] + c[3] + c[5] + c[7]) / 4.0};
}

// Whether two boxes stand for one place: their middles lie within half the longer one's length of
// each other along the bars' reading direction, and within half the taller one's height across
// it (a few pixels more for a box whose bars could hardly be followed). Symbols stacked above each
// other on a label are apart however long they are.
bool SamePlace(const std::array<int32_t, 8>& a, const std::array<int32_t, 8>& b) {
  const double ax = a[2] - a[0], ay = a[3] - a[1], length = std::hypot(ax, ay);
  if (length == 0) return false;
  const Point p = CentreOf(a), q = CentreOf(b);
  const double dx = q.x - p.x, dy = q.y - p.y;
  const double along = std::abs(dx * ax + dy * ay) / length, across = std::abs(dx * ay - dy * ax) / length;
  auto side = [](const std::array<int32_t, 8>& c, int from, int to) {
    return std::hypot(c[2 * to] - c[2 * from], c[2 * to + 1] - c[2 * from + 1]);
  };
  const double longer = std::max(side(a, 0, 1), side(b, 0, 1)), taller = std::max(side(a, 0, 3), side(b, 0, 3));
  return along < longer / 2 && across < taller / 2 + std::max(2.0, 0.05 * longer);
}

// Two readings of one place: a symbol turned about 45 degrees reads on rows and on columns alike,
// and lines far apart across one symbol come back as results of their own.
bool SamePlace(const Reading& a, const Reading& b) { return SamePlace(a.outline.corners, b.outline.corners); }

bool SameSymbol(const Reading& a, const Reading& b) {
  return a.symbology == b.symbology && a.text.main == b.text.main && SamePlace(a, b);
}

// One symbol read in several passes, or with its add-on on some lines and bare on others: judged
// on all the lines that read it, placed by the reading of the most lines, given with its add-on.
// Lines of one direction reach as far across the bars as those of all the passes.
void Fold(Reading& same, Reading&& reading) {
  const int lines = same.lines + reading.lines;
  std::vector<std::pair<std::string, int>> addOns = same.addOns;
  for (const auto& [addOn, count] : reading.addOns) CountAddOn(addOns, addOn, count);
  const unsigned passes = same.passes | reading.passes;
  const bool alike = same.line.vertical == reading.line.vertical;
  const LineReading first = alike && reading.line.line < same.line.line ? reading.line : same.line;
  const LineReading last = alike && reading.last.line > same.last.line ? reading.last : same.last;
  if (reading.lines > same.lines) same = std::move(reading);
  same.lines = lines;
  same.addOns = std::move(addOns);
  same.passes = passes;
  if (alike) same.line = first, same.last = last;
}

// A pass reads at most this many lines, evenly spread over the picture.
constexpr int kMostLinesAPass = 4096;

// Whether a line's reading continues the symbol last read at `last`: the library's own rule, the
// line no further from the last than half the symbol's length, across the bars and along them.
bool Continues(const LineReading& last, const LineReading& read) {
  const int length = std::abs(last.end - last.start);
  const bool forwards = last.end >= last.start, readForwards = read.end >= read.start;
  return forwards == readForwards && read.line - last.line <= length / 2 &&
         std::abs((read.start + read.end) - (last.start + last.end)) <= length;
}

// The symbols the library reads on each line of the picture, rows (vertical false) or columns,
// each line cut at its own threshold unless every line is cut at the middle grey level
// (`atTheMiddleLevel`), grouped into symbols read on neighbouring lines.
std::vector<Reading> ReadLineByLine(const DibPixels& pixels, bool vertical, bool atTheMiddleLevel) {
  ZXing::DecodeHints hints = Hints();
  if (atTheMiddleLevel) hints.setBinarizer(ZXing::Binarizer::FixedThreshold);
  const int lineCount = vertical ? pixels.width : pixels.height;
  const int step = std::max(1, (lineCount + kMostLinesAPass - 1) / kMostLinesAPass);
  std::vector<Reading> symbols;
  std::vector<std::vector<LineReading>> reads;  // of each symbol
  for (int line = 0; line < lineCount; line += step) {
    for (const ZXing::Result& r : ZXing::ReadBarcodes(LineView(pixels, vertical, line), hints)) {
      const Symbology* symbology = SymbologyOf(r.format());
      if (symbology == nullptr || !r.isValid()) continue;
      const LineReading read = ReadingOf(r, vertical, line);
      const SplitText text = Split(r);
      const auto same = std::find_if(symbols.begin(), symbols.end(), [&](const Reading& s) {
        return s.symbology == symbology && s.text.main == text.main && Continues(s.last, read);
      });
      if (same == symbols.end()) {
        Reading symbol;
        symbol.source = &pixels, symbol.symbology = symbology, symbol.format = r.format();
        symbol.gs1 = r.symbologyIdentifier() == "]C1";
        symbol.line = symbol.last = read;
        symbol.text = text;
        symbol.lines = 1;
        CountAddOn(symbol.addOns, text.addOn, 1);
        symbols.push_back(std::move(symbol));
        reads.push_back({read});
        continue;
      }
      same->last = read;
      ++same->lines;
      CountAddOn(same->addOns, text.addOn, 1);
      reads[static_cast<size_t>(same - symbols.begin())].push_back(read);
    }
  }
  for (size_t k = 0; k < symbols.size(); ++k) symbols[k].middle = reads[k][reads[k].size() / 2];
  return symbols;
}

void AddReadings(const DibPixels& pixels, bool vertical, std::vector<Reading>& readings, Pass pass) {
  for (Reading& reading : ReadLineByLine(pixels, vertical, pass == kMiddleLevel)) {
    reading.passes = pass;
    reading.outline = OutlineOf(pixels, reading.middle);
    if (CarriesAddOns(reading.format)) ReachGuardBars(pixels, ModulesOf(reading.format), reading.outline);
    const auto same =
        std::find_if(readings.begin(), readings.end(), [&](const Reading& o) { return SameSymbol(o, reading); });
    if (same == readings.end()) {
      readings.push_back(std::move(reading));
      continue;
    }
    Fold(*same, std::move(reading));
  }
}

// One place holds one symbol: of different values read there, a value is believed only when it
// read on more than twice the lines of every other. A misread of damaged or reversed bars often
// stands beside the true value read on many more lines.
bool OutreadsItsRivals(const Reading& reading, const std::vector<Reading>& readings) {
  for (const Reading& other : readings)
    if (&other != &reading && other.text.main != reading.text.main && SamePlace(other, reading) &&
        reading.lines <= 2 * other.lines)
      return false;
  return true;
}

// A check of one digit in ten, or none at all: a misread of such a symbol passes its check by
// chance once in ten. Code 39's check character is optional and its characters are strict; it
// counts here all the same.
bool WeaklyChecked(ZXing::BarcodeFormat format) {
  return CarriesAddOns(format) || format == ZXing::BarcodeFormat::ITF || format == ZXing::BarcodeFormat::Codabar ||
         format == ZXing::BarcodeFormat::Code39;
}

// A symbol is believed when it read alike on at least three lines whose bars are a tenth of its
// length tall or more: printed bars are at least that tall, while noise that happens to read as a
// symbol does so on a single line or on the few that one blot spans. A strong check (Code 128,
// Code 93) makes a misread of such lines rare, so those bars may be measured by following them
// from the reading line. A weak one (WeaklyChecked) lets damaged or reversed bars read as another
// value on a few neighbouring lines, whose check digit then passes by chance once in ten: such a
// symbol must read on lines that themselves lie a tenth of its length apart.
// The lines that read a symbol reach across its bars as far as the lines read again one by one
// must (LeastReadSpread): a quarter of the band of lines crossing every bar where the bars are
// short, as a book's symbol's are beside its add-on.
bool ReadAcrossEnoughOfTheBars(const Reading& reading) {
  const double spread = LeastReadSpread(reading.outline);
  return reading.lines >= kLeastLines && spread > 0 && reading.Spread() >= spread;
}

bool Believed(const Reading& reading) {
  if (reading.lines < kLeastLines) return false;
  if (!WeaklyChecked(reading.format)) {
    const double height = std::max<double>(reading.outline.height, reading.Spread());
    return height >= kLeastHeightPerLength * reading.outline.length;
  }
  return ReadAcrossEnoughOfTheBars(reading) || ReadAgainAcrossTheBars(*reading.source, reading.line.vertical,
                                                                      reading.format, reading.text.main,
                                                                      reading.outline);
}

// A value read only where every line is cut at the middle grey level, while a line's own threshold
// reads another value at that place: a threshold set wrong for the picture's light runs the same
// misread along many lines, and is believed only where nothing else reads there.
bool ContradictedByOwnThresholds(const Reading& reading, const std::vector<Reading>& readings) {
  if (reading.passes != kMiddleLevel) return false;
  return std::any_of(readings.begin(), readings.end(), [&](const Reading& other) {
    return other.text.main != reading.text.main && (other.passes & ~kMiddleLevel) != 0 && SamePlace(other, reading);
  });
}

bool Judged(const Reading& reading, const std::vector<Reading>& readings) {
  return OutreadsItsRivals(reading, readings) && !ContradictedByOwnThresholds(reading, readings) && Believed(reading);
}

// The box about a symbol's outline, a tenth of its length wider on every side, within the picture.
struct Box {
  int left, top, width, height;
};

Box BoxAbout(const SymbolOutline& outline, int width, int height) {
  const std::array<int32_t, 8>& c = outline.corners;
  const int margin = static_cast<int>(std::lround(0.1 * outline.length)) + 2;
  const int left = std::max(0, std::min({c[0], c[2], c[4], c[6]}) - margin);
  const int top = std::max(0, std::min({c[1], c[3], c[5], c[7]}) - margin);
  const int right = std::min(width - 1, std::max({c[0], c[2], c[4], c[6]}) + margin);
  const int bottom = std::min(height - 1, std::max({c[1], c[3], c[5], c[7]}) + margin);
  return {left, top, std::max(0, right - left + 1), std::max(0, bottom - top + 1)};
}

// Whether the symbol's part of the picture, its lines cut at the middle grey level rather than at
// the library's own threshold of each line, reads another value of the symbology there on more
// lines than this one, and on enough lines to be believed: then the place holds no value with
// certainty. A weakly checked symbol whose modules a picture hardly resolves (a small photo
// enlarged for a second reading) may read alike on many lines as a value whose check digit passes
// by chance, while the other cut reads the true one.
bool ContradictedAtTheMiddleLevel(const DibPixels& pixels, const Reading& reading) {
  const Box box = BoxAbout(reading.outline, pixels.width, pixels.height);
  if (box.width < 8 || box.height < 8) return false;
  const DibPixels part = pixels.Part(box.left, box.top, box.width, box.height);
  int own = 0;
  std::vector<std::pair<std::string, int>> others;
  for (const Reading& other : ReadLineByLine(part, reading.line.vertical, true)) {
    if (other.symbology != reading.symbology) continue;
    if (other.text.main == reading.text.main) {
      own += other.lines;
      continue;
    }
    const auto known =
        std::find_if(others.begin(), others.end(), [&](const auto& o) { return o.first == other.text.main; });
    if (known == others.end())
      others.emplace_back(other.text.main, other.lines);
    else
      known->second += other.lines;
  }
  return std::any_of(others.begin(), others.end(),
                     [&](const auto& o) { return o.second >= kLeastLines && o.second > own; });
}

void AddBelieved(const DibPixels& pixels, const std::vector<Reading>& readings, std::vector<FoundSymbol>& found) {
  for (const Reading& reading : readings) {
    if (!Judged(reading, readings)) continue;
    if (WeaklyChecked(reading.format) && ContradictedAtTheMiddleLevel(pixels, reading)) continue;
    found.push_back(SymbolOf(reading.gs1, *reading.symbology, reading.text.main, reading.outline));
    const std::string addOn = BelievedAddOn(reading);
    if (!addOn.empty()) AddAddOn(*reading.source, reading.format, reading.middle, addOn, found);
  }
}

bool AnyBelieved(const std::vector<Reading>& readings) {
  return std::any_of(readings.begin(), readings.end(),
                     [&](const Reading& reading) { return Judged(reading, readings); });
}

bool SamePlace(const FoundSymbol& a, const FoundSymbol& b) { return SamePlace(a.corners, b.corners); }

// The symbols of the reader's own scan lines beside the library's: one the library read too
// (Code 39), or one read on both rows and columns, is given once; where the two decoders read one
// place of one symbology as different values, neither is given. A 2 of 5 symbol where another
// symbology's symbol stands is a stretch of that symbol's bars, and is not given.
void AddOwnSymbols(std::vector<FoundSymbol>& own, std::vector<FoundSymbol>& found) {
  const size_t library = found.size();
  std::vector<bool> refused(library, false);
  for (FoundSymbol& symbol : own) {
    bool keep = true;
    for (size_t i = 0; i < found.size(); ++i) {
      if (!SamePlace(found[i], symbol)) continue;
      if (found[i].type != symbol.type) {
        keep = keep && symbol.type == kTypeCode39;
        continue;
      }
      keep = false;
      if (i < library && found[i].value != symbol.value) refused[i] = true;
    }
    if (keep) found.push_back(std::move(symbol));
  }
  for (size_t i = library; i-- > 0;)
    if (refused[i]) found.erase(found.begin() + static_cast<std::ptrdiff_t>(i));
}

// Pictures up to this size (a photo's) are read twice more; a page's symbols are printed and
// scanned, not photographed, and reading its millions of pixels again would double its time.
constexpr int64_t kMostReadAgainPixels = 3000000;

// Rows first; the thorough mode reads the columns as well, the quick one only when the rows
// gave nothing, so that a page turned a quarter still reads. A photo is read again in the same
// way with every line cut at the middle grey level, where a line's own threshold is led astray by
// its glare and shadow, and in a sharpened copy, where blur has run narrow bars and spaces
// together: in the thorough mode always, in the quick one when nothing was believed yet. A symbol
// read in several of these is one, judged on the lines of all. The readings of both directions
// are judged together, as one symbol may read both ways. The symbologies the reader decodes
// itself come from the picture's own pixels.
std::vector<FoundSymbol> RecogniseLinear(const DibPixels& pixels, int32_t performance, const ScanStart&) {
  std::vector<Reading> readings;
  AddReadings(pixels, false, readings, kOwnThreshold);
  std::vector<FoundSymbol> own = ReadOnScanLines(pixels, false);
  const bool columns = performance == 1 || (own.empty() && !AnyBelieved(readings));
  if (columns) {
    AddReadings(pixels, true, readings, kOwnThreshold);
    for (FoundSymbol& symbol : ReadOnScanLines(pixels, true)) own.push_back(std::move(symbol));
  }
  SharpenedPicture sharpened;
  if (static_cast<int64_t>(pixels.width) * pixels.height <= kMostReadAgainPixels &&
      (performance == 1 || (own.empty() && !AnyBelieved(readings)))) {
    Sharpen(pixels, sharpened);
    for (const bool vertical : {false, true}) {
      if (vertical && !columns) continue;
      AddReadings(pixels, vertical, readings, kMiddleLevel);
      AddReadings(sharpened.pixels, vertical, readings, kSharpened);
    }
  }
  std::vector<FoundSymbol> found;
  AddBelieved(pixels, readings, found);
  AddOwnSymbols(own, found);
  return found;
}

}  // namespace
}  // namespace vxbarcode

extern "C" {

const char* VxPluginVersion(void) { return "1.0.5.0"; }
int32_t VXBARCODE1DREADER_GetVersion(void) { return vxbarcode::kVersion; }
int32_t VXBARCODE1DREADER_SetPerformance(uint32_t scanner, int32_t mode) {
  return vxbarcode::SetPerformance(scanner, mode) ? 1 : 0;
}
VXBARCODE_SHARED_EXPORTS(VXBARCODE1DREADER, vxbarcode::RecogniseLinear, vxbarcode::kBilevelAndTrueColour)

int32_t VXBARCODE1DREADER_GetBarcodeType(uint32_t barcode) {
  return vxbarcode::FieldOf(barcode, &vxbarcode::FoundSymbol::type);
}
double VXBARCODE1DREADER_GetSkewAngle(uint32_t barcode) {
  return vxbarcode::FieldOf(barcode, &vxbarcode::FoundSymbol::skew);
}
int32_t VXBARCODE1DREADER_HasCheckSum(uint32_t barcode) {
  return vxbarcode::FieldOf(barcode, &vxbarcode::FoundSymbol::checksum) ? 1 : 0;
}

}  // extern "C"
