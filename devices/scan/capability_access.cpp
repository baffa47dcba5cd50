// Reading capabilities: lists, counts, values by number, current values and ranges.
#include "devices/scan/twain_members.h"
#include "engine/escaped_errors.h"
#include "vexiro/imaging.h"

namespace vexiro {

using namespace vx::scan;

namespace {

// Counting uses this set to choose how a capability's list is loaded. A number listed here is
// loaded as text with LoadCapValuesS, and any other number is loaded as numbers. The numbers are
// matched exactly, so a capability missing from the set is counted through the numeric load.
bool IsTextCapability(int32_t cap) {
  switch (cap) {
    case 4096: case 4097: case 4100: case 4127: case 4132: case 4138: case 4139: case 4361: return true;
    default: return false;
  }
}

// Loads the numeric list of available values (mode 1) into the plug-in and returns its length.
// Later GetCapValueFromIdx reads refer to this last load, so this call must come first.
int32_t LoadAvailable(int32_t cap) { return Vxtwain().LoadCapValuesN(cap, 1); }

// An array with fewer elements than the list is made anew from 0; a larger one keeps its bounds.
// Only the loaded entries are asked for: the plug-in has nothing past them.
template <class T, class Read>
void FillArray(BasicArray<T>& values, int32_t count, Read read) {
  // The array is rebuilt when it is not one-dimensional or is too short. For example, with count
  // 5, a 3-element array or a two-dimensional one is replaced before any entry is written.
  if (values.Rank() != 1 || values.size() < static_cast<size_t>(count))
    values = BasicArray<T>({ArrayBound{0, count}});
  // The walk follows the array's own bounds, which may start below 0 or run past count when the
  // caller's array was kept. Such slots get T{} (0 or an empty string), so no stale value survives
  // next to the new entries.
  for (int32_t i = values.LBound(1); i <= values.UBound(1); ++i) {
    values(i) = i >= 0 && i < count ? read(i) : T{};
  }
}

// The accessor is picked by element type at compile time. A double is returned as read, a string
// goes through PluginText, and any other type is rounded with RoundToLong. Each read refers to the
// list loaded last, so it is valid only right after LoadCapValuesN or LoadCapValuesS.
template <class T>
T FromPlugin(int32_t index) {
  if constexpr (std::is_same_v<T, double>) return Vxtwain().GetCapValueFromIdx(index);
  else if constexpr (std::is_same_v<T, std::string>) return PluginText(Vxtwain().GetCapValueFromIdxS(index));
  else return RoundToLong(Vxtwain().GetCapValueFromIdx(index));
}

}  // namespace

// Loads the list as text when T is std::string and as numbers otherwise, then copies it into
// arValues. The plug-in's count is returned as it is, and it is 0 when there is no plug-in.
template <class T>
int32_t cImaging::TwainFillList(int32_t cap, BasicArray<T>& arValues) {
  if (!CheckTwainPlugin()) return 0;
  const int32_t count =
      std::is_same_v<T, std::string> ? Vxtwain().LoadCapValuesS(cap, 1) : Vxtwain().LoadCapValuesN(cap, 1);
  // When the count is zero or negative, arValues is left exactly as the caller passed it.
  if (count > 0) FillArray(arValues, count, [](int32_t i) { return FromPlugin<T>(i); });
  return count;
}

// The lookup is one-based, and the list is reloaded on every call. With 4 entries, nNumber 4 reads
// plug-in index 3, while nNumber 0 or 5 returns outside. The same outside value is also returned
// when there is no plug-in.
double cImaging::TwainListEntry(int32_t cap, int32_t nNumber, double outside) {
  if (!CheckTwainPlugin()) return outside;
  const int32_t count = LoadAvailable(cap);
  if (nNumber < 1 || nNumber > count) return outside;
  return Vxtwain().GetCapValueFromIdx(nNumber - 1);
}

int32_t cImaging::TwainGetAvailableCapValuesCount(EnumArg<TwainCapabilities> nCap) {
  // Calls from another thread get ForeignThreadAnswer() at once. On the owning thread, the body
  // runs inside AnswerRuntimeErrors with int32_t{0} as the value it is given for that case.
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t {
    if (!CheckTwainPlugin()) return 0;
    // This counts the list without filling any array. The load mode comes from the text set above,
    // not from the item type the source reports.
    return IsTextCapability(nCap) ? Vxtwain().LoadCapValuesS(nCap, 1) : LoadAvailable(nCap);
  });
}
int32_t cImaging::TwainGetAvailableCapValuesNumeric(EnumArg<TwainCapabilities> nCap, BasicArray<double>& arValues) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t {
    return TwainFillList(nCap, arValues);
  });
}
int32_t cImaging::TwainGetAvailableCapValuesString(EnumArg<TwainCapabilities> nCap, BasicArray<std::string>& arValues) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t {
    return TwainFillList(nCap, arValues);
  });
}
double cImaging::TwainGetAvailableCapValueNoNumeric(EnumArg<TwainCapabilities> nCap, int32_t nNumber) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(0.0, [&]() -> double {
    // Here outside is 0, so an entry beyond the list and a real entry of 0 look the same to the
    // caller.
    return TwainListEntry(nCap, nNumber, 0);
  });
}
std::string cImaging::TwainGetAvailableCapValueNoString(EnumArg<TwainCapabilities> nCap, int32_t nNumber) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(std::string(), [&]() -> std::string {
    // This is the text twin of TwainListEntry. It also numbers entries from 1 and answers "" both
    // beyond the list and when there is no plug-in.
    if (!CheckTwainPlugin()) return "";
    const int32_t count = Vxtwain().LoadCapValuesS(nCap, 1);
    if (nNumber < 1 || nNumber > count) return "";
    return PluginText(Vxtwain().GetCapValueFromIdxS(nNumber - 1));
  });
}

bool cImaging::TwainGetCapCurrentNumeric(EnumArg<TwainCapabilities> nCap, double& nCurrentValue) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // The output is reset to 0 before anything else, so any failure leaves 0 rather than the
    // caller's old value. Mode 2 asks the plug-in for the current value instead of the list.
    nCurrentValue = 0;
    if (!CheckTwainPlugin()) return false;
    const bool ok = Vxtwain().LoadCapValuesN(nCap, 2) >= 1;
    if (ok) nCurrentValue = Vxtwain().GetLastCapValueCurrent();
    return ok;
  });
}

bool cImaging::TwainGetCapCurrentString(EnumArg<TwainCapabilities> nCap, std::string& sCurrentValue) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // The string is cleared first, so a failed read hands back an empty string and never the
    // caller's previous text.
    sCurrentValue.clear();
    if (!CheckTwainPlugin()) return false;
    const bool ok = Vxtwain().LoadCapValuesS(nCap, 2) >= 1;
    if (ok) sCurrentValue = PluginText(Vxtwain().GetLastCapValueCurrentS());
    return ok;
  });
}

bool cImaging::TwainGetCapRangeNumeric(EnumArg<TwainCapabilities> nCap, double& nMinValue, double& nMaxValue,
                                       double& nStepValue) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // All three outputs are left untouched on failure. On success they come from the range the
    // plug-in stored in this load, so they must be read before any other capability is loaded.
    if (!CheckTwainPlugin() || Vxtwain().LoadCapValuesRangeN(nCap) <= 0) return false;
    nStepValue = Vxtwain().GetLastStepCapValueRange();
    nMinValue = Vxtwain().GetLastMinCapValueRange();
    nMaxValue = Vxtwain().GetLastMaxCapValueRange();
    return true;
  });
}

// The eight capabilities with members of their own: list, count and value by number.
#define VX_TWAIN_LIST_MEMBERS(List, Count, No, cap, T, NoResult, outside)                       \
  int32_t cImaging::List(BasicArray<T>& arValues) {                                          \
    if (!OnItsThread()) return ForeignThreadAnswer();                                         \
    return TwainFillList(cap, arValues);                                                      \
  }                                                                                           \
  int32_t cImaging::Count() {                                                                 \
    if (!OnItsThread()) return ForeignThreadAnswer();                                         \
    return CheckTwainPlugin() ? LoadAvailable(cap) : 0;                                       \
  }                                                                                           \
  NoResult cImaging::No(int32_t nNumber) {                                                    \
    if (!OnItsThread()) return ForeignThreadAnswer();                                         \
    const double value = TwainListEntry(cap, nNumber, outside);                               \
    if constexpr (std::is_same_v<NoResult, double>) return value;                             \
    else return RoundToLong(value);                                                           \
  }

// Each expansion defines three members for one capability. List fills the array, with values
// rounded when T is int32_t. Count loads the list without filling anything. No returns the
// one-based entry, rounded unless NoResult is double. The last argument is what No answers past
// the list: -1 for file format and compression, and 0 for the others.
VX_TWAIN_LIST_MEMBERS(TwainGetAvailableImageFileFormat, TwainGetAvailableImageFileFormatCount,
                      TwainGetAvailableImageFileFormatNo, ICAP_IMAGEFILEFORMAT, int32_t, int32_t, -1)
VX_TWAIN_LIST_MEMBERS(TwainGetAvailableCompression, TwainGetAvailableCompressionCount,
                      TwainGetAvailableCompressionNo, ICAP_COMPRESSION, int32_t, int32_t, -1)
VX_TWAIN_LIST_MEMBERS(TwainGetAvailableBrightness, TwainGetAvailableBrightnessCount, TwainGetAvailableBrightnessNo,
                      ICAP_BRIGHTNESS, double, double, 0)
VX_TWAIN_LIST_MEMBERS(TwainGetAvailableContrast, TwainGetAvailableContrastCount, TwainGetAvailableContrastNo,
                      ICAP_CONTRAST, double, double, 0)
VX_TWAIN_LIST_MEMBERS(TwainGetAvailableBitDepths, TwainGetAvailableBitDepthsCount, TwainGetAvailableBitDepthNo,
                      ICAP_BITDEPTH, int32_t, int32_t, 0)
VX_TWAIN_LIST_MEMBERS(TwainGetAvailablePixelTypes, TwainGetAvailablePixelTypesCount, TwainGetAvailablePixelTypeNo,
                      ICAP_PIXELTYPE, int32_t, int32_t, 0)
VX_TWAIN_LIST_MEMBERS(TwainGetAvailableXResolutions, TwainGetAvailableXResolutionsCount,
                      TwainGetAvailableXResolutionNo, ICAP_XRESOLUTION, int32_t, int32_t, 0)
VX_TWAIN_LIST_MEMBERS(TwainGetAvailableYResolutions, TwainGetAvailableYResolutionsCount,
                      TwainGetAvailableYResolutionNo, ICAP_YRESOLUTION, int32_t, int32_t, 0)
VX_TWAIN_LIST_MEMBERS(TwainGetAvailablePaperSize, TwainGetAvailablePaperSizeCount, TwainGetAvailablePaperSizeNo,
                      ICAP_SUPPORTEDSIZES, int32_t, int32_t, 0)
#undef VX_TWAIN_LIST_MEMBERS

int32_t cImaging::TwainGetAvailableBarCodeTypeCount() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t {
    // These are the barcode types the source can detect, loaded as numbers. They are not the
    // barcodes found in an image.
    return CheckTwainPlugin() ? LoadAvailable(ICAP_SUPPORTEDBARCODETYPES) : 0;
  });
}
int32_t cImaging::TwainGetAvailableBarCodeTypeNo(int32_t nNumber) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t {
    // Out-of-range numbers give -1 here, so they cannot be mistaken for a type value of 0.
    return RoundToLong(TwainListEntry(ICAP_SUPPORTEDBARCODETYPES, nNumber, -1));
  });
}

// Barcodes the source read, numbered from 1 here and from 0 in the plug-in.
int32_t cImaging::TwainBarCodeGetCount() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // This is not gated on CheckTwainPlugin. The count is whatever the plug-in holds from the last
  // scan.
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t { return Vxtwain().BarCodeCount(); });
}
// Each generated member checks nBarCodeNo against a fresh TwainBarCodeGetCount before converting
// it to the plug-in's 0-based index. With 3 barcodes, number 3 reads index 2, while 0 or 4 answers
// 0.
#define VX_TWAIN_BARCODE_FIELD(Member, Operation)                                                 \
  int32_t cImaging::Member(int32_t nBarCodeNo) {                                                 \
    if (!OnItsThread()) return ForeignThreadAnswer();                                            \
    return nBarCodeNo > 0 && nBarCodeNo <= TwainBarCodeGetCount() ? Vxtwain().Operation(nBarCodeNo - 1) : 0; \
  }
VX_TWAIN_BARCODE_FIELD(TwainBarCodeGetType, BarCodeType)
VX_TWAIN_BARCODE_FIELD(TwainBarCodeGetXPos, BarCodeX)
VX_TWAIN_BARCODE_FIELD(TwainBarCodeGetYPos, BarCodeY)
VX_TWAIN_BARCODE_FIELD(TwainBarCodeGetConfidence, BarCodeConfidence)
VX_TWAIN_BARCODE_FIELD(TwainBarCodeGetRotation, BarCodeRotation)
#undef VX_TWAIN_BARCODE_FIELD
std::string cImaging::TwainBarCodeGetValue(int32_t nBarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(std::string(), [&]() -> std::string {
    // An out-of-range number answers "" instead of reaching the plug-in, in the same way the
    // integer fields answer 0.
    if (nBarCodeNo < 1 || nBarCodeNo > TwainBarCodeGetCount()) return "";
    return PluginText(Vxtwain().BarCodeValue(nBarCodeNo - 1));
  });
}

}  // namespace vexiro
