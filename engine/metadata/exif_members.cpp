// The engine's EXIF members: property items of the current image, listed, read as text or bytes,
// deleted and set by type.
#include <optional>

#include "engine/escaped_errors.h"
#include "engine/image_store.h"
#include "engine/metadata/property_items.h"
#include "vexiro/imaging.h"

namespace vexiro {

using namespace vx::engine;

namespace {

// The nTagNo-th item of the current image when 1 <= nTagNo <= count.
std::optional<cGDIPPropertyItem> ItemOfCurrent(int32_t current, int32_t nTagNo, int32_t count) {
  // Only an image the store has an index for is searched; with no current image there is no item,
  // whatever nTagNo is.
  if (GetImageIndex(current) < 0) return std::nullopt;
  return GetImagePropertyItem(current, nTagNo, count);
}

}  // namespace

void cImaging::TagsSetPreserve(bool bPreserve) {
  // A call from a thread other than the object's own leaves the preserve setting as it was.
  if (!OnItsThread()) return;
  bTagsPreserve = bPreserve;
}

int32_t cImaging::ExifTagCount() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t count = 0;
  // The count stays 0 when counting fails, and the counting status is kept in nStat either way.
  nStat = CountPropertyItems(nNativeImage, count);
  return count;
}

int32_t cImaging::ExifTagGetID(int32_t nTagNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // Each getter counts first through ExifTagCount, so nStat holds the counting status. An nTagNo
  // outside 1 .. count gives no item and the answer 0.
  const auto item = ItemOfCurrent(nNativeImage, nTagNo, ExifTagCount());
  return item ? item->ID() : 0;
}

int32_t cImaging::ExifTagGetLength(int32_t nTagNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  const auto item = ItemOfCurrent(nNativeImage, nTagNo, ExifTagCount());
  return item ? item->Length() : 0;
}

int32_t cImaging::ExifTagGetType(int32_t nTagNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  const auto item = ItemOfCurrent(nNativeImage, nTagNo, ExifTagCount());
  // With no item, the answer is TagTypeUndefined rather than 0.
  return item ? item->ItemType() : TagTypeUndefined;
}

std::string cImaging::ExifTagGetName(int32_t nTagNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  const auto item = ItemOfCurrent(nNativeImage, nTagNo, ExifTagCount());
  return item ? item->name() : std::string();
}

std::string cImaging::ExifTagGetValueString(int32_t nTagNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return GetExifTagValueString(nNativeImage, nTagNo);
}

int32_t cImaging::ExifTagGetValueBytes(int32_t nTagNo, BasicArray<uint8_t>& arTagData) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t count = 0;
  // Counting here does not go through ExifTagCount, so nStat is left as it stood before the call.
  CountPropertyItems(nNativeImage, count);
  // When no item is found, arTagData is not written, so the size returned is that of whatever it
  // held on entry.
  if (const auto item = ItemOfCurrent(nNativeImage, nTagNo, count)) item->GetDataB(arTagData);
  return static_cast<int32_t>(arTagData.size());
}

VexiroStatus cImaging::ExifTagDelete(int32_t nTagNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  const int32_t count = ExifTagCount();
  const auto item = ItemOfCurrent(nNativeImage, nTagNo, count);
  // The item is removed by its ID, not by its position. A position with no item sets
  // PropertyNotFound.
  nStat = item ? RemovePropertyItem(nNativeImage, static_cast<uint32_t>(item->ID())) : PropertyNotFound;
  return nStat;
}

VexiroStatus cImaging::ExifTagDeleteAll() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  const int32_t count = ExifTagCount();
  // The count is taken once and position 1 is deleted that many times, since each removal moves
  // the rest down; with three items, item 1 goes three times. With no items, nStat keeps the
  // counting status.
  for (int32_t i = 0; i < count; ++i) ExifTagDelete(1);
  return nStat;
}

VexiroStatus cImaging::ExifTagSetValueBytes(EnumArg<Tags> nTagID, EnumArg<TagTypes> nTagType,
                                            BasicArray<uint8_t>& arTagData) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  nStat = SetPropertyItemBytes(nNativeImage, static_cast<uint32_t>(nTagID), nTagType, arTagData, true);
  return nStat;
}

VexiroStatus cImaging::ExifTagSetValueString(EnumArg<Tags> nTagID, EnumArg<TagTypes> nTagType,
                                             const std::string& sTagData) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  const auto tag = static_cast<uint32_t>(nTagID);
  // A number outside its type's range is a run-time error (Overflow).
  return AnswerRuntimeErrors(GenericError, [&] {
    // The text is parsed by the declared type. Longs and rationals share one setter each for the
    // unsigned and signed forms, told apart by the last argument.
    switch (nTagType) {
      case TagTypeByte: nStat = SetPropertyItemByteList(nNativeImage, tag, sTagData, true); break;
      case TagTypeASCII: nStat = SetPropertyItemText(nNativeImage, tag, sTagData, true); break;
      case TagTypeShort: nStat = SetPropertyItemShorts(nNativeImage, tag, sTagData, true); break;
      case TagTypeLong: nStat = SetPropertyItemLongs(nNativeImage, tag, sTagData, true, false); break;
      case TagTypeRational: nStat = SetPropertyItemRationals(nNativeImage, tag, sTagData, true, false); break;
      case TagTypeSLONG: nStat = SetPropertyItemLongs(nNativeImage, tag, sTagData, true, true); break;
      case TagTypeSRational: nStat = SetPropertyItemRationals(nNativeImage, tag, sTagData, true, true); break;
      // A type with no case here, such as TagTypeUndefined, is refused without touching the image.
      default: nStat = InvalidParameter; break;
    }
    return nStat;
  });
}

}  // namespace vexiro
