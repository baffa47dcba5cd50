#include "matrix_patches.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "matrix_dmtx.h"
#include "matrix_grey.h"
#include "matrix_zxing.h"

namespace vxbarcode {
namespace {

// A patch is read with a quiet margin of a quarter of its side about it, at least this many pixels.
constexpr double kMarginShare = 0.25;
constexpr int kLeastMargin = 8;
// libdmtx looks for edges from half the patch's shorter side, but no more than 40 pixels (a
// photo's grain may join a small symbol to the whole picture), to one and a half times its
// longer one, from this many starts.
constexpr double kLeastEdgeShare = 0.5;
constexpr double kMostLeastEdge = 40;
constexpr double kMostEdgeShare = 1.5;
constexpr int kPatchStarts = 4000;
// Patches up to this many pixels across are read enlarged twice; larger ones have modules large
// enough as they are.
constexpr int kEnlarged = 2;
constexpr int kMostEnlargedSide = 400;
// The sharpenings of the enlarged copy (Sharpened's radius in enlarged pixels, and amount): the
// first parts the modules of symbols blurred by up to about half a module, the second, milder
// one reads JPEG-damaged ones the first overdoes and checks what the first read.
struct Sharpening {
  double sigma, amount;
};
enum Way { kStrong, kMild };
constexpr Sharpening kSharpenings[] = {{5, 8}, {3, 5}};
// The blurred symbols the sharpened copies read are up to about 120 pixels across, and the modules
// of larger ones are large enough for blur of a fraction of them to leave them apart; a larger
// patch read sharpened, most often a busy part of a photo, costs a tenth of a second or more for
// the sharpening alone.
constexpr int kMostSharpenedSide = 240;
// One libdmtx search of a sharpened copy takes at most this long: on grain the sharpening has
// made into edges its region starts may run on for most of a second.
constexpr std::chrono::milliseconds kReadTime{40};
// A symbol of which at most this share of modules is in doubt in the sharpened copy it was read
// in reads plainly there (the symbols read on blurred pages: up to 0.13, most below 0.06).
constexpr double kMostDoubtWhenSharpened = 0.1;

// The first symbol libdmtx read in a sharpened copy of a patch, corners on the picture, with the
// share of its modules in doubt there.
struct SharpRead {
  std::optional<FoundSymbol> symbol;
  double doubt = 1;
};

struct Patch {
  PixelArea ink;   // the patch itself
  PixelArea area;  // with its margin, within the picture
  int factor;      // of the enlarged copies
  // Made on first use: the enlarged copy serves ZXing and both sharpenings, and each sharpened
  // reading serves its own turn and the check of the other.
  mutable std::optional<GreyPicture> enlarged;
  mutable std::optional<SharpRead> sharpened[2];
};

PixelArea WithMargin(const PixelArea& patch, int width, int height) {
  const int margin = std::max(kLeastMargin, static_cast<int>(std::max(patch.width, patch.height) * kMarginShare));
  const int left = std::max(0, patch.left - margin), top = std::max(0, patch.top - margin);
  const int right = std::min(width, patch.left + patch.width + margin);
  const int bottom = std::min(height, patch.top + patch.height + margin);
  return {left, top, right - left, bottom - top};
}

bool CoveredByFound(const PixelArea& patch, const std::vector<FoundSymbol>& found) {
  const double x = patch.left + patch.width / 2.0, y = patch.top + patch.height / 2.0;
  return std::any_of(found.begin(), found.end(), [&](const FoundSymbol& s) { return Covers(s, x, y); });
}

// The patch's ink in the copy of its area enlarged `factor` times: symbols start there.
PixelArea InkIn(const Patch& patch, int factor) {
  return {(patch.ink.left - patch.area.left) * factor, (patch.ink.top - patch.area.top) * factor,
          patch.ink.width * factor, patch.ink.height * factor};
}

DmtxLimits LimitsFor(const Patch& patch, int factor) {
  const PixelArea& ink = patch.ink;
  const double least = std::min(std::min(ink.width, ink.height) * kLeastEdgeShare, kMostLeastEdge);
  return {static_cast<int>(least * factor), static_cast<int>(std::max(ink.width, ink.height) * kMostEdgeShare * factor),
          kPatchStarts};
}

// A symbol read on a patch, and whether its reading checked out on its own (see PatchJudge): ZXing
// checks what it reads as strictly as on the whole picture, where its symbols are given as read.
struct PatchRead {
  FoundSymbol symbol;
  bool checked = false;
};

// What one way of reading gives on a patch, corners on the picture.
using Reading = std::vector<PatchRead> (*)(const DibPixels& pixels, const Patch& patch, const SearchBudget& budget);

std::vector<PatchRead> Placed(const std::vector<FoundSymbol>& read, const Patch& patch, int factor, bool checked) {
  std::vector<PatchRead> placed;
  for (const FoundSymbol& symbol : read) {
    placed.push_back({symbol, checked});
    PlaceEnlargedCorners(placed.back().symbol, factor, patch.area.left, patch.area.top);
  }
  return placed;
}

const GreyPicture& EnlargedPatch(const DibPixels& pixels, const Patch& patch) {
  if (!patch.enlarged) patch.enlarged = EnlargedPart(pixels, patch.area, patch.factor);
  return *patch.enlarged;
}

std::vector<PatchRead> ZxingAsItIs(const DibPixels& pixels, const Patch& patch, const SearchBudget&) {
  const PixelArea& a = patch.area;
  return Placed(ZxingSymbolsOn(pixels.Part(a.left, a.top, a.width, a.height)), patch, 1, true);
}

std::vector<PatchRead> ZxingEnlarged(const DibPixels& pixels, const Patch& patch, const SearchBudget&) {
  if (patch.factor == 1) return {};
  return Placed(ZxingSymbolsOn(EnlargedPatch(pixels, patch).View()), patch, patch.factor, true);
}

// A patch that spans the picture (a photo's grain joined into one) is the picture libdmtx's scan
// has looked over before the patches are read: only ZXing and the sharpened copies see it anew.
std::vector<PatchRead> DmtxAsItIs(const DibPixels& pixels, const Patch& patch, const SearchBudget& budget) {
  if (SpansThePicture(patch.ink, pixels)) return {};
  const PixelArea& a = patch.area;
  std::optional<FoundSymbol> symbol =
      DmtxSymbolOn(pixels.Part(a.left, a.top, a.width, a.height), InkIn(patch, 1), LimitsFor(patch, 1), budget.Within(kReadTime));
  return symbol ? Placed({std::move(*symbol)}, patch, 1, false) : std::vector<PatchRead>{};
}

const SharpRead& DmtxSharpened(const DibPixels& pixels, const Patch& patch, Way way, const SearchBudget& budget) {
  std::optional<SharpRead>& read = patch.sharpened[way];
  if (read) return *read;
  const Sharpening& sharpening = kSharpenings[way];
  const GreyPicture sharp = Sharpened(EnlargedPatch(pixels, patch), sharpening.sigma, sharpening.amount);
  read.emplace();
  read->symbol =
      DmtxSymbolOn(sharp.View(), InkIn(patch, patch.factor), LimitsFor(patch, patch.factor), budget.Within(kReadTime));
  if (read->symbol) {
    read->doubt = ShareOfDoubtfulModules(sharp.View(), *read->symbol);
    PlaceEnlargedCorners(*read->symbol, patch.factor, patch.area.left, patch.area.top);
  }
  return *read;
}

// A symbol read in one sharpened copy checks out where its modules read plainly there, or where
// the copy sharpened the other way reads the same value.
std::vector<PatchRead> DmtxSharpenedOneWay(const DibPixels& pixels, const Patch& patch, Way one, Way other,
                                           const SearchBudget& budget) {
  const SharpRead& read = DmtxSharpened(pixels, patch, one, budget);
  if (!read.symbol) return {};
  bool checked = read.doubt <= kMostDoubtWhenSharpened;
  if (!checked) {
    const SharpRead& again = DmtxSharpened(pixels, patch, other, budget);
    checked = again.symbol && again.symbol->value == read.symbol->value;
  }
  return {{*read.symbol, checked}};
}

// Only patches up to kMostSharpenedSide, all of them read enlarged, are read sharpened.
static_assert(kMostSharpenedSide <= kMostEnlargedSide);
bool WorthSharpening(const Patch& patch) {
  return std::max(patch.ink.width, patch.ink.height) <= kMostSharpenedSide;
}

std::vector<PatchRead> DmtxSharpenedStrongly(const DibPixels& pixels, const Patch& patch, const SearchBudget& budget) {
  if (!WorthSharpening(patch)) return {};
  return DmtxSharpenedOneWay(pixels, patch, kStrong, kMild, budget);
}

std::vector<PatchRead> DmtxSharpenedMildly(const DibPixels& pixels, const Patch& patch, const SearchBudget& budget) {
  if (!WorthSharpening(patch)) return {};
  return DmtxSharpenedOneWay(pixels, patch, kMild, kStrong, budget);
}

}  // namespace

bool SpansThePicture(const PixelArea& patch, const DibPixels& pixels) {
  return patch.width == pixels.width && patch.height == pixels.height;
}

void ReadPatches(const DibPixels& pixels, const std::vector<PixelArea>& patches, const PatchJudge& believe,
                 std::vector<FoundSymbol>& found, const PatchTimes& times, const SearchBudget& budget) {
  SearchBudget share = budget.Within(times.first);
  int withoutSymbol = 0;
  for (const PixelArea& ink : patches) {
    if (withoutSymbol >= times.mostInARowWithoutSymbol) return;
    const Patch patch{ink, WithMargin(ink, pixels.width, pixels.height),
                      std::max(ink.width, ink.height) <= kMostEnlargedSide ? kEnlarged : 1, {}, {}};
    bool tried = false, read = false;
    for (const Reading reading : {ZxingAsItIs, ZxingEnlarged, DmtxAsItIs, DmtxSharpenedStrongly, DmtxSharpenedMildly}) {
      if (share.Spent() || found.size() >= kMaxSymbols) return;
      if (CoveredByFound(patch.ink, found)) break;
      tried = true;
      for (PatchRead& r : reading(pixels, patch, share))
        if (believe(r.symbol, r.checked)) read = AddUnlessKnown(found, std::move(r.symbol)) || read;
      if (!read) continue;
      // A page of many damaged symbols keeps the reading going for as long as it finds new ones.
      share = budget.Within(times.renewed);
      break;
    }
    if (tried) withoutSymbol = read ? 0 : withoutSymbol + 1;
  }
}

}  // namespace vxbarcode
