// Version, format detection, loading and saving of single bitmaps.
#include "decoders/bitmap_loader.h"
#include "decoders/format_detection.h"
#include "format_numbers.h"
#include "freeimage_gate.h"
#include "guarded_call.h"
#include "plugin_objects.h"
#include "plugins/vximgplug/vximgplug.h"
#include "process/child_process.h"
#include "writers/bitmap_saver.h"

using namespace vximgplug;

extern "C" {

const char* VxPluginVersion(void) { return "3.18.0.1"; }

// The helper failure is cleared before detection, so VXIMGPLUG_LastHelperFailure afterwards
// reports only this call; an empty path, or anything Guarded catches, gives kFormatUnknown.
int32_t VXIMGPLUG_GetFileTypeU(const char* path, int32_t size) {
  return Guarded<int32_t>(kFormatUnknown, [&] {
    ForgetHelperFailure();
    if (!path || !*path) return kFormatUnknown;
    return DetectFormatByContent(path, size);
  });
}

int32_t VXIMGPLUG_GetFIFFromFilenameU(const char* path) {
  return Guarded<int32_t>(kFormatUnknown, [&] {
    if (!path || !*path) return kFormatUnknown;
    return DetectFormatByName(path);
  });
}

// Returns the handle AddBitmap gives the decoded bitmap, or 0 when the path is empty or Guarded
// catches a failure.
uint32_t VXIMGPLUG_LoadU(int32_t format, const char* path, int32_t flags) {
  return Guarded<uint32_t>(0, [&]() -> uint32_t {
    ForgetHelperFailure();
    if (!path || !*path) return 0;
    LoadedBitmap loaded = LoadBitmapFile(format, path, flags);
    return AddBitmap(loaded.dib, loaded.topRowFirst);
  });
}

int32_t VXIMGPLUG_LastHelperFailure(void) { return static_cast<int32_t>(LastHelperFailure()); }

// The FreeImageInHost gate is constructed after the bitmap lookup and checked with the arguments;
// 1 means SaveBitmapFile reported success, and any refusal gives 0.
int32_t VXIMGPLUG_SaveU(int32_t format, uint32_t bitmap, const char* path, int32_t flags) {
  return Guarded<int32_t>(0, [&] {
    ForgetHelperFailure();
    Bitmap* b = Bitmaps().Find(bitmap);
    const FreeImageInHost freeImage;
    if (!b || !path || !*path || !freeImage) return 0;
    return SaveBitmapFile(format, *b, path, flags) ? 1 : 0;
  });
}

void VXIMGPLUG_Unload(uint32_t bitmap) {
  // A locked page handed here goes back to its file unchanged.
  GuardedVoid([&] {
    std::unique_ptr<Bitmap> b = Bitmaps().Take(bitmap);
    // Removing the handle from lockedPages keeps ReleaseLockedPages, when the multi-page bitmap
    // closes, from taking this handle a second time.
    if (b && b->multiHandle) {
      if (MultiBitmap* m = MultiBitmaps().Find(b->multiHandle)) std::erase(m->lockedPages, bitmap);
    }
  });
}

}  // extern "C"
