/*
 * Cuts one row or column of the picture into alternating dark and light runs at the midpoint
 * between its darkest and lightest pixel, then walks those runs for stretches of bars bounded by
 * wide spaces, where a symbol of two element widths may lie. ReadLine samples the line through
 * SampleLine before cutting it, and ForEachStretch only reads the runs ReadLine produced.
 */
#include "scan_lines.h"

#include <algorithm>

namespace vxbarcode {
namespace {

// Below this spread between the darkest and lightest pixel a line holds no printed symbol.
constexpr int kLeastContrast = 32;
// The narrow width is judged on this many elements from a symbol's first bar.
constexpr int kNarrowSample = 6;

}  // namespace

void SampleLine(const DibPixels& pixels, bool vertical, int index, std::vector<uint8_t>& luminance) {
  const int length = vertical ? pixels.height : pixels.width;
  luminance.resize(static_cast<size_t>(length));
  if (!vertical) {
    const uint8_t* row = pixels.Row(index);
    if (pixels.bytesPerPixel == 1) {
      std::copy(row, row + length, luminance.begin());
      return;
    }
    for (int x = 0; x < length; ++x) luminance[x] = Luminance(row + 3 * x);
    return;
  }
  // Byte offset of the column within each row, added to every row's start.
  const size_t column = static_cast<size_t>(index) * pixels.bytesPerPixel;
  for (int y = 0; y < length; ++y) {
    const uint8_t* pixel = pixels.Row(y) + column;
    luminance[y] = pixels.bytesPerPixel == 1 ? *pixel : Luminance(pixel);
  }
}

void ReadLine(const DibPixels& pixels, bool vertical, int index, std::vector<uint8_t>& luminance, LineRuns& runs) {
  SampleLine(pixels, vertical, index, luminance);
  const int length = static_cast<int>(luminance.size());
  // The leading 0 makes Count() equal edges.size() - 1; a line without contrast ends as {0,
  // length}, one light run because firstDark stays false.
  runs.edges.assign({0});
  runs.firstDark = false;
  const auto [darkest, lightest] = std::minmax_element(luminance.begin(), luminance.end());
  // The length test comes first, so an empty line never dereferences the end iterators
  // minmax_element returns for it.
  if (length == 0 || *lightest - *darkest < kLeastContrast) {
    runs.edges.push_back(length);
    return;
  }
  // With darkest 20 and lightest 200 the threshold is (20 + 200 + 1) / 2 = 110, so only pixels
  // below 110 count as dark.
  const int threshold = (*darkest + *lightest + 1) / 2;
  bool dark = luminance[0] < threshold;
  runs.firstDark = dark;
  for (int i = 1; i < length; ++i) {
    const bool pixelDark = luminance[i] < threshold;
    if (pixelDark == dark) continue;
    runs.edges.push_back(i);
    dark = pixelDark;
  }
  runs.edges.push_back(length);
}

int NarrowNear(const LineRuns& runs, int first) {
  int narrow = runs.Width(first);
  // The loop starts at `first` again and looks at no more than kNarrowSample elements, stopping
  // early at the line's end.
  for (int i = first; i < std::min(runs.Count(), first + kNarrowSample); ++i) narrow = std::min(narrow, runs.Width(i));
  return narrow;
}

bool IsGap(const LineRuns& runs, int i, double narrow, double narrows) {
  // An index off either end of the line is never a gap.
  return i >= 0 && i < runs.Count() && runs.Width(i) >= narrows * narrow;
}

void ForEachStretch(const LineRuns& runs, bool lightBars, int gapNarrows,
                    const std::function<void(int first, int last)>& visit) {
  const int count = runs.Count();
  // Begins at element 0 when it already has the bar colour, otherwise at element 1; bars then sit
  // two elements apart.
  int first = runs.Dark(0) != lightBars ? 0 : 1;
  while (first < count) {
    const int narrow = NarrowNear(runs, first);
    // A bar without a wide space before it cannot open a symbol, so the search moves on to the
    // next bar of the same colour.
    if (!IsGap(runs, first - 1, narrow, gapNarrows)) {
      first += 2;
      continue;
    }
    int last = first;
    while (last + 2 < count && !IsGap(runs, last + 1, narrow, gapNarrows)) last += 2;
    // The line ended without a gap after the last bar, so this stretch and anything after it are
    // dropped.
    if (!IsGap(runs, last + 1, narrow, gapNarrows)) return;
    // A lone bar between two gaps is not reported.
    if (last > first) visit(first, last);
    // The next bar follows the closing gap, so it already has the wide space it needs before it.
    first = last + 2;
  }
}

}  // namespace vxbarcode
