// Where a linear symbol lies, from one scan line that read it. Its bars are followed from that
// line to the lines beside it for as long as they show the same pattern, shifted along by the
// symbol's turn: that gives the bars' height, the turn in degrees and the four corners of the
// turned box, whichever way the reading library reports the symbol's position.
#pragma once
#include <array>
#include <cstdint>

#include "dib_source.h"

namespace vxbarcode {

// One reading of a symbol along a row (vertical false) or a column of the picture.
struct LineReading {
  bool vertical = false;
  int line = 0;   // the row or column read
  int start = 0;  // the pixel along the line where the first bar begins, as read
  int end = 0;    // and where the last bar ends; below start when read backwards
};

struct SymbolOutline {
  std::array<int32_t, 8> corners{};  // the symbol's own top-left corner first, then clockwise
  double turn = 0;                   // of the reading direction, degrees clockwise from the x axis, [0, 360)
  int lines = 0;                     // lines across which the bars continue, the reading's own included
  int wholeLines = 0;                // of those, the lines that cross every bar: fewer the more the symbol is turned
  double height = 0;                 // of the bars, in pixels
  double length = 0;                 // from the first bar to the last, across the bars
};

SymbolOutline OutlineOf(const DibPixels& pixels, const LineReading& reading);

// The guard bars of an EAN or UPC symbol of `modules` modules reach below its digits' bars: the
// outline's bottom side is moved to where both outer guard bars end.
void ReachGuardBars(const DibPixels& pixels, int modules, SymbolOutline& outline);

// Whether the symbol's own axis, square to its bars through their middle, is light for `narrows`
// narrow widths of `narrow` pixels before its first bar and after its last: a symbol's quiet
// zones. A stretch of another symbol's bars crossed slantwise by a line has light on that line
// before and after it, above and below those bars' ends, but that symbol's other bars along the
// axis. The picture's edge is no quiet zone. A symbol printed negative (`lightBars`) has a dark ground.
bool QuietBesideTheBars(const DibPixels& pixels, const SymbolOutline& outline, double narrow, double narrows,
                        bool lightBars);

// The band of lines about a symbol's middle that cross all its bars, or may: fewer the more the
// symbol is turned against them, but never less than a tenth of its length, which its reads may
// reach over the ends of its first and last bars.
double WholeLinesBand(const SymbolOutline& outline);

// How far apart, across the lines, the lines that read a symbol alike must lie for it to be
// believed: a tenth of its length (ReadOnEnoughLines) while its bars stand about square to the
// lines, or a quarter of its band of whole lines where that band is narrower; a few pixels where
// the bars lean so far that only a narrow band of lines crosses them all.
// Its bars, too, must be a tenth of its length tall; 0 tells they are not.
double LeastReadSpread(const SymbolOutline& outline);

// The skew a linear reader reports for a symbol read in that direction: the turn that undoes it.
inline double SkewOfTurn(double turn) {
  const double skew = 360 - turn;
  return skew >= 360 ? skew - 360 : skew;
}

}  // namespace vxbarcode
