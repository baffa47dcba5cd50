// Where a found DataMatrix symbol lies: its quadrilateral tested against points and other
// symbols, so that a symbol met by more than one search is reported once.
#pragma once
#include <vector>

#include "scanners.h"

namespace vxbarcode {

struct PixelArea {
  int left, top, width, height;  // top-down pixels
};

// The area about the symbol's corners, `share` of its longest side and `least` pixels more on
// every side, within a picture of `width` x `height` pixels; empty (no width) off the picture.
PixelArea AreaAbout(const FoundSymbol& symbol, double share, int least, int width, int height);

// Whether (x, y), in top-down pixels, lies within the symbol's corners widened by `margin` pixels
// on every side.
bool Covers(const FoundSymbol& symbol, double x, double y, double margin = 0);

// Whether the two stand for one symbol: either one's centre lies within the other.
bool SameSymbol(const FoundSymbol& a, const FoundSymbol& b);

// Adds the symbol unless one of `symbols` stands for it; true when added.
bool AddUnlessKnown(std::vector<FoundSymbol>& symbols, FoundSymbol symbol);

// Whether the corners run clockwise on the picture, as an unmirrored symbol's do.
bool RunsClockwise(const FoundSymbol& symbol);

// The corners moved by (dx, dy).
void MoveCorners(FoundSymbol& symbol, int dx, int dy);
// Corners found in a copy of the picture enlarged `factor` times whose top-left pixel is the
// picture's (left, top), put on the picture.
void PlaceEnlargedCorners(FoundSymbol& symbol, int factor, int left, int top);

// The smallest and largest side of the corners' quadrilateral, in pixels.
double ShortestSide(const FoundSymbol& symbol);
double LongestSide(const FoundSymbol& symbol);

}  // namespace vxbarcode
