/*
 * Holds the process-wide handle tables for GDI objects, device contexts, icons and metafiles, and
 * implements bitmap creation and GetObject, GetObjectType and DeleteObject over them. Objects sit
 * in the tables as shared_ptr, and lookups downcast with dynamic_pointer_cast, so a handle of
 * another kind yields null. A context refers to its bitmap by handle, and a bitmap records the
 * context it is selected into; DeleteObject checks that link. The stock and screen bitmaps are
 * made once and flagged stock, so that deleting them succeeds without removing them.
 */
#include "platform/gdi/gdi_objects.h"

#include <cstring>
#include <mutex>
#include <new>

#include "platform/gdi/gdi.h"

namespace vx::gdi {

// Never destroyed: threads of a host that exits may still draw and let their objects go, and
// every object the tables hold lives to the end of the process with them.
HandleTable<GdiObject>& GdiObjects() {
  static auto* table = new HandleTable<GdiObject>(HandleKind::GdiObject);
  return *table;
}
HandleTable<DeviceContext>& DeviceContexts() {
  static auto* table = new HandleTable<DeviceContext>(HandleKind::DeviceContext);
  return *table;
}
HandleTable<IconObject>& Icons() {
  static auto* table = new HandleTable<IconObject>(HandleKind::Icon);
  return *table;
}
HandleTable<MetafileObject>& Metafiles() {
  static auto* table = new HandleTable<MetafileObject>(HandleKind::Metafile);
  return *table;
}

namespace {
// Made as the library loads (see fork_safe_mutex.h).
[[maybe_unused]] const bool g_tablesMade = (GdiObjects(), DeviceContexts(), Icons(), Metafiles(), true);
}  // namespace

HANDLE32 InsertGdiObject(std::shared_ptr<GdiObject> object) {
  // RegisterClipboardDeleters runs before every insertion into the object table.
  RegisterClipboardDeleters();
  return GdiObjects().Insert(std::move(object));
}

std::shared_ptr<BitmapObject> FindBitmap(HBITMAP handle) {
  return std::dynamic_pointer_cast<BitmapObject>(GdiObjects().Find(handle));
}

std::shared_ptr<PaletteObject> FindPalette(HPALETTE handle) {
  return std::dynamic_pointer_cast<PaletteObject>(GdiObjects().Find(handle));
}

std::shared_ptr<BitmapObject> SelectedBitmap(HDC dc) {
  auto context = DeviceContexts().Find(dc);
  // Null when either the context or the bitmap handle it records is not found.
  return context ? FindBitmap(context->bitmap) : nullptr;
}

std::shared_ptr<BitmapObject> NewBitmap(const DibFormat& format) {
  try {
    auto bitmap = std::make_shared<BitmapObject>();
    bitmap->format = format;
    // Pixels start zeroed. A failed allocation returns nullptr instead of throwing, so every
    // caller must check the result.
    bitmap->bits.assign(static_cast<size_t>(format.ImageBytes()), 0);
    return bitmap;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::shared_ptr<BitmapObject> NewDeviceBitmap(int32_t width, int32_t height) {
  DibFormat format;
  // The bitmap is 32 bits per pixel; a format MakeDibFormat rejects returns null.
  if (MakeDibFormat(width, height, true, 32, {}, format) != DibParse::Ok) return nullptr;
  return NewBitmap(format);
}

std::shared_ptr<BitmapObject> CopyBitmap(const BitmapObject& source) {
  try {
    auto copy = std::make_shared<BitmapObject>();
    copy->format = source.format;
    copy->bits = source.bits;
    // Only format, bits and dibSection are carried over; the copy is neither stock nor selected
    // into a context.
    copy->dibSection = source.dibSection;
    return copy;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

HBITMAP StockBitmap() {
  static const HBITMAP handle = [] {
    DibFormat format;
    // A 1x1, 1-bit bitmap.
    MakeDibFormat(1, 1, true, 1, {}, format);
    auto bitmap = NewBitmap(format);
    bitmap->stock = true;
    return InsertGdiObject(bitmap);
  }();
  return handle;
}

// Made at the first screen context and kept for the process: 8 MB of black pixels that screen
// contexts read and draw on.
HBITMAP ScreenBitmap() {
  static const HBITMAP handle = [] {
    auto bitmap = NewDeviceBitmap(kScreenWidth, kScreenHeight);
    // On failure the static keeps handle 0, so later calls return 0 without trying again.
    if (!bitmap) return HBITMAP{0};
    bitmap->stock = true;
    return InsertGdiObject(bitmap);
  }();
  return handle;
}

namespace {

LONG DeviceRowBytes(const DibFormat& f) {
  // Rows are rounded up to an even byte count: width 3 at 24 bits is 72 bits, and (72 + 15) / 16 *
  // 2 = 10 bytes.
  return static_cast<LONG>((static_cast<int64_t>(f.width) * f.bitCount + 15) / 16 * 2);
}

void FillBitmapRecord(const BitmapObject& bitmap, BITMAP& out) {
  out = BITMAP{};
  out.bmWidth = bitmap.format.width;
  out.bmHeight = bitmap.format.height;
  // A DIB section reports its real stride and exposes its bits. A device bitmap reports even-byte
  // rows and a null bits pointer.
  out.bmWidthBytes = bitmap.dibSection ? static_cast<LONG>(bitmap.format.stride) : DeviceRowBytes(bitmap.format);
  out.bmPlanes = 1;
  out.bmBitsPixel = bitmap.format.bitCount;
  out.bmBits = bitmap.dibSection ? const_cast<uint8_t*>(bitmap.bits.data()) : nullptr;
}

void FillDibSectionRecord(const BitmapObject& bitmap, DIBSECTION& out) {
  out = DIBSECTION{};
  FillBitmapRecord(bitmap, out.dsBm);
  const DibFormat& f = bitmap.format;
  out.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
  out.dsBmih.biWidth = f.width;
  // A negative height marks a top-down DIB.
  out.dsBmih.biHeight = f.topDown ? -f.height : f.height;
  out.dsBmih.biPlanes = 1;
  out.dsBmih.biBitCount = f.bitCount;
  // BI_BITFIELDS when the masks differ from the default ones. The masks themselves are filled in
  // only for 16 and 32 bits.
  out.dsBmih.biCompression = IsDefaultMasks(f) ? BI_RGB : BI_BITFIELDS;
  out.dsBmih.biSizeImage = static_cast<DWORD>(f.ImageBytes());
  out.dsBmih.biClrUsed = f.Indexed() ? static_cast<DWORD>(f.colors.size()) : 0;
  if (f.bitCount == 16 || f.bitCount == 32) {
    out.dsBitfields[0] = f.red.mask;
    out.dsBitfields[1] = f.green.mask;
    out.dsBitfields[2] = f.blue.mask;
  }
}

}  // namespace
}  // namespace vx::gdi

namespace vx {

using namespace gdi;

// A null out returns the size a full record needs. A DIB section given room for a DIBSECTION gets
// one; any bitmap given less room but at least a BITMAP gets the BITMAP part. A palette gives its
// entry count as a WORD, and anything else returns 0.
int GetObject(HGDIOBJ object, int size, void* out) {
  auto found = GdiObjects().Find(object);
  if (!found) return 0;
  if (auto bitmap = std::dynamic_pointer_cast<BitmapObject>(found)) {
    const int full = bitmap->dibSection ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
    if (!out) return full;
    if (bitmap->dibSection && size >= static_cast<int>(sizeof(DIBSECTION))) {
      FillDibSectionRecord(*bitmap, *static_cast<DIBSECTION*>(out));
      return sizeof(DIBSECTION);
    }
    // For example, a DIB section asked with exactly sizeof(BITMAP) bytes gets only the BITMAP
    // record.
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    FillBitmapRecord(*bitmap, *static_cast<BITMAP*>(out));
    return sizeof(BITMAP);
  }
  if (auto palette = std::dynamic_pointer_cast<PaletteObject>(found)) {
    if (!out) return sizeof(WORD);
    if (size < static_cast<int>(sizeof(WORD))) return 0;
    // The entry count is truncated to 16 bits.
    const WORD count = static_cast<WORD>(palette->entries.size());
    std::memcpy(out, &count, sizeof count);
    return sizeof(WORD);
  }
  return 0;
}

DWORD GetObjectType(HGDIOBJ object) {
  if (auto found = GdiObjects().Find(object)) return found->ObjectType();
  // Contexts and metafiles have their own tables, so they are looked up after the object table.
  if (auto dc = DeviceContexts().Find(object)) return dc->screen ? OBJ_DC : OBJ_MEMDC;
  if (auto metafile = Metafiles().Find(object)) return metafile->enhanced ? OBJ_ENHMETAFILE : OBJ_METAFILE;
  return 0;
}

BOOL DeleteObject(HGDIOBJ object) {
  // Icons are not GDI objects, but callers hand them here to free them; destroying them is the
  // only outcome that does not leak.
  if (KindOfHandle(object) == HandleKind::Icon) return DestroyIcon(object);
  auto found = GdiObjects().Find(object);
  if (!found) return FALSE_;
  // Stock objects report success but stay in the table.
  if (found->stock) return TRUE_;
  if (auto bitmap = std::dynamic_pointer_cast<BitmapObject>(found); bitmap && bitmap->selectedInto != 0) {
    // A bitmap still selected into a context cannot go: the context would draw on freed memory.
    if (DeviceContexts().Contains(bitmap->selectedInto)) return FALSE_;
  }
  return GdiObjects().Remove(object) ? TRUE_ : FALSE_;
}

}  // namespace vx
