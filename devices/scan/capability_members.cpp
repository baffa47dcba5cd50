// Setting capabilities, the image settings, the feeder and the automatic features.
#include "devices/scan/twain_members.h"
#include "engine/escaped_errors.h"
#include "vexiro/imaging.h"

namespace vexiro {

using namespace vx::scan;

namespace {

// This is the largest whole part a FIX32 can carry. The accepted range below is therefore -32768
// to 32767.
constexpr int32_t kFix32Limit = 32767;

// These predicates are handed to TwainCurrentIs and judge a capability's current value.
// IsExactlyOne needs exactly 1.0, AboveMinusTwo accepts -1 or anything higher, and AboveZero needs
// a positive value.
bool IsExactlyOne(double v) { return v == 1.0; }
bool AboveMinusTwo(double v) { return v > -2; }
bool AboveZero(double v) { return v > 0; }

}  // namespace

bool cImaging::TwainSetCapCurrentNumeric(EnumArg<TwainCapabilities> nCap, EnumArg<TwainItemTypes> nItemType,
                                         int32_t nNewValue) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    if (!CheckTwainPlugin()) return false;
    int32_t value = nNewValue;
    // Only FIX32 values are converted. For example, 40000 is refused before the plug-in is called,
    // while 100 goes through ToFix32 and the packed result is sent as the int32 value.
    if (nItemType == TWTY_FIX32) {
      // FIX32 holds a 16-bit whole part: a larger value cannot be sent.
      if (nNewValue > kFix32Limit || nNewValue < -kFix32Limit - 1) return false;
      value = Vxtwain().ToFix32(static_cast<double>(nNewValue));
    }
    // The plug-in reports success as any nonzero result.
    return Vxtwain().SetCapOneValue(nCap, nItemType, value) != 0;
  });
}

bool cImaging::TwainSetCapCurrentString(EnumArg<TwainCapabilities> nCap, EnumArg<TwainItemTypes> nItemType,
                                        const std::string& sNewValue) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // Only the string's characters are passed, as a pointer that stays valid just for the duration
    // of this call.
    return CheckTwainPlugin() && Vxtwain().SetCapOneValueS(nCap, nItemType, sNewValue.c_str()) != 0;
  });
}
bool cImaging::TwainResetCap(EnumArg<TwainCapabilities> nCap) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    return CheckTwainPlugin() && Vxtwain().Reset(nCap) != 0;
  });
}
int32_t cImaging::TwainGetCapItemType(EnumArg<TwainCapabilities> nCap) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t {
    // Without a plug-in this returns -1, which keeps it apart from the 0 that AnswerRuntimeErrors
    // is given.
    return CheckTwainPlugin() ? Vxtwain().GetCapItemType(nCap) : -1;
  });
}

// The current value is read through TwainGetCapCurrentNumeric and rounded with RoundToLong. The
// caller's fallback is returned only when that read fails.
int32_t cImaging::TwainReadRounded(int32_t cap, int32_t fallback) {
  double value = 0;
  return TwainGetCapCurrentNumeric(cap, value) ? RoundToLong(value) : fallback;
}
bool cImaging::TwainSetByType(int32_t cap, int32_t value) {
  // The item type is asked for first, so capabilities the source reports as FIX32 get converted in
  // TwainSetCapCurrentNumeric. Without a plug-in, the type is -1 and the set then fails its own
  // plug-in check.
  return TwainSetCapCurrentNumeric(cap, TwainGetCapItemType(cap), value);
}
bool cImaging::TwainCurrentIs(int32_t cap, bool (*test)(double)) {
  if (!CheckTwainPlugin()) return false;
  double value = 0;
  // The result is false when there is no plug-in, when the value cannot be read, or when the test
  // rejects the value.
  return TwainGetCapCurrentNumeric(cap, value) && test(value);
}

// Gated getters ask the plug-in in every state and answer only from an open source on.
int32_t cImaging::TwainGetCurrentBitDepth() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t {
    // The state is read first and the plug-in is asked in every state. Below an open source its
    // answer is thrown away and 0 is returned.
    const int32_t state = TwainGetState();
    const int32_t depth = Vxtwain().GetBitDepth();
    return state >= TWAIN_SOURCE_OPEN ? depth : 0;
  });
}
bool cImaging::TwainSetCurrentBitDepth(int32_t nBitDepth) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The plug-in's result is passed through IsOne, so any other answer from the setter counts as
  // failure.
  return AnswerRuntimeErrors(false, [&]() -> bool { return IsOne(Vxtwain().SetBitDepth(nBitDepth)); });
}
int32_t cImaging::TwainGetCurrentThreshold() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // When the threshold cannot be read this returns -1, which keeps it apart from a real threshold
  // of 0.
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t { return TwainReadRounded(ICAP_THRESHOLD, -1); });
}
bool cImaging::TwainSetCurrentThreshold(int32_t nThreshold) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The value is sent with whatever item type the source reports for the threshold.
  return AnswerRuntimeErrors(false, [&]() -> bool { return TwainSetByType(ICAP_THRESHOLD, nThreshold); });
}
int32_t cImaging::TwainGetCurrentPlanarChunky() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // When the value cannot be read this returns -1.
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t { return TwainReadRounded(ICAP_PLANARCHUNKY, -1); });
}
bool cImaging::TwainSetCurrentPlanarChunky(int32_t nPlanarChunky) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // This sets the value through the generic capability path, typed by the source's own item
    // type.
    return TwainSetByType(ICAP_PLANARCHUNKY, nPlanarChunky);
  });
}
int32_t cImaging::TwainGetCurrentPixelFlavor() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // When the pixel flavor cannot be read this returns -1.
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t { return TwainReadRounded(ICAP_PIXELFLAVOR, -1); });
}
bool cImaging::TwainSetCurrentPixelFlavor(int32_t nPixelFlavor) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    return TwainSetByType(ICAP_PIXELFLAVOR, nPixelFlavor);
  });
}
int32_t cImaging::TwainGetCurrentBrightness() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t {
    const int32_t state = TwainGetState();
    const double value = Vxtwain().GetBrightness();
    // Below an open source this returns -99999. That keeps the state failure apart from real
    // brightness values such as 0 or negative settings.
    return state >= TWAIN_SOURCE_OPEN ? RoundToLong(value) : -99999;
  });
}
bool cImaging::TwainSetCurrentBrightness(int32_t nBrightnessValue) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // The plug-in's dedicated setter is tried first. When it does not report 1, the value is sent
    // through the generic capability path instead.
    if (IsOne(Vxtwain().SetBrightness(nBrightnessValue))) return true;
    return TwainSetByType(ICAP_BRIGHTNESS, nBrightnessValue);
  });
}
int32_t cImaging::TwainGetCurrentContrast() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t {
    const int32_t state = TwainGetState();
    const double value = Vxtwain().GetContrast();
    // This mirrors brightness, with the same -99999 answer below an open source.
    return state >= TWAIN_SOURCE_OPEN ? RoundToLong(value) : -99999;
  });
}
bool cImaging::TwainSetCurrentContrast(int32_t nContrastValue) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // The dedicated setter goes first, with the same fallback to the generic capability path.
    if (IsOne(Vxtwain().SetContrast(nContrastValue))) return true;
    return TwainSetByType(ICAP_CONTRAST, nContrastValue);
  });
}
int32_t cImaging::TwainGetCurrentPixelType() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t {
    const int32_t state = TwainGetState();
    const int32_t type = Vxtwain().GetPixelType();
    // Below an open source this returns -1, even though the plug-in was already asked.
    return state >= TWAIN_SOURCE_OPEN ? type : -1;
  });
}
bool cImaging::TwainSetCurrentPixelType(EnumArg<TwainPixelType> nPixelType) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // There is no fallback here. Only the plug-in's dedicated setter decides the result.
    return IsOne(Vxtwain().SetCurrentPixelType(nPixelType));
  });
}
int32_t cImaging::TwainGetCurrentResolution() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t {
    const int32_t state = TwainGetState();
    // The resolution is rounded before the state test, and the test then decides whether it is
    // returned or replaced by -1.
    const int32_t dpi = RoundToLong(Vxtwain().GetCurrentResolution());
    return state >= TWAIN_SOURCE_OPEN ? dpi : -1;
  });
}
bool cImaging::TwainSetCurrentResolution(int32_t nResolution) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // The whole-number argument is widened to double for the plug-in.
    return IsOne(Vxtwain().SetCurrentResolution(static_cast<double>(nResolution)));
  });
}
double cImaging::TwainGetPhysicalWidth() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(0.0, [&]() -> double {
    const int32_t state = TwainGetState();
    const double width = Vxtwain().GetPhysicalWidth();
    // The width is returned unrounded, or -1 below an open source.
    return state >= TWAIN_SOURCE_OPEN ? width : -1;
  });
}
double cImaging::TwainGetPhysicalHeight() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(0.0, [&]() -> double {
    const int32_t state = TwainGetState();
    const double height = Vxtwain().GetPhysicalHeight();
    // The height is returned unrounded, or -1 below an open source.
    return state >= TWAIN_SOURCE_OPEN ? height : -1;
  });
}
int32_t cImaging::TwainGetPaperSize() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // Unlike the gated getters, this answers in any state.
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t { return Vxtwain().GetPaperSize(); });
}
bool cImaging::TwainSetPaperSize(EnumArg<TwainPaperSize> nSize) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // Success requires the plug-in to report 1.
  return AnswerRuntimeErrors(false, [&]() -> bool { return IsOne(Vxtwain().SetPaperSize(nSize)); });
}

bool cImaging::TwainIsPixelTypeAvailable(EnumArg<TwainPixelType> nPixelType) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    if (!CheckTwainPlugin()) return false;
    const int32_t count = Vxtwain().LoadCapValuesN(ICAP_PIXELTYPE, 1);
    bool found = false;
    // The whole list is scanned without an early exit, with matches OR-ed together. The result is
    // true if any rounded entry equals nPixelType, and false for an empty list.
    for (int32_t i = 0; i < count; ++i) found = RoundToLong(Vxtwain().GetCapValueFromIdx(i)) == nPixelType || found;
    return found;
  });
}
bool cImaging::TwainIsFileTransferModeAvailable() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    if (!CheckTwainPlugin()) return false;
    const int32_t count = Vxtwain().LoadCapValuesN(ICAP_XFERMECH, 1);
    bool found = false;
    // The result is true when any listed transfer mechanism rounds to 1.
    for (int32_t i = 0; i < count; ++i) found = RoundToLong(Vxtwain().GetCapValueFromIdx(i)) == 1 || found;
    return found;
  });
}

bool cImaging::TwainSetImageLayout(double nLeft, double nTop, double nRight, double nBottom) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // The paper size is set to 0 before the layout is sent. Its result is ignored, and only the
    // layout call decides the answer.
    TwainSetPaperSize(0);
    return IsOne(Vxtwain().SetImageLayout(nLeft, nTop, nRight, nBottom));
  });
}
bool cImaging::TwainGetImageLayout(double& nLeft, double& nTop, double& nRight, double& nBottom) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // The outputs are written by the plug-in through pointers. Whether they change on failure
    // depends only on the plug-in.
    return IsOne(Vxtwain().GetImageLayout(&nLeft, &nTop, &nRight, &nBottom));
  });
}
bool cImaging::TwainResetImageLayout() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool { return IsOne(Vxtwain().ResetImageLayout()); });
}
bool cImaging::TwainSetXferCount(int32_t nXfers) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The requested transfer count is passed as given, with no range check here.
  return AnswerRuntimeErrors(false, [&]() -> bool { return IsOne(Vxtwain().NegotiateXferCount(nXfers)); });
}

bool cImaging::TwainSetCurrentImageFileFormat(EnumArg<TwainImageFileFormats> nImageFileFormat) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // The format is set through the generic capability path, typed by the source's reported item
    // type.
    return TwainSetByType(ICAP_IMAGEFILEFORMAT, nImageFileFormat);
  });
}
int32_t cImaging::TwainGetCurrentImageFileFormat() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // When the format cannot be read this returns -1.
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t { return TwainReadRounded(ICAP_IMAGEFILEFORMAT, -1); });
}
bool cImaging::TwainSetCurrentCompression(EnumArg<TwainCompression> nCompression) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // The compression is set through the generic capability path.
    return TwainSetByType(ICAP_COMPRESSION, nCompression);
  });
}
int32_t cImaging::TwainGetCurrentCompression() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // When the compression cannot be read this returns -1.
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t { return TwainReadRounded(ICAP_COMPRESSION, -1); });
}

// ---- Feeder and device ----

// Switches the feeder to `probe` and back: whether the source takes that setting.
bool cImaging::TwainProbeFeeder(int32_t probe, bool unreadable) {
  // The probe reads the current feeder setting, tries to set it to probe, and then writes the old
  // value back. The answer is whether the trial set succeeded. The unreadable argument is what to
  // answer when the current setting cannot be read.
  if (!CheckTwainPlugin()) return false;
  double before = 0;
  if (!TwainGetCapCurrentNumeric(CAP_FEEDERENABLED, before)) return unreadable;
  const bool accepted = TwainSetByType(CAP_FEEDERENABLED, probe);
  // The restore runs whether or not the probe was accepted, and its own result is ignored.
  TwainSetByType(CAP_FEEDERENABLED, RoundToLong(before));
  return accepted;
}
bool cImaging::TwainHasFeeder() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The feeder is probed by trying to switch it on. An unreadable setting means no feeder.
  return AnswerRuntimeErrors(false, [&]() -> bool { return TwainProbeFeeder(1, false); });
}
bool cImaging::TwainHasFlatBed() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The flatbed is probed by trying to switch the feeder off. An unreadable setting counts as a
  // flatbed being present.
  return AnswerRuntimeErrors(false, [&]() -> bool { return TwainProbeFeeder(0, true); });
}
bool cImaging::TwainIsFeederSelected() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The result is true only when the feeder setting reads exactly 1.
  return AnswerRuntimeErrors(false, [&]() -> bool { return TwainCurrentIs(CAP_FEEDERENABLED, IsExactlyOne); });
}
bool cImaging::TwainSelectFeeder(bool bSelectFeeder) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // The Boolean is sent as 1 or 0 through the generic capability path.
    return CheckTwainPlugin() && TwainSetByType(CAP_FEEDERENABLED, OneOrZero(bSelectFeeder));
  });
}
bool cImaging::TwainIsFeederLoaded() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool { return TwainCurrentIs(CAP_FEEDERLOADED, IsExactlyOne); });
}
bool cImaging::TwainIsDeviceOnline() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool { return TwainCurrentIs(CAP_DEVICEONLINE, IsExactlyOne); });
}
bool cImaging::TwainIsDuplexEnabled() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool { return TwainCurrentIs(CAP_DUPLEXENABLED, IsExactlyOne); });
}
int32_t cImaging::TwainGetDuplexMode() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // Without a plug-in this answers 0. Otherwise the plug-in's duplex mode is returned as it
  // stands.
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t { return CheckTwainPlugin() ? Vxtwain().GetDuplexMode() : 0; });
}
bool cImaging::TwainHasCameraPreviewUI() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    double value = 0;
    // The success flag is ignored. A failed read still leaves value at 0, because the read zeroes
    // it first, so failure answers false.
    TwainGetCapCurrentNumeric(CAP_CAMERAPREVIEWUI, value);
    return value == 1.0;
  });
}
bool cImaging::TwainIsAutoFeedOn() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // This is the same as TwainIsAutoFeedEnabled and adds no check of its own.
  return AnswerRuntimeErrors(false, [&]() -> bool { return TwainIsAutoFeedEnabled(); });
}

// ---- Automatic features: whether readable, whether on, and the switch ----

#define VX_TWAIN_FEATURE_QUERIES(Available, Enabled, cap, test)                       \
  bool cImaging::Available() {                                                        \
    if (!OnItsThread()) return ForeignThreadAnswer();                                 \
    if (!CheckTwainPlugin()) return false;                                            \
    double value = 0;                                                                 \
    return TwainGetCapCurrentNumeric(cap, value);                                     \
  }                                                                                   \
  bool cImaging::Enabled() {                                                          \
    if (!OnItsThread()) return ForeignThreadAnswer();                                 \
    return TwainCurrentIs(cap, test);                                                 \
  }

// Each expansion defines two members. Available is true whenever the current value can be read,
// whatever it is. Enabled applies the given test. Blank-page discard uses AboveMinusTwo and auto
// size uses AboveZero, and all the others need exactly 1.
VX_TWAIN_FEATURE_QUERIES(TwainIsAutomaticBorderDetectionAvailable, TwainIsAutomaticBorderDetectionEnabled,
                         ICAP_AUTOMATICBORDERDETECTION, IsExactlyOne)
VX_TWAIN_FEATURE_QUERIES(TwainIsBarcodeDetectionAvailable, TwainIsBarcodeDetectionEnabled,
                         ICAP_BARCODEDETECTIONENABLED, IsExactlyOne)
VX_TWAIN_FEATURE_QUERIES(TwainIsAutomaticDeskewAvailable, TwainIsAutomaticDeskewEnabled, ICAP_AUTOMATICDESKEW,
                         IsExactlyOne)
VX_TWAIN_FEATURE_QUERIES(TwainIsAutomaticDiscardBlankPagesAvailable, TwainIsAutomaticDiscardBlankPagesEnabled,
                         ICAP_AUTODISCARDBLANKPAGES, AboveMinusTwo)
VX_TWAIN_FEATURE_QUERIES(TwainIsAutomaticRotationAvailable, TwainIsAutomaticRotationEnabled, ICAP_AUTOMATICROTATE,
                         IsExactlyOne)
VX_TWAIN_FEATURE_QUERIES(TwainIsAutoScanAvailable, TwainIsAutoScanEnabled, CAP_AUTOSCAN, IsExactlyOne)
VX_TWAIN_FEATURE_QUERIES(TwainIsAutoFeedAvailable, TwainIsAutoFeedEnabled, CAP_AUTOFEED, IsExactlyOne)
VX_TWAIN_FEATURE_QUERIES(TwainIsAutoSizeAvailable, TwainIsAutoSizeEnabled, ICAP_AUTOSIZE, AboveZero)
VX_TWAIN_FEATURE_QUERIES(TwainIsAutoBrightnessAvailable, TwainIsAutoBrightnessEnabled, ICAP_AUTOBRIGHT,
                         IsExactlyOne)
#undef VX_TWAIN_FEATURE_QUERIES

bool cImaging::TwainSetAutomaticBorderDetection(bool bAutoBorderDetect) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // The plug-in's dedicated call is used rather than the generic capability set.
    return CheckTwainPlugin() && IsOne(Vxtwain().AutomaticBorderDetection(OneOrZero(bAutoBorderDetect)));
  });
}
bool cImaging::TwainSetBarcodeDetection(bool bBarcodeDetection) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // The flag is sent as 1 or 0 with the source's reported item type.
    return CheckTwainPlugin() && TwainSetByType(ICAP_BARCODEDETECTIONENABLED, OneOrZero(bBarcodeDetection));
  });
}
bool cImaging::TwainSetAutomaticDeskew(bool bAutoDeskew) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    return CheckTwainPlugin() && IsOne(Vxtwain().AutomaticDeskew(OneOrZero(bAutoDeskew)));
  });
}
bool cImaging::TwainSetAutomaticDiscardBlankPages(bool bAutoDiscard) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // -1 means on and -2 means off. This matches AboveMinusTwo in the Enabled query: -1 reads as
    // enabled and -2 does not.
    return TwainSetByType(ICAP_AUTODISCARDBLANKPAGES, bAutoDiscard ? -1 : -2);
  });
}
bool cImaging::TwainSetAutomaticRotation(bool bAutoRotate) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // There is no CheckTwainPlugin gate here, unlike the deskew and border setters, and the result
    // comes only from the dedicated call.
    return IsOne(Vxtwain().AutomaticRotate(OneOrZero(bAutoRotate)));
  });
}
bool cImaging::TwainSetAutoScan(bool bAutoScan) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The result depends only on the plug-in's dedicated setter reporting 1.
  return AnswerRuntimeErrors(false, [&]() -> bool { return IsOne(Vxtwain().SetAutoScan(OneOrZero(bAutoScan))); });
}
bool cImaging::TwainSetAutoFeed(bool bAutoFeed) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // Auto feed is sent as 1 or 0, unlike auto brightness below.
    return CheckTwainPlugin() && IsOne(Vxtwain().SetAutoFeed(OneOrZero(bAutoFeed)));
  });
}
bool cImaging::TwainSetAutoSize(bool bAutoSize) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // Auto size is set through the generic capability path. The Enabled query treats any positive
  // value as on.
  return AnswerRuntimeErrors(false, [&]() -> bool { return TwainSetByType(ICAP_AUTOSIZE, OneOrZero(bAutoSize)); });
}
bool cImaging::TwainSetAutoBrightness(bool bAutoBrightness) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // The flag goes as the language's Boolean widened: true is -1.
    return CheckTwainPlugin() && IsOne(Vxtwain().SetAutoBright(bAutoBrightness ? -1 : 0));
  });
}

}  // namespace vexiro
