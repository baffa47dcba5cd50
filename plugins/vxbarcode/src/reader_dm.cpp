// The DataMatrix reader: ZXing finds most symbols fast, over the whole picture and over parts of
// it; libdmtx gives the symbols it finds the corners, rows and columns its own tools report, and
// its bounded scan of the whole picture adds what ZXing missed and puts every symbol in the order
// that scan meets it.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "../vxbarcode.h"
#include "matrix_areas.h"
#include "matrix_candidates.h"
#include "matrix_geometry.h"
#include "matrix_dmtx.h"
#include "matrix_finder.h"
#include "matrix_grey.h"
#include "matrix_patches.h"
#include "matrix_seeds.h"
#include "matrix_zxing.h"
#include "scanners.h"

namespace vxbarcode {
namespace {

constexpr int32_t kVersion = 100;
// Searching for small edges on a text-heavy page takes the better part of a minute; the smallest
// symbol side worth finding on paper is about 2.5 mm.
constexpr double kSmallestEdgeMillimetres = 2.5;
constexpr int kSmallestEdgePixels = 10;
// libdmtx's own scan tries this many region starts at most, for at most this long a megapixel of
// the picture within the bounds below, from its start and again from each new symbol it finds. A
// start costs a few microseconds where it fails at once, as on most of a page of text, to near a
// millisecond along the bars of a linear symbol or in a photo's grain. The scan runs coarse first
// and skips the symbols ZXing found, and is kept short, so that a photo without a symbol is let
// go soon; a page is only glanced over (below).
constexpr int kWholeScanStarts = 200000;
constexpr std::chrono::milliseconds kWholeScanTimeAMegapixel{20};
constexpr std::chrono::milliseconds kLeastWholeScanTime{50};
constexpr std::chrono::milliseconds kMostWholeScanTime{100};
// On a page, and on a photo where neither ZXing nor the patches show a symbol (no finder, and no
// patch without one that can hold a symbol but one spanning the whole picture, its grain), the
// scan looks the picture over briefly: this many starts, which a page of text runs through in a
// few dozen milliseconds, and a small photo's grain in about as few. A page's patches, read after
// the scan, give the symbols a whole scan would at a fraction of its cost. A photo with a symbol
// or a patch that can hold one is scanned whole: its one symbol, blurred or seen at a slant, may
// show no finder a patch can tell.
constexpr int kGlanceStarts = 4000;
constexpr int64_t kLeastPagePixels = 2000000;
// The candidate patches are read for this long, and again from each new symbol read on one: a
// page of text without a damaged symbol costs a quarter of a second more, one of many damaged
// symbols as long as it yields new ones.
constexpr std::chrono::milliseconds kPatchTime{250};
constexpr std::chrono::milliseconds kRenewedPatchTime{500};
// A page that has shown symbols has its patches without a finder read until this many in a row
// give none: they come widest first, and its damaged symbols among the first, before its words.
constexpr int kMostPatchesInARowWithoutSymbol = 2;
// Patches that show no finder (ShowsAFinder) are read for this long only, on a photo and on a page
// that has shown no symbol, and only those that can hold a symbol whose finder blur or damage has
// broken: 20 pixels across or more (such a symbol is read at 2 pixels a module or more, the
// smallest has 10), on a page only small ones about as wide as high (most such patches are words,
// long and low), on a photo any the search for patches gives, rectangular symbols' too, up to
// the whole picture (a symbol filling the photo joins its grain; the patch readers see it in
// smaller copies, where grain averages out).
constexpr std::chrono::milliseconds kPatchWithoutFinderTime{10};
constexpr int kLeastSideWithoutFinder = 20;
constexpr int kMostSideWithoutFinderOnAPage = 200;
constexpr double kMostElongationWithoutFinderOnAPage = 2;

bool IsPage(const DibPixels& pixels) {
  return static_cast<int64_t>(pixels.width) * pixels.height >= kLeastPagePixels;
}

bool WorthReadingWithoutFinder(const PixelArea& patch, const DibPixels& pixels) {
  const int longer = std::max(patch.width, patch.height), shorter = std::min(patch.width, patch.height);
  if (shorter < kLeastSideWithoutFinder) return false;
  return !IsPage(pixels) ||
         (longer <= kMostSideWithoutFinderOnAPage && longer <= kMostElongationWithoutFinderOnAPage * shorter);
}

// Patches of ink fainter than this over their paper are not looked at.
constexpr int kLeastPatchContrast = 40;
// Marks of less contrast than this are not told apart from paper and noise when looking for the
// areas that may hold a symbol; a symbol printed that faint is still read from the whole picture.
constexpr int kLeastContrast = 48;
// The safety net: however the picture looks, a scan answers what it found within this much of
// its thread's processor time (on the clock, on an idle machine), counted from the start of the
// engine's member where the engine names it, so that preparing the pixels counts too. Each step
// looks at the time before it begins and between small pieces of its work, so new work begins up
// to this much before the limit, which the piece under way may still take. A machine too busy to give the
// scan its time ends it on the clock all the same.
constexpr std::chrono::milliseconds kScanTimeLimit{3000};
constexpr std::chrono::milliseconds kLastStepTime{500};
constexpr std::chrono::milliseconds kScanClockLimit{12000};

int SmallestEdge(double dpi) {
  return std::max(kSmallestEdgePixels, static_cast<int>(std::lround(kSmallestEdgeMillimetres / 25.4 * dpi)));
}


// A symbol with fewer modules in doubt (ShareOfDoubtfulModules) than this reads plainly: no second
// reading is asked of it. The two misreads met had a fifth and a third of theirs in doubt.
constexpr double kDoubtWorthASecondReading = 0.1;

// Whether a symbol libdmtx's whole-picture scan alone found reads as another value to ZXing in
// an enlarged copy of its part of the picture, or to a fresh libdmtx search there. On a small or
// faint symbol libdmtx's error correction may pass on a region whose modules it sampled badly,
// and give another value; two readers that disagree give none.
bool ReadOtherwise(const DibPixels& pixels, const FoundSymbol& symbol, const SearchBudget& budget) {
  auto other = [&](const std::vector<std::string>& values) {
    return std::any_of(values.begin(), values.end(), [&](const std::string& v) { return !SameValue(v, symbol.value); });
  };
  return other(ZxingValuesAbout(pixels, symbol)) || other(DmtxValuesAbout(pixels, symbol, budget));
}

// New work begins up to the last step's time before the limit.
SearchBudget ScanBudget(const ScanStart& start) {
  return SearchBudget(start, kScanTimeLimit - kLastStepTime, kScanClockLimit - kLastStepTime);
}

// Whether a symbol a second search found may be given: few of its modules in doubt, and where
// more than a tenth are, no other reading of it.
bool Believable(const DibPixels& pixels, const FoundSymbol& symbol, const SearchBudget& budget) {
  const double doubt = ShareOfDoubtfulModules(pixels, symbol);
  return doubt <= kMostDoubtfulModules && (doubt <= kDoubtWorthASecondReading || !ReadOtherwise(pixels, symbol, budget));
}

std::chrono::milliseconds TimeFor(const DibPixels& pixels, std::chrono::milliseconds aMegapixel,
                                  std::chrono::milliseconds least, std::chrono::milliseconds most) {
  const double megapixels = static_cast<double>(pixels.width) * pixels.height / 1e6;
  return std::clamp(std::chrono::milliseconds(std::lround(aMegapixel.count() * megapixels)), least, most);
}

std::vector<FoundSymbol> RecogniseMatrix(const DibPixels& pixels, int32_t, const ScanStart& start) {
  if (std::max(pixels.width, pixels.height) < kLeastLongerSide) return {};
  const SearchBudget budget = ScanBudget(start);
  const int smallest = SmallestEdge(pixels.dpi);
  // A scan that follows another on the same clock reads the enlarged copy of a picture the first
  // found nothing in (the engine's second attempt at a small picture): the first has read that
  // picture whole and scanned or glanced over it, so the copy's whole is not read again as a
  // patch, and only a finder has the copy scanned whole: most patches without one are the
  // picture's grain grown larger.
  const bool followsAnother = start.earlierScans > 0;
  std::vector<FoundSymbol> found;
  std::vector<PixelArea> withFinder, withoutFinder;
  {
    GreyPicture grey = WipedGreyCopyOf(pixels, budget);
    if (grey.levels.empty()) return {};
    const DibPixels wiped = grey.View();
    const MatrixSeeds marks(wiped, budget);
    const std::vector<PixelArea> marked = MarkedAreas(marks, grey.width, grey.height, kLeastContrast, smallest);
    found = ReadWithZxing(grey, marks, marked, smallest, budget);
    // The symbols ZXing found are painted over on the copy by now.
    for (const PixelArea& patch : CandidatePatches(grey, smallest, kLeastPatchContrast, budget)) {
      if (budget.Spent()) break;
      if (ShowsAFinder(grey, patch))
        withFinder.push_back(patch);
      else if (!ShowsBars(grey, patch) && !(followsAnother && SpansThePicture(patch, pixels)))
        withoutFinder.push_back(patch);
    }
  }
  for (FoundSymbol& symbol : found) FitWithDmtx(pixels, symbol, budget);
  if (budget.Spent()) return found;
  const MatrixSeeds seeds(pixels, budget);
  const std::vector<FoundSymbol> known = found;
  const auto time = TimeFor(pixels, kWholeScanTimeAMegapixel, kLeastWholeScanTime, kMostWholeScanTime);
  const auto worthReading = [&](const PixelArea& patch) { return WorthReadingWithoutFinder(patch, pixels); };
  const bool mayHoldASymbol = std::any_of(withoutFinder.begin(), withoutFinder.end(), [&](const PixelArea& p) {
    return worthReading(p) && !SpansThePicture(p, pixels);
  });
  const bool glance = IsPage(pixels) || (found.empty() && withFinder.empty() && (followsAnother || !mayHoldASymbol));
  std::vector<FoundSymbol> scanned = ScanWithDmtx(
      pixels, seeds, std::move(found), {smallest, 0, glance ? kGlanceStarts : kWholeScanStarts, time}, budget);
  std::erase_if(scanned, [&](const FoundSymbol& symbol) {
    const bool new_ =
        std::none_of(known.begin(), known.end(), [&](const FoundSymbol& k) { return SameSymbol(k, symbol); });
    return new_ && !Believable(pixels, symbol, budget);
  });
  const size_t scannedCount = scanned.size();
  const PatchJudge judge = [&](const FoundSymbol& symbol, bool checked) {
    return checked ? !ReadOtherwise(pixels, symbol, budget) : Believable(pixels, symbol, budget);
  };
  ReadPatches(pixels, withFinder, judge, scanned, {kPatchTime, kRenewedPatchTime}, budget);
  // A page that has shown symbols may hold more of them, damaged: its patches without a finder are
  // read as thoroughly as the others, for as long as they give symbols.
  const bool thorough = !scanned.empty() && IsPage(pixels);
  if (!thorough)
    std::erase_if(withoutFinder, [&](const PixelArea& patch) { return !worthReading(patch); });
  ReadPatches(pixels, withoutFinder, judge, scanned,
              thorough ? PatchTimes{kPatchTime, kRenewedPatchTime, kMostPatchesInARowWithoutSymbol}
                       : PatchTimes{kPatchWithoutFinderTime, kRenewedPatchTime},
              budget);
  for (size_t k = scannedCount; k < scanned.size(); ++k) FitWithDmtx(pixels, scanned[k], budget);
  return scanned;
}

}  // namespace
}  // namespace vxbarcode

extern "C" {

const char* VxPluginVersion(void) { return "1.0.0.0"; }
int32_t VXBARCODEDMREADER_GetVersion(void) { return vxbarcode::kVersion; }
VXBARCODE_SHARED_EXPORTS(VXBARCODEDMREADER, vxbarcode::RecogniseMatrix, vxbarcode::kAlsoIndexed)

int32_t VXBARCODEDMREADER_SetDibSourceRows(uint32_t scanner, const void* info, uint32_t infoBytes, const void* rows,
                                           uint32_t rowsBytes) {
  return vxbarcode::SetSourceRows(scanner, info, infoBytes, rows, rowsBytes) ? 1 : 0;
}
int32_t VXBARCODEDMREADER_GetSourceDepths(void) { return static_cast<int32_t>(vxbarcode::kAlsoIndexed); }
int32_t VXBARCODEDMREADER_StartScanClock(uint32_t scanner) { return vxbarcode::StartClock(scanner) ? 1 : 0; }
int32_t VXBARCODEDMREADER_ScanTimeSpent(uint32_t scanner) {
  vxbarcode::ScanStart start;
  return vxbarcode::StartOf(scanner, start) && vxbarcode::ScanBudget(start).Spent() ? 1 : 0;
}

int32_t VXBARCODEDMREADER_GetBarcodeRows(uint32_t barcode) {
  return vxbarcode::FieldOf(barcode, &vxbarcode::FoundSymbol::rows);
}
int32_t VXBARCODEDMREADER_GetBarcodeColumns(uint32_t barcode) {
  return vxbarcode::FieldOf(barcode, &vxbarcode::FoundSymbol::columns);
}

}  // extern "C"
