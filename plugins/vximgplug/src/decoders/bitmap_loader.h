// Loading one bitmap from a file by format number, with its size checked before pixels are
// allocated where the format allows it.
#pragma once
#include <FreeImage.h>

#include <cstdint>
#include <string>

#include "platform/gdiplus/codecs/stored_colour_space.h"

namespace vximgplug {

struct LoadedBitmap {
  FIBITMAP* dib = nullptr;
  bool topRowFirst = false;
};

LoadedBitmap LoadBitmapFile(int32_t format, const std::string& path, int32_t flags);

// A bitmap fit to hand over: a size the plug-in accepts.
bool BitmapSizeAcceptable(FIBITMAP* dib);

// The colour space the file stores its samples in, which FreeImage's bitmap no longer tells (a
// YCbCr JPEG and an RGB one both give RGB pixels, grey with alpha comes as RGBA), as the custom
// tag the host reads.
void TakeStoredColourSpace(FIBITMAP* dib, vx::gdiplus::codecs::StoredColourSpace space);

}  // namespace vximgplug
