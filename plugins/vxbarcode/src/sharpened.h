// A grey copy of a picture with its edges sharpened (an unsharp mask), for the linear library:
// blur that has run a symbol's narrow bars and spaces together leaves them too faint to cross
// the level the library cuts a line at, and sharpening brings them back apart.
#pragma once
#include <cstdint>
#include <vector>

#include "dib_source.h"

namespace vxbarcode {

struct SharpenedPicture {
  std::vector<uint8_t> levels;  // the rows, top first
  DibPixels pixels;             // a view of them
};

// Fills `sharpened` from `pixels` (its buffers are reused).
void Sharpen(const DibPixels& pixels, SharpenedPicture& sharpened);

}  // namespace vxbarcode
