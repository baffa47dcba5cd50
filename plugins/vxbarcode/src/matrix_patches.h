// Reading the candidate patches of a picture one by one. Each patch that no found symbol covers
// is read by ZXing as it is and enlarged twice, where the edges of symbols of two-pixel modules,
// broken by a turn or JPEG damage, join again; then by libdmtx as it is and in enlarged copies
// whose edges are sharpened, where the modules of a blurred symbol part again.
#pragma once
#include <chrono>
#include <functional>
#include <limits>
#include <vector>

#include "dib_source.h"
#include "matrix_budget.h"
#include "matrix_geometry.h"
#include "scanners.h"

namespace vxbarcode {

// Whether a symbol read on a patch is given: `checked` tells that its reading checked out on its
// own, as ZXing's readings do, and libdmtx's in a sharpened copy where its modules read plainly
// there or a copy sharpened otherwise read the same value; the original picture, whose blur has
// run its modules together, may tell nothing more.
using PatchJudge = std::function<bool(const FoundSymbol& symbol, bool checked)>;

// How long the patches are read: at first, and again from each new symbol read on one; and how
// many read in a row may give no symbol before the reading stops (the patches come widest first,
// and a page's symbols before its words).
struct PatchTimes {
  std::chrono::milliseconds first, renewed;
  int mostInARowWithoutSymbol = std::numeric_limits<int>::max();
};

// Whether a patch is the whole picture: a photo's grain, joined into one, or a symbol filling it.
bool SpansThePicture(const PixelArea& patch, const DibPixels& pixels);

// Adds to `found` the symbols read on the `patches` of the picture that `believe` takes, each
// patch in turn until a symbol is read on it or one found covers it, within `times` and `budget`.
// A patch a found symbol covers is not read and does not count among those that gave nothing.
void ReadPatches(const DibPixels& pixels, const std::vector<PixelArea>& patches, const PatchJudge& believe,
                 std::vector<FoundSymbol>& found, const PatchTimes& times, const SearchBudget& budget);

}  // namespace vxbarcode
