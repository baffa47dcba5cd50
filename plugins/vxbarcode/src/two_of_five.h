// The 2 of 5 symbologies the linear library does not know (Industrial, inverted, IATA, Matrix,
// Data Logic 2 of 5 and BCD Matrix), found on one scan line. Every one of them is bars and spaces
// of two widths between fixed start and stop patterns, so a symbol is the run of elements between
// two quiet zones, cut into narrow and wide and matched whole against each pattern, both ways.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "scan_lines.h"

namespace vxbarcode {

// Inverted 2 of 5 is printed negative: light bars on a dark ground.
constexpr int32_t kTypeInverted2of5 = 2;

std::vector<LineHit> FindTwoOfFiveOnLine(const LineRuns& runs);

}  // namespace vxbarcode
