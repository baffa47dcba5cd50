// Lines through the picture as a linear reader sees them: the luminance along one row or column,
// cut at a threshold into runs of dark and light. Element i of a line spans the pixels
// [edges[i], edges[i + 1]); the elements alternate in colour from the first one's.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dib_source.h"

namespace vxbarcode {

struct LineRuns {
  std::vector<int> edges;  // first 0, last the line's length
  bool firstDark = false;

  int Count() const { return static_cast<int>(edges.size()) - 1; }
  int Width(int i) const { return edges[i + 1] - edges[i]; }
  bool Dark(int i) const { return (i % 2 == 0) == firstDark; }
};

// A linear symbol is believed only when read alike on at least three lines that together cover
// a height of a tenth of its length or more: printed bars are at least that tall, while noise
// that happens to read as a symbol does so on a single line or on the few that one blot spans.
constexpr int kLeastLines = 3;
constexpr double kLeastHeightPerLength = 0.1;
inline bool ReadOnEnoughLines(int lines, double height, double length) {
  return lines >= kLeastLines && height >= kLeastHeightPerLength * length;
}

// The type the reader gives Code 39, whichever decoder read it.
constexpr int32_t kTypeCode39 = 32;

// A symbol read on one line by the reader's own decoders.
struct LineHit {
  int32_t type = 0;
  std::string digits;     // the characters read, Windows-1252
  bool reversed = false;  // read from the line's end towards its start
  int readStart = 0;      // the pixel along the line where the symbol's first bar begins, as read
  int readEnd = 0;        // and where its last bar ends
  double narrow = 0;      // the narrow elements' width along the line, where the symbology has two widths
};

// The width of the narrowest of the few elements from `first` on: a guess at a symbol's narrow
// width where it might begin.
int NarrowNear(const LineRuns& runs, int first);

// Whether element i is a space at least `narrows` narrow widths wide. The picture's edge is no
// quiet zone: what lies beyond it is unknown, and noise cut off there would otherwise pass for a
// symbol.
bool IsGap(const LineRuns& runs, int i, double narrow, double narrows);

// Each stretch of a line from a bar (dark, or light where `lightBars`) up to the last bar before
// a space of at least `gapNarrows` narrow widths, with such a space before it too: where a
// symbol of bars and spaces of two widths may lie. A stretch cut off by the line's end is left.
void ForEachStretch(const LineRuns& runs, bool lightBars, int gapNarrows,
                    const std::function<void(int first, int last)>& visit);

// The luminance along row `index` (vertical false) or column `index`, into the caller's buffer.
void SampleLine(const DibPixels& pixels, bool vertical, int index, std::vector<uint8_t>& luminance);

// Reads row `index` (vertical false) or column `index` into runs; `luminance` is the caller's
// buffer, reused from line to line. A line without contrast is one light run.
void ReadLine(const DibPixels& pixels, bool vertical, int index, std::vector<uint8_t>& luminance, LineRuns& runs);

}  // namespace vxbarcode
