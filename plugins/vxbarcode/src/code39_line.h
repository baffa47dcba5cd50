// Code 39 found on one scan line by the reader's own decoder: each character is five bars and
// four spaces of which exactly three are wide, so a character is told by its three widest
// elements alone, whatever its print gain or the scale, and a line whose narrow and wide widths
// overlap from one character to the next (a 1-bit fax, a blurred photo) still reads.
#pragma once
#include <vector>

#include "scan_lines.h"

namespace vxbarcode {

std::vector<LineHit> FindCode39OnLine(const LineRuns& runs);

}  // namespace vxbarcode
