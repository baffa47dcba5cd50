#include "plugin_objects.h"

#include "freeimage_gate.h"
#include "process/isolated_load.h"

namespace vximgplug {

// A page locked in FreeImage's bitmap of its file goes back through FreeImage's format plug-ins;
// once the host exits, it is left as it is.
Bitmap::~Bitmap() {
  if (!dib) return;
  if (!lockedIn) {
    UnloadBitmap(dib);
    return;
  }
  const FreeImageInHost freeImage;
  if (!freeImage) return;
  // Pages go back in the order FreeImage keeps them in: bottom row first.
  if (changed && topRowFirst) FreeImage_FlipVertical(dib);
  FreeImage_UnlockPage(lockedIn, dib, changed ? TRUE : FALSE);
}

MultiBitmap::~MultiBitmap() {
  const FreeImageInHost freeImage;
  if (multi && freeImage) FreeImage_CloseMultiBitmap(multi, 0);
}

// Never destroyed: a host may exit while loads on its other threads still add to and look up
// these tables, and with them every object they hold lives to the end of the process.
HandleTable<Bitmap>& Bitmaps() {
  static auto* table = new HandleTable<Bitmap>;
  return *table;
}
HandleTable<FileRef>& Files() {
  static auto* table = new HandleTable<FileRef>;
  return *table;
}
HandleTable<MultiBitmap>& MultiBitmaps() {
  static auto* table = new HandleTable<MultiBitmap>;
  return *table;
}
HandleTable<Tag>& Tags() {
  static auto* table = new HandleTable<Tag>;
  return *table;
}
HandleTable<MetadataSearch>& Searches() {
  static auto* table = new HandleTable<MetadataSearch>;
  return *table;
}

// Made as the plug-in loads, so that none is first made while the host forks.
[[maybe_unused]] const bool g_tablesMade = (Bitmaps(), Files(), MultiBitmaps(), Tags(), Searches(), true);

FIBITMAP* DibOf(uint32_t bitmap) {
  Bitmap* b = Bitmaps().Find(bitmap);
  return b ? b->dib : nullptr;
}

uint32_t AddBitmap(FIBITMAP* dib, bool topRowFirst) {
  if (!dib) return 0;
  std::unique_ptr<Bitmap> owned;
  try {
    owned = std::make_unique<Bitmap>(dib, topRowFirst);
  } catch (...) {
    UnloadBitmap(dib);
    return 0;
  }
  return Bitmaps().Add(std::move(owned));
}

std::atomic<int>& TiffJpegQuality() {
  static auto* quality = new std::atomic<int>{75};
  return *quality;
}

}  // namespace vximgplug
