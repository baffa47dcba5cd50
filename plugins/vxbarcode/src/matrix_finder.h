// Whether a patch of ink can hold a DataMatrix symbol: its finder is two solid sides meeting in
// an L, each a straight line of ink as long as the symbol, which a word, a speck or a photo's
// grain does not show. A patch that shows one is worth a thorough reading; the others are read
// only while a short time lasts.
#pragma once
#include "matrix_geometry.h"
#include "matrix_grey.h"

namespace vxbarcode {

bool ShowsAFinder(const GreyPicture& grey, const PixelArea& patch);

// Whether nearly all of a patch's edges run one way, as a linear symbol's bars do: a DataMatrix
// symbol's modules have edges both ways, whatever its turn.
bool ShowsBars(const GreyPicture& grey, const PixelArea& patch);

}  // namespace vxbarcode
