// The places of a picture that look like a DataMatrix symbol: compact patches of ink, about as
// dark as light, whatever their turn. On a page of small symbols the whole-picture searches
// miss some (a turn, blur or JPEG damage breaks their edges at two to four pixels a module), and
// each of these patches is cheap to read again on its own, also enlarged.
#pragma once
#include <vector>

#include "matrix_areas.h"
#include "matrix_budget.h"
#include "matrix_grey.h"

namespace vxbarcode {

// Patches of `grey` about as wide as `smallestSymbol` pixels or more, each the box about its ink,
// the widest first. Marks fainter than `leastContrast` are paper. Text lines, rules and photos' large
// areas are left out by their shape; a few words may remain, which cost one quick read each.
std::vector<PixelArea> CandidatePatches(const GreyPicture& grey, int smallestSymbol, int leastContrast,
                                        const SearchBudget& budget);

}  // namespace vxbarcode
