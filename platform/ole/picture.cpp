/*
 * Makes IPicture objects from a PICTDESC and keeps registered pictures in a handle table.
 * OleCreatePictureIndirect checks the description's size and that its handle is of the named type,
 * then builds a Picture whose HIMETRIC size is measured once, at creation. The Picture answers
 * every getter from those stored values and, when it owns the handle, deletes it with that type's
 * own deleter as it is destroyed. RegisterPicture, FindPicture and RevokePicture map a 32-bit
 * handle to a picture held in a process-wide table that is never destroyed.
 */
#include "platform/ole/picture.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/kernel/handle_table.h"
#include "platform/ole/com_object.h"

namespace vx::ole {
namespace {

constexpr double kHimetricPerInch = 2540.0;

// Computes pixels × 2540 / kScreenDpi in double and rounds to the nearest unit, so a large side
// cannot overflow an int on the way.
LONG PixelsToHimetric(int32_t pixels) {
  return static_cast<LONG>(std::lround(pixels * kHimetricPerInch / kScreenDpi));
}

// Bytes of the description each type needs: through the handle, the palette or the extents.
UINT NeededSize(UINT type) {
  // A cbSizeofstruct below this would leave fields the type reads outside the caller's struct; the
  // default of 8 covers only the size and picType fields.
  switch (type) {
    case PICTYPE_BITMAP: return 16;
    case PICTYPE_METAFILE: return 20;
    case PICTYPE_ICON:
    case PICTYPE_ENHMETAFILE: return 12;
    default: return 8;
  }
}

// PICTYPE_NONE passes only with a null handle, and an unknown type never passes, so
// OleCreatePictureIndirect refuses it with E_INVALIDARG. Icons are looked up in the gdi icon
// table, not by object type.
bool HandleIsOfType(HANDLE32 handle, UINT type) {
  switch (type) {
    case PICTYPE_BITMAP: return GetObjectType(handle) == OBJ_BITMAP;
    case PICTYPE_METAFILE: return GetObjectType(handle) == OBJ_METAFILE;
    case PICTYPE_ENHMETAFILE: return GetObjectType(handle) == OBJ_ENHMETAFILE;
    case PICTYPE_ICON: return gdi::Icons().Contains(handle);
    case PICTYPE_NONE: return handle == 0;
    default: return false;
  }
}

struct Size {
  LONG width = 0, height = 0;
};

// A handle that cannot be measured gives 0 by 0 rather than failing creation; `bm` is zeroed, so a
// failed GetObject also reads as 0 by 0.
Size MeasureHandle(const PICTDESC& d) {
  switch (d.picType) {
    case PICTYPE_BITMAP: {
      BITMAP bm{};
      GetObject(d.handle, sizeof bm, &bm);
      return {PixelsToHimetric(bm.bmWidth), PixelsToHimetric(bm.bmHeight)};
    }
    case PICTYPE_ICON: {
      auto icon = gdi::Icons().Find(d.handle);
      if (!icon) return {};
      // An icon with no colour bitmap keeps its AND and XOR masks stacked in one bitmap of twice
      // the height, so only half is the image: a 32×64 mask gives 32×32.
      const int32_t h = icon->color ? icon->mask.format.height : icon->mask.format.height / 2;
      return {PixelsToHimetric(icon->mask.format.width), PixelsToHimetric(h)};
    }
    case PICTYPE_METAFILE:
      // The extents are taken from the description as given, with no conversion.
      return {d.xExt, d.yExt};
    case PICTYPE_ENHMETAFILE: {
      // The header's frame is already in hundredths of a millimetre.
      std::vector<BYTE> bytes(GetEnhMetaFileBits(d.handle, 0, nullptr));
      // The first call asks only for the size. Under 40 bytes the frame, bytes 24 to 40, is not
      // all there, and a failed second read also gives 0 by 0.
      if (bytes.size() < 40 || GetEnhMetaFileBits(d.handle, static_cast<UINT>(bytes.size()), bytes.data()) == 0)
        return {};
      int32_t frame[4];
      // The frame is left, top, right and bottom as 32-bit values, copied out so an unaligned
      // buffer is never read in place; left 100 and right 2100 give a width of 2000.
      std::memcpy(frame, bytes.data() + 24, sizeof frame);
      return {frame[2] - frame[0], frame[3] - frame[1]};
    }
    default:
      return {};
  }
}

// Unknown types, PICTYPE_NONE among them, are left alone.
void DeleteHandle(HANDLE32 handle, UINT type) {
  switch (type) {
    case PICTYPE_BITMAP: DeleteObject(handle); break;
    case PICTYPE_ICON: DestroyIcon(handle); break;
    case PICTYPE_METAFILE: DeleteMetaFile(handle); break;
    case PICTYPE_ENHMETAFILE: DeleteEnhMetaFile(handle); break;
  }
}

// QueryInterface and OleCreatePictureIndirect both use this list, so a picture is never made for
// an interface it would then refuse.
bool Answers(const IID& iid) {
  return iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IPicture || iid == IID_IPictureDisp;
}

class Picture : public RefCounted<IPicture> {
 public:
  // The palette is kept only for bitmaps, since the description's union holds other fields at that
  // place for the other types.
  Picture(const PICTDESC& desc, bool own, Size size)
      : type_(static_cast<int16_t>(desc.picType)),
        handle_(desc.handle),
        palette_(desc.picType == PICTYPE_BITMAP ? desc.hpal : 0),
        own_(own),
        size_(size) {}

  // `*object` is cleared first, so every failure leaves it null; one IPicture pointer serves for
  // all four interfaces.
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!Answers(iid)) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IPicture*>(this);
    return S_OK;
  }
  HRESULT get_Handle(HANDLE32* handle) override { return Out(handle, handle_); }
  HRESULT get_hPal(HANDLE32* palette) override { return Out(palette, palette_); }
  HRESULT get_Type(int16_t* type) override { return Out(type, type_); }
  HRESULT get_Width(LONG* himetric) override { return Out(himetric, size_.width); }
  HRESULT get_Height(LONG* himetric) override { return Out(himetric, size_.height); }

 protected:
  ~Picture() override {
    // Only an owned, non-null handle is deleted.
    if (own_ && handle_) DeleteHandle(handle_, static_cast<UINT>(type_));
  }

 private:
  template <class T>
  static HRESULT Out(T* out, T value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
  }
  int16_t type_;
  HANDLE32 handle_;
  HANDLE32 palette_;
  bool own_;
  Size size_;
};

struct PictureEntry {
  ComPtr<IPicture> picture;
};

// Never destroyed: threads of a host that exits may still use and let go of their pictures.
HandleTable<PictureEntry>& Pictures() {
  static auto* table = new HandleTable<PictureEntry>(HandleKind::Picture);
  return *table;
}

// Made as the library loads (see fork_safe_mutex.h).
[[maybe_unused]] const HandleTable<PictureEntry>& g_pictures = Pictures();

}  // namespace

HRESULT OleCreatePictureIndirect(const PICTDESC* desc, const IID& iid, BOOL own, IPicture** picture) {
  if (!picture) return E_POINTER;
  *picture = nullptr;
  PICTDESC empty;
  // The negative type value is brought to UINT through int32_t, the same way picType holds it, so
  // the comparison below matches.
  empty.picType = static_cast<UINT>(static_cast<int32_t>(PICTYPE_UNINITIALIZED));
  if (!desc) desc = &empty;
  const bool uninitialised = desc->picType == static_cast<UINT>(static_cast<int32_t>(PICTYPE_UNINITIALIZED));
  if (!uninitialised) {
    // The size must lie between the type's needed bytes and the whole struct: a bitmap description
    // of 12 bytes is refused.
    if (desc->cbSizeofstruct < NeededSize(desc->picType) || desc->cbSizeofstruct > sizeof(PICTDESC))
      return E_INVALIDARG;
    if (!HandleIsOfType(desc->handle, desc->picType)) return E_INVALIDARG;
  }
  // Checked before the object exists, so that a refusal never deletes the caller's handle.
  if (!Answers(iid)) return E_NOINTERFACE;
  // An uninitialised picture never owns its handle and measures 0 by 0, whatever `own` says.
  try {
    *picture = new Picture(*desc, own != 0 && !uninitialised, uninitialised ? Size{} : MeasureHandle(*desc));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// A null picture is never registered and gets handle 0.
HANDLE32 RegisterPicture(IPicture* picture) {
  if (!picture) return 0;
  picture->AddRef();
  return Pictures().Insert(PictureEntry{ComPtr<IPicture>(picture)});
}

// An unknown or revoked handle gives a null ComPtr.
ComPtr<IPicture> FindPicture(HANDLE32 handle) {
  auto entry = Pictures().Find(handle);
  return entry ? entry->picture : ComPtr<IPicture>();
}

// TRUE only when the handle was in the table.
BOOL RevokePicture(HANDLE32 handle) { return Pictures().Remove(handle) ? TRUE_ : FALSE_; }

}  // namespace vx::ole
