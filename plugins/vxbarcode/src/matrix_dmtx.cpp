// libdmtx counts rows from the bottom, so the pixels are read in place in whichever order they are
// stored and only the corners are turned to top-down rows. The reader walks the library's own scan
// order itself and hands it only the pixels that can start a symbol.
#include "matrix_dmtx.h"

#include <dmtx.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "matrix_geometry.h"
#include "matrix_scan_order.h"
#include "matrix_seeds.h"

namespace vxbarcode {
namespace {

constexpr uint8_t kGroupSeparator = 0x1D;
// Around a symbol found by ZXing: a margin of a quarter of its side, edges of 60 % to 150 % of its
// sides, and a few hundred starts, which meet it from its first edges.
constexpr double kFitMargin = 0.25;
constexpr int kLeastFitMargin = 4;
constexpr double kFitLeastEdge = 0.6;
constexpr double kFitMostEdge = 1.5;
constexpr int kFitStarts = 400;
// A seed this close outside a known symbol's corners lies on its edge.
constexpr double kEdgeMargin = 2;
// How many scan steps go by between looks at the clock.
constexpr unsigned kStepsAClockLook = 4096;

struct ImageDeleter {
  void operator()(DmtxImage* image) const { dmtxImageDestroy(&image); }
};
struct DecodeDeleter {
  void operator()(DmtxDecode* decode) const { dmtxDecodeDestroy(&decode); }
};
struct RegionDeleter {
  void operator()(DmtxRegion* region) const { dmtxRegionDestroy(&region); }
};
struct MessageDeleter {
  void operator()(DmtxMessage* message) const { dmtxMessageDestroy(&message); }
};

// Corner (u, v) of the fitted symbol square: (0, 1) is its top-left as the symbol reads.
void PutCorner(const DmtxRegion& region, int height, double u, double v, int32_t* corner) {
  DmtxVector2 point{u, v};
  DmtxMatrix3 fit;
  std::copy(&region.fit2raw[0][0], &region.fit2raw[0][0] + 9, &fit[0][0]);
  dmtxMatrix3VMultiplyBy(&point, fit);
  corner[0] = static_cast<int32_t>(std::lround(point.X));
  corner[1] = height - 1 - static_cast<int32_t>(std::lround(point.Y));
}

// The library writes every FNC1 as a group separator, the leading one that marks GS1 data too;
// values keep the separators between element strings only, as stored. Binary data stops at its
// first NUL: the value crosses the interface as a C string.
std::string ValueOf(const DmtxMessage& message) {
  std::string value(reinterpret_cast<const char*>(message.output), static_cast<size_t>(message.outputIdx));
  if (!value.empty() && static_cast<uint8_t>(value.front()) == kGroupSeparator) value.erase(0, 1);
  return value.substr(0, value.find('\0'));
}

FoundSymbol SymbolOf(const DmtxRegion& region, const DmtxMessage& message, int height) {
  FoundSymbol found;
  found.value = ValueOf(message);
  found.rows = dmtxGetSymbolAttribute(DmtxSymAttribSymbolRows, region.sizeIdx);
  found.columns = dmtxGetSymbolAttribute(DmtxSymAttribSymbolCols, region.sizeIdx);
  PutCorner(region, height, 0, 1, &found.corners[0]);
  PutCorner(region, height, 1, 1, &found.corners[2]);
  PutCorner(region, height, 1, 0, &found.corners[4]);
  PutCorner(region, height, 0, 0, &found.corners[6]);
  return found;
}

// One libdmtx decoder over a view of the picture.
class DmtxSearch {
 public:
  DmtxSearch(const DibPixels& view, const DmtxLimits& limits) : view_(view) {
    if (std::max(view.width, view.height) < kLeastLongerSide) return;
    const int pack = view.bytesPerPixel == 1 ? DmtxPack8bppK : DmtxPack24bppBGR;
    image_.reset(dmtxImageCreate(const_cast<uint8_t*>(view.FirstStoredRow()), view.width, view.height, pack));
    if (!image_) return;
    const size_t padding = view.StoredStride() - static_cast<size_t>(view.width) * view.bytesPerPixel;
    dmtxImageSetProp(image_.get(), DmtxPropRowPadBytes, static_cast<int>(padding));
    dmtxImageSetProp(image_.get(), DmtxPropImageFlip, view.StoredBottomUp() ? DmtxFlipY : DmtxFlipNone);
    decode_.reset(dmtxDecodeCreate(image_.get(), 1));
    if (!decode_) return;
    dmtxDecodeSetProp(decode_.get(), DmtxPropFnc1, kGroupSeparator);
    if (limits.leastEdge > 0) dmtxDecodeSetProp(decode_.get(), DmtxPropEdgeMin, limits.leastEdge);
    if (limits.mostEdge > 0) dmtxDecodeSetProp(decode_.get(), DmtxPropEdgeMax, limits.mostEdge);
  }

  bool Ready() const { return decode_ != nullptr; }

  // The library's whole-picture scan order over the area its properties name.
  MatrixScanOrder Order() const {
    DmtxDecode* d = decode_.get();
    return MatrixScanOrder(dmtxDecodeGetProp(d, DmtxPropXmin), dmtxDecodeGetProp(d, DmtxPropXmax),
                           dmtxDecodeGetProp(d, DmtxPropYmin), dmtxDecodeGetProp(d, DmtxPropYmax),
                           dmtxDecodeGetProp(d, DmtxPropScanGap) / dmtxDecodeGetProp(d, DmtxPropScale));
  }

  // The symbol whose region starts at (x, y), rows counted from the bottom, if one decodes there.
  std::optional<FoundSymbol> TryStart(int x, int y) {
    std::unique_ptr<DmtxRegion, RegionDeleter> region(dmtxRegionScanPixel(decode_.get(), x, y));
    if (!region) return std::nullopt;
    std::unique_ptr<DmtxMessage, MessageDeleter> message(
        dmtxDecodeMatrixRegion(decode_.get(), region.get(), DmtxUndefined));
    if (!message) return std::nullopt;
    return SymbolOf(*region, *message, view_.height);
  }

 private:
  const DibPixels& view_;
  std::unique_ptr<DmtxImage, ImageDeleter> image_;
  std::unique_ptr<DmtxDecode, DecodeDeleter> decode_;
};

// The symbols a scan knows of, put in the order in which it meets them.
class MetSymbols {
 public:
  explicit MetSymbols(std::vector<FoundSymbol> known) : known_(std::move(known)), met_(known_.size(), false) {}

  // Meets the known symbol that covers (x, y), top-down pixels; false when none does.
  bool MeetAt(int x, int y) {
    for (size_t k = 0; k < known_.size(); ++k)
      if (Covers(known_[k], x, y, kEdgeMargin)) return Meet(k);
    return false;
  }
  // Meets the known symbol that `symbol` stands for, else adds it as met now; true when added.
  bool MeetOrAdd(FoundSymbol symbol) {
    for (size_t k = 0; k < known_.size(); ++k)
      if (SameSymbol(known_[k], symbol)) {
        Meet(k);
        return false;
      }
    known_.push_back(std::move(symbol));
    met_.push_back(false);
    Meet(known_.size() - 1);
    return true;
  }
  bool Knows(const FoundSymbol& symbol) const {
    return std::any_of(known_.begin(), known_.end(), [&](const FoundSymbol& k) { return SameSymbol(k, symbol); });
  }
  bool AllMet() const { return order_.size() == known_.size(); }
  size_t MetCount() const { return order_.size(); }
  // The met symbols in order, then those never met.
  std::vector<FoundSymbol> Ordered() && {
    std::vector<FoundSymbol> ordered;
    for (size_t k : order_) ordered.push_back(std::move(known_[k]));
    for (size_t k = 0; k < known_.size(); ++k)
      if (!met_[k]) ordered.push_back(std::move(known_[k]));
    return ordered;
  }

 private:
  bool Meet(size_t k) {
    if (!met_[k]) order_.push_back(k);
    met_[k] = true;
    return true;
  }
  std::vector<FoundSymbol> known_;
  std::vector<bool> met_;
  std::vector<size_t> order_;
};

// libdmtx reads neither mirrored symbols nor the sizes of the rectangular extension.
bool DmtxReads(const FoundSymbol& symbol) {
  if (!RunsClockwise(symbol)) return false;
  for (int size = 0; size < DmtxSymbolSquareCount + DmtxSymbolRectCount; ++size)
    if (dmtxGetSymbolAttribute(DmtxSymAttribSymbolRows, size) == symbol.rows &&
        dmtxGetSymbolAttribute(DmtxSymAttribSymbolCols, size) == symbol.columns)
      return true;
  return false;
}

}  // namespace

// Group separators aside: libdmtx's value of a GS1 symbol may have lost them.
bool SameValue(const std::string& a, const std::string& b) {
  auto plain = [](std::string value) {
    std::erase(value, static_cast<char>(kGroupSeparator));
    return value;
  };
  return plain(a) == plain(b);
}

namespace {

// The symbols a fresh libdmtx search reads on `view`, in its own scan order, until `wanted` holds
// for one of them; corners on the view. Regions start only within `startArea` (top-down pixels
// of the view) where one is given.
template <class Wanted>
std::optional<FoundSymbol> SearchView(const DibPixels& view, const DmtxLimits& limits, const SearchBudget& budget,
                                      Wanted wanted, const std::optional<PixelArea>& startArea = std::nullopt) {
  DmtxSearch search(view, limits);
  if (!search.Ready()) return std::nullopt;
  MatrixScanOrder order = search.Order();
  const MatrixSeeds seeds(view, budget);
  auto within = [&](int x, int y) {
    if (!startArea) return true;
    const int top = view.height - 1 - y;
    return x >= startArea->left && x < startArea->left + startArea->width && top >= startArea->top &&
           top < startArea->top + startArea->height;
  };
  int starts = limits.starts, x = 0, y = 0;
  while (starts > 0 && order.Next(x, y)) {
    if (!within(x, y) || !seeds.MayStart(x, y)) continue;
    if (--starts % 64 == 0 && budget.Spent()) return std::nullopt;
    std::optional<FoundSymbol> fitted = search.TryStart(x, y);
    if (fitted && wanted(*fitted)) return fitted;
  }
  return std::nullopt;
}

// The same about `symbol`, in the part of the picture around it, looking for its own size;
// corners on the whole picture.
template <class Wanted>
std::optional<FoundSymbol> SearchAbout(const DibPixels& pixels, const FoundSymbol& symbol, const SearchBudget& budget,
                                       Wanted wanted) {
  const PixelArea area = AreaAbout(symbol, kFitMargin, kLeastFitMargin, pixels.width, pixels.height);
  if (area.width == 0) return std::nullopt;
  const DibPixels view = pixels.Part(area.left, area.top, area.width, area.height);
  const DmtxLimits limits{static_cast<int>(ShortestSide(symbol) * kFitLeastEdge),
                          static_cast<int>(std::ceil(LongestSide(symbol) * kFitMostEdge)), kFitStarts};
  return SearchView(view, limits, budget, [&](FoundSymbol& fitted) {
    MoveCorners(fitted, area.left, area.top);
    return wanted(fitted);
  });
}

}  // namespace

namespace {

// The luminance at a point of the picture, top-down pixels; -1 off it.
int LevelAt(const DibPixels& pixels, double x, double y) {
  const int px = static_cast<int>(std::lround(x)), py = static_cast<int>(std::lround(y));
  if (px < 0 || py < 0 || px >= pixels.width || py >= pixels.height) return -1;
  const uint8_t* pixel = pixels.Row(py) + static_cast<size_t>(px) * pixels.bytesPerPixel;
  return pixels.bytesPerPixel == 1 ? *pixel : Luminance(pixel);
}

}  // namespace

double ShareOfDoubtfulModules(const DibPixels& pixels, const FoundSymbol& symbol) {
  constexpr double kDoubtfulBand = 0.2;
  if (symbol.rows <= 0 || symbol.columns <= 0) return 1;
  const auto& c = symbol.corners;
  std::vector<int> levels;
  for (int r = 0; r < symbol.rows; ++r)
    for (int k = 0; k < symbol.columns; ++k) {
      const double u = (k + 0.5) / symbol.columns, v = (r + 0.5) / symbol.rows;
      const double x = (1 - v) * ((1 - u) * c[0] + u * c[2]) + v * ((1 - u) * c[6] + u * c[4]);
      const double y = (1 - v) * ((1 - u) * c[1] + u * c[3]) + v * ((1 - u) * c[7] + u * c[5]);
      const int level = LevelAt(pixels, x, y);
      if (level >= 0) levels.push_back(level);
    }
  if (levels.empty()) return 1;
  std::sort(levels.begin(), levels.end());
  const double dark = levels[levels.size() / 20], light = levels[levels.size() - 1 - levels.size() / 20];
  const double middle = (dark + light) / 2, band = kDoubtfulBand * (light - dark);
  const auto doubtful = std::count_if(levels.begin(), levels.end(), [&](int l) { return std::abs(l - middle) < band; });
  return static_cast<double>(doubtful) / static_cast<double>(levels.size());
}


void FitWithDmtx(const DibPixels& pixels, FoundSymbol& symbol, const SearchBudget& budget) {
  if (!DmtxReads(symbol)) return;
  const std::optional<FoundSymbol> fitted =
      SearchAbout(pixels, symbol, budget, [&](const FoundSymbol& f) { return SameValue(f.value, symbol.value); });
  if (!fitted) return;
  symbol.corners = fitted->corners;
  symbol.rows = fitted->rows;
  symbol.columns = fitted->columns;
}

std::optional<FoundSymbol> DmtxSymbolOn(const DibPixels& view, const PixelArea& startArea, const DmtxLimits& limits,
                                        const SearchBudget& budget) {
  return SearchView(view, limits, budget, [](const FoundSymbol&) { return true; }, startArea);
}

std::vector<std::string> DmtxValuesAbout(const DibPixels& pixels, const FoundSymbol& symbol,
                                         const SearchBudget& budget) {
  std::vector<std::string> values;
  SearchAbout(pixels, symbol, budget, [&](const FoundSymbol& f) {
    if (SameSymbol(f, symbol)) values.push_back(f.value);
    return !SameValue(f.value, symbol.value) && SameSymbol(f, symbol);
  });
  return values;
}

std::vector<FoundSymbol> ScanWithDmtx(const DibPixels& pixels, const MatrixSeeds& seeds, std::vector<FoundSymbol> known,
                                      const DmtxLimits& limits, const SearchBudget& budget) {
  DmtxSearch search(pixels, limits);
  if (!search.Ready()) return known;
  MetSymbols symbols(std::move(known));
  MatrixScanOrder order = search.Order();
  int starts = limits.starts, x = 0, y = 0;
  SearchBudget share = budget.Within(limits.time);
  unsigned steps = 0;
  while (order.Next(x, y) && symbols.MetCount() < kMaxSymbols) {
    if (++steps % kStepsAClockLook == 0 && share.Spent()) break;
    if (starts == 0 && symbols.AllMet()) break;
    if (!seeds.MayStart(x, y) || symbols.MeetAt(x, pixels.height - 1 - y) || starts == 0) continue;
    --starts;
    if (share.Spent()) break;
    std::optional<FoundSymbol> found = search.TryStart(x, y);
    if (found && !symbols.Knows(*found) && ShareOfDoubtfulModules(pixels, *found) > kMostDoubtfulModules) continue;
    // A page of many symbols keeps the scan going for as long as it keeps finding new ones: each
    // new symbol grants the scan its starts and its time afresh.
    if (found && symbols.MeetOrAdd(std::move(*found))) {
      starts = limits.starts;
      share = budget.Within(limits.time);
    }
  }
  return std::move(symbols).Ordered();
}

}  // namespace vxbarcode
