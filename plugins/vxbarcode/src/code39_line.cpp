#include "code39_line.h"

#include <algorithm>
#include <array>

namespace vxbarcode {
namespace {

// Each character's nine elements, bar first, as bits from the first element down: 1 for wide.
struct Character {
  char letter;
  uint16_t wide;
};

constexpr Character kCharacters[] = {
    {'0', 0x034}, {'1', 0x121}, {'2', 0x061}, {'3', 0x160}, {'4', 0x031}, {'5', 0x130}, {'6', 0x070},
    {'7', 0x025}, {'8', 0x124}, {'9', 0x064}, {'A', 0x109}, {'B', 0x049}, {'C', 0x148}, {'D', 0x019},
    {'E', 0x118}, {'F', 0x058}, {'G', 0x00D}, {'H', 0x10C}, {'I', 0x04C}, {'J', 0x01C}, {'K', 0x103},
    {'L', 0x043}, {'M', 0x142}, {'N', 0x013}, {'O', 0x112}, {'P', 0x052}, {'Q', 0x007}, {'R', 0x106},
    {'S', 0x046}, {'T', 0x016}, {'U', 0x181}, {'V', 0x0C1}, {'W', 0x1C0}, {'X', 0x091}, {'Y', 0x190},
    {'Z', 0x0D0}, {'-', 0x085}, {'.', 0x184}, {' ', 0x0C4}, {'$', 0x0A8}, {'/', 0x0A2}, {'+', 0x08A},
    {'%', 0x02A}, {'*', 0x094},
};

constexpr int kElements = 9;
// Runs are cut into candidate symbols at spaces this many narrow widths wide: a wide element is
// at most 3, the gap between characters about one, and the narrowest element of a ragged line
// may be half the others.
constexpr int kStretchGapNarrows = 7;
// The quiet zone on each side of a symbol, in its own narrow width.
constexpr double kQuietZoneNarrows = 10;
// A character's wide elements average at least this many times its narrow ones: the published
// ratio is 2 to 3, and a 1-bit page may close up its spaces.
constexpr double kLeastWideRatio = 1.5;
// Fewer characters between start and stop than this are too easily met in print that is no symbol.
constexpr int kLeastCharacters = 1;

// The character of the nine elements from `first`, walked by `step` (-1 reads them backwards),
// or 0 where they are no character. `narrow` is its narrow width.
char CharacterAt(const LineRuns& runs, int first, int step, double& narrow) {
  std::array<int, kElements> widths{};
  for (int k = 0; k < kElements; ++k) widths[k] = runs.Width(first + step * k);
  std::array<int, kElements> order{};
  for (int k = 0; k < kElements; ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return widths[a] > widths[b]; });
  double wideSum = 0, narrowSum = 0;
  uint16_t wide = 0;
  for (int k = 0; k < kElements; ++k) {
    if (k < 3) {
      wideSum += widths[order[k]];
      wide |= static_cast<uint16_t>(1u << (kElements - 1 - order[k]));
    } else {
      narrowSum += widths[order[k]];
    }
  }
  narrow = narrowSum / (kElements - 3);
  if (wideSum / 3 < kLeastWideRatio * narrow) return 0;
  for (const Character& c : kCharacters)
    if (c.wide == wide) return c.letter;
  return 0;
}

// The stretch's elements as characters in one direction: start, data, stop, each followed by a
// gap that is no wider than a wide element.
bool Decode(const LineRuns& runs, int first, int last, bool backwards, std::string& text, double& narrow) {
  const int count = last - first + 1;
  if ((count + 1) % (kElements + 1) != 0) return false;
  const int characters = (count + 1) / (kElements + 1);
  if (characters < kLeastCharacters + 2) return false;
  const int step = backwards ? -1 : 1, origin = backwards ? last : first;
  text.clear();
  double narrowSum = 0;
  for (int c = 0; c < characters; ++c) {
    const int at = origin + step * c * (kElements + 1);
    double characterNarrow = 0;
    const char letter = CharacterAt(runs, at, step, characterNarrow);
    if (letter == 0) return false;
    narrowSum += characterNarrow;
    const bool ends = c == 0 || c == characters - 1;
    if ((letter == '*') != ends) return false;
    if (!ends) text.push_back(letter);
    if (c + 1 < characters && runs.Width(at + step * kElements) > 3.5 * characterNarrow) return false;
  }
  narrow = narrowSum / characters;
  return true;
}

void MatchStretch(const LineRuns& runs, int first, int last, std::vector<LineHit>& hits) {
  LineHit hit;
  hit.type = kTypeCode39;
  double narrow = 0;
  if (Decode(runs, first, last, false, hit.digits, narrow)) {
    hit.readStart = runs.edges[first];
    hit.readEnd = runs.edges[last + 1] - 1;
  } else if (Decode(runs, first, last, true, hit.digits, narrow)) {
    hit.reversed = true;
    hit.readStart = runs.edges[last + 1] - 1;
    hit.readEnd = runs.edges[first];
  } else {
    return;
  }
  if (!IsGap(runs, first - 1, narrow, kQuietZoneNarrows) || !IsGap(runs, last + 1, narrow, kQuietZoneNarrows)) return;
  hits.push_back(std::move(hit));
}

}  // namespace

std::vector<LineHit> FindCode39OnLine(const LineRuns& runs) {
  std::vector<LineHit> hits;
  if (runs.Count() < 3) return hits;
  ForEachStretch(runs, false, kStretchGapNarrows, [&](int first, int last) { MatchStretch(runs, first, last, hits); });
  return hits;
}

}  // namespace vxbarcode
