// Whether a patch of ink can hold a DataMatrix symbol: its finder is two solid sides meeting in
// an L, each a straight line of ink as long as the symbol, which a word, a speck or a photo's
// grain does not show. A patch that shows one is worth a thorough reading; the others are read
// only while a short time lasts.
#pragma once
#include "matrix_geometry.h"
#include "matrix_grey.h"

namespace vxbarcode {

// A symbol's sides, and so a finder's, are at least this many pixels long: 8 modules of a pixel
// and a half, where a word of small print, whose serifs may line up, is shorter across.
constexpr int kLeastSymbolSide = 12;

bool ShowsAFinder(const GreyPicture& grey, const PixelArea& patch);

// Whether nearly all of a patch's edges run one way, as a linear symbol's bars do: a DataMatrix
// symbol's modules have edges both ways, whatever its turn.
bool ShowsBars(const GreyPicture& grey, const PixelArea& patch);

}  // namespace vxbarcode
