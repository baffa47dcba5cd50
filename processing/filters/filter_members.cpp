// The engine's filter members. Which filter each runs and with which constants is the data of
// filter_member_table.cpp; what is left here is what a row cannot say: the arguments a member
// limits or recomputes, and the pattern records.
#include <algorithm>
#include <cmath>

#include "engine/load/from_memory.h"
#include "engine/pixel_formats.h"
#include "processing/filters/filter_member_table.h"
#include "processing/filters/filter_procedures.h"
#include "vexiro/imaging.h"

namespace vexiro {

using vx::processing::MemberPreparation;

namespace {

// Opaque white and opaque black for FxParasite's pattern: alpha is 0xFF, and the colour bits are
// all set or all clear.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu, kOpaqueBlack = 0xFF000000u;

}  // namespace

// Looks up the row for `member` and `choice`, then checks that there is an image and runs InitROI.
// It prepares the pixel format as the row asks, then calls the filter engine with the row joined
// to `args` over ROIArea.
VexiroStatus cImaging::RunFilterMember(const char* member, std::initializer_list<double> args, int32_t choice) {
  const vx::processing::FilterMemberRow* row = vx::processing::FindFilterMember(member, choice);
  // Without a row nothing runs, and nStat is returned unchanged, whatever it held.
  if (!row) return nStat;
  // The image check comes after the lookup, so an unknown member with no image still returns the
  // old status.
  if (nNativeImage == 0) return nStat = GenericError;
  // InitROI runs on every call that reaches here, before ROIArea is handed to the engine.
  InitROI();
  switch (row->prepare) {
    case MemberPreparation::AlphaRequired:
    case MemberPreparation::AlphaTried:
      // Cleared first so that a failure left by an earlier call cannot stop an AlphaRequired
      // member when the image already has alpha and no conversion runs.
      nStat = OK;
      if (!IsPixelFormatHasAlpha()) {
        int32_t sameId = 0;
        // Converts the current image to 32bppARGB; its status is the only one this branch sets.
        nStat = vx::engine::ConvertImagePixelFormat(nNativeImage, vx::gdiplus::PixelFormat32bppARGB, false, sameId);
      }
      // AlphaRequired stops on a failed conversion. AlphaTried goes on to the filter, whose status
      // then overwrites the failure.
      if (row->prepare == MemberPreparation::AlphaRequired && nStat != OK) return nStat;
      break;
    case MemberPreparation::GreyFromOneBit:
      // Only 1-bit images are converted, and the outcome of the conversion is not checked before
      // the filter runs.
      if (GetPixelDepth() == 1) ConvertToGrayScaleCore(3);
      break;
    case MemberPreparation::None:
      break;
  }
  // The args become a span of doubles handed with the row to WithArguments; each int32 argument
  // fits a double exactly.
  nStat = vx::processing::CallFilterEngine(vx::processing::WithArguments(*row, {args.begin(), args.size()}),
                                           nNativeImage, ROIArea);
  return nStat;
}

VexiroStatus cImaging::SetTransparencyColor(EnumArg<Colors> nColorARGB) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The same as SetTransparencyColorEx with threshold 100.
  return SetTransparencyColorEx(nColorARGB, 100);
}
VexiroStatus cImaging::SetTransparencyColorEx(EnumArg<Colors> nColorARGB, float nThreshold) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The colour goes in as the double of its signed value: for example, -1 stays -1.0 rather than
  // becoming 4294967295.
  return RunFilterMember("SetTransparencyColorEx", {double(nColorARGB), nThreshold});
}
VexiroStatus cImaging::SetTransparency(int32_t v) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // v is passed unchanged. Only the gamma, black-and-white threshold, soften and colorize members
  // alter their arguments.
  return RunFilterMember("SetTransparency", {double(v)});
}
VexiroStatus cImaging::SetBrightness(int32_t v) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("SetBrightness", {double(v)});
}
VexiroStatus cImaging::SetContrast(int32_t v) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("SetContrast", {double(v)});
}
// The filter takes 100 as no change.
VexiroStatus cImaging::SetGammaCorrection(int32_t v) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // For example, v = 0 sends 100, v = -20 sends 80 and v = 30 sends 130.
  return RunFilterMember("SetGammaCorrection", {double(v) + 100});
}
VexiroStatus cImaging::SetSaturation(int32_t v) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("SetSaturation", {double(v)});
}
VexiroStatus cImaging::AdjustRGB(int32_t r, int32_t g, int32_t b) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The three values reach the filter unchanged, in r, g, b order.
  return RunFilterMember("AdjustRGB", {double(r), double(g), double(b)});
}
VexiroStatus cImaging::SwapColor(int32_t src, int32_t dst) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The same as SwapColorEx with threshold 100.
  return SwapColorEx(src, dst, 100);
}
VexiroStatus cImaging::SwapColorEx(int32_t src, int32_t dst, float nThreshold) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The threshold float widens to double, and the colours keep their signed values.
  return RunFilterMember("SwapColorEx", {double(src), double(dst), nThreshold});
}
VexiroStatus cImaging::KeepRedComponent() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // Members with no arguments pass an empty list, so the row alone decides what runs.
  return RunFilterMember("KeepRedComponent");
}
VexiroStatus cImaging::KeepGreenComponent() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("KeepGreenComponent");
}
VexiroStatus cImaging::KeepBlueComponent() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("KeepBlueComponent");
}
VexiroStatus cImaging::RemoveRedComponent() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("RemoveRedComponent");
}
VexiroStatus cImaging::RemoveGreenComponent() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("RemoveGreenComponent");
}
VexiroStatus cImaging::RemoveBlueComponent() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("RemoveBlueComponent");
}
VexiroStatus cImaging::ScaleRedComponent(float f) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The float widens to double exactly.
  return RunFilterMember("ScaleRedComponent", {f});
}
VexiroStatus cImaging::ScaleGreenComponent(float f) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("ScaleGreenComponent", {f});
}
VexiroStatus cImaging::ScaleBlueComponent(float f) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("ScaleBlueComponent", {f});
}
VexiroStatus cImaging::SwapColorsRGBtoBRG() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("SwapColorsRGBtoBRG");
}
VexiroStatus cImaging::SwapColorsRGBtoGBR() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("SwapColorsRGBtoGBR");
}
VexiroStatus cImaging::SwapColorsRGBtoRBG() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("SwapColorsRGBtoRBG");
}
VexiroStatus cImaging::SwapColorsRGBtoBGR() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("SwapColorsRGBtoBGR");
}
VexiroStatus cImaging::SwapColorsRGBtoGRB() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("SwapColorsRGBtoGRB");
}
VexiroStatus cImaging::FxSharpen() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxSharpen");
}
VexiroStatus cImaging::FxSharpenMore() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxSharpenMore");
}
VexiroStatus cImaging::FxBlur() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxBlur");
}
VexiroStatus cImaging::FxNegative() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxNegative");
}
VexiroStatus cImaging::FxDiffuse() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxDiffuse");
}
VexiroStatus cImaging::FxDiffuseMore() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxDiffuseMore");
}
VexiroStatus cImaging::FxSmooth() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxSmooth");
}
VexiroStatus cImaging::FxEdgeEnhance() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxEdgeEnhance");
}
VexiroStatus cImaging::FxContour() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxContour");
}
VexiroStatus cImaging::FxEmboss() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxEmboss");
}
VexiroStatus cImaging::FxEmbossMore() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxEmbossMore");
}
VexiroStatus cImaging::FxEngrave() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxEngrave");
}
VexiroStatus cImaging::FxEngraveMore() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxEngraveMore");
}
VexiroStatus cImaging::FxEmbossColor(int32_t c) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The colour reaches the filter as the double of its signed value, as in SetTransparencyColorEx.
  return RunFilterMember("FxEmbossColor", {double(c)});
}
VexiroStatus cImaging::FxEmbossMoreColor(int32_t c) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxEmbossMoreColor", {double(c)});
}
VexiroStatus cImaging::FxEngraveColor(int32_t c) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxEngraveColor", {double(c)});
}
VexiroStatus cImaging::FxEngraveMoreColor(int32_t c) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxEngraveMoreColor", {double(c)});
}
VexiroStatus cImaging::FxGrayscale() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxGrayscale");
}
VexiroStatus cImaging::FxRelief() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxRelief");
}
VexiroStatus cImaging::FxPixelize() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxPixelize");
}
// A mode without a row finds no member and leaves the last status as it was.
VexiroStatus cImaging::FxBlackNWhite(int16_t nMode) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // nMode, widened to int32, is the row choice rather than an argument, and the filter gets no
  // arguments.
  return RunFilterMember("FxBlackNWhite", {}, nMode);
}
// 0 and 255 would make every pixel one colour; the threshold is kept inside 1..254.
VexiroStatus cImaging::FxBlackNWhiteT(int32_t nThreshold) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // For example, 0 becomes 1 and 300 becomes 254.
  const int32_t t = std::clamp(nThreshold, 1, 254);
  // The threshold is repeated in the low three bytes: t = 128 gives 128 + 32,768 + 8,388,608 =
  // 8,421,504, which is 0x808080.
  return RunFilterMember("FxBlackNWhiteT", {t + 256.0 * t + 65536.0 * t});
}
VexiroStatus cImaging::FxAqua() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxAqua");
}
VexiroStatus cImaging::FxDilate() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxDilate");
}
VexiroStatus cImaging::FxErode() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxErode");
}
VexiroStatus cImaging::FxConnectedContour() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxConnectedContour");
}
VexiroStatus cImaging::FxStretchContrast() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxStretchContrast");
}
VexiroStatus cImaging::FxAddNoise() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxAddNoise");
}
VexiroStatus cImaging::FxScanLine() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxScanLine");
}
VexiroStatus cImaging::FxSoften(int32_t v) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // Values below 1 go in as 1 and values above 100 as 100, while 50 stays 50.
  return RunFilterMember("FxSoften", {double(std::clamp(v, 1, 100))});
}
VexiroStatus cImaging::FxSepia() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxSepia");
}
// The hue turns from degrees into the colouriser's 0..6 sextants; hues of 201 and above wrap.
VexiroStatus cImaging::FxColorize(float nHue, float nSaturation, float nLuminosity) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t h = 0;
  // When LongOf reports failure, the member stores InvalidParameter in nStat and runs nothing.
  if (!vx::processing::LongOf(double(nHue) * 2.4, h)) return nStat = InvalidParameter;
  // For example, hue 50 gives 120, which is kept and sent as 120 / 40 = 3.0. Hue 100 gives 240,
  // which drops to 0 and is sent as 0, the same as hue 0.
  if (h >= 201) h -= 240;
  // Saturation and luminosity go in as fractions, so 50 becomes 0.5.
  return RunFilterMember("FxColorize", {h / 40.0, nSaturation / 100.0, nLuminosity / 100.0});
}
VexiroStatus cImaging::FxhWaves(int32_t w, int32_t h) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // w and h pass unchanged, and FxvWaves sends them in the same order.
  return RunFilterMember("FxhWaves", {double(w), double(h)});
}
VexiroStatus cImaging::FxvWaves(int32_t w, int32_t h) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxvWaves", {double(w), double(h)});
}
VexiroStatus cImaging::FxRedEyesCorrection() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxRedEyesCorrection");
}
VexiroStatus cImaging::FxFire() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxFire");
}
VexiroStatus cImaging::FxTwirl(float f) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The float reaches the filter widened to double, with no range imposed here.
  return RunFilterMember("FxTwirl", {f});
}
VexiroStatus cImaging::FxSwirl(float f) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxSwirl", {f});
}
VexiroStatus cImaging::FxMirrorRounded() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxMirrorRounded");
}
VexiroStatus cImaging::FxEqualizeIntensity() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxEqualizeIntensity");
}
VexiroStatus cImaging::FxDespeckle() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxDespeckle");
}
VexiroStatus cImaging::FxDespeckleMore() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxDespeckleMore");
}
VexiroStatus cImaging::FxDilate8() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxDilate8");
}
VexiroStatus cImaging::FxDilate4() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxDilate4");
}
VexiroStatus cImaging::FxDilateV() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxDilateV");
}
VexiroStatus cImaging::FxErode8() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxErode8");
}
VexiroStatus cImaging::FxErode4() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxErode4");
}
VexiroStatus cImaging::FxParasite4() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxParasite4");
}
VexiroStatus cImaging::FxParasite2x2() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxParasite2x2");
}
VexiroStatus cImaging::FxFillHoleV() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxFillHoleV");
}
VexiroStatus cImaging::FxFillHoleH() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxFillHoleH");
}
VexiroStatus cImaging::FxRemoveLinesV() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxRemoveLinesV");
}
VexiroStatus cImaging::FxRemoveLinesH() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxRemoveLinesH");
}
VexiroStatus cImaging::FxRemoveLinesV2() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxRemoveLinesV2");
}
VexiroStatus cImaging::FxRemoveLinesH2() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxRemoveLinesH2");
}
VexiroStatus cImaging::FxRemoveLinesV3() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxRemoveLinesV3");
}
VexiroStatus cImaging::FxRemoveLinesH3() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return RunFilterMember("FxRemoveLinesH3");
}

// A lone black pixel amid eight white ones becomes white.
VexiroStatus cImaging::FxParasite() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  vx::processing::FilterPattern pattern;
  // Every entry is set to white first, including those past the first nine. Index 4, the middle of
  // nine entries read row by row, is then set to black.
  pattern.fill(kOpaqueWhite);
  pattern[4] = kOpaqueBlack;
  // The pattern is handed over before RunFilterMember so the filter finds it in place. The row
  // lookup, the image check and any failure all come after it has been set.
  vx::processing::SetFilterPattern(pattern);
  return RunFilterMember("FxParasite");
}

// Appends the nine values as a new matrix and returns its 1-based id, which is the new count, so
// the first call returns 1. Equal values are not merged, so the same nine values given twice get
// two ids.
int32_t cImaging::MatrixCreate3x3x(int32_t n1, int32_t n2, int32_t n3, int32_t n4, int32_t n5, int32_t n6, int32_t n7,
                                   int32_t n8, int32_t n9) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  arMatrix3x3x.push_back({n1, n2, n3, n4, n5, n6, n7, n8, n9});
  // nMatrix3x3xCount mirrors the list's size, and MatrixFilter3x3x checks ids against it.
  nMatrix3x3xCount = static_cast<int32_t>(arMatrix3x3x.size());
  return nMatrix3x3xCount;
}

VexiroStatus cImaging::MatrixFilter3x3x(int32_t nMatrix3x3xIN, int32_t nMatrix3x3xOUT) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // With no image the member returns GenericError before the ids are looked at.
  if (nNativeImage == 0) return nStat = GenericError;
  // Ids are 1-based, so 0 or a negative id gives InvalidParameter.
  if (nMatrix3x3xIN < 1 || nMatrix3x3xOUT < 1) return nStat = InvalidParameter;
  // An id above the count stores nothing and returns the last status as it was.
  if (nMatrix3x3xIN > nMatrix3x3xCount || nMatrix3x3xOUT > nMatrix3x3xCount) return nStat;
  vx::processing::FilterPattern pattern;
  // The same id may be given as both IN and OUT.
  const Matrix3x3& find = arMatrix3x3x[static_cast<size_t>(nMatrix3x3xIN - 1)];
  const Matrix3x3& replace = arMatrix3x3x[static_cast<size_t>(nMatrix3x3xOUT - 1)];
  // Entries 0..8 take the IN matrix and entries 9..17 the OUT matrix. Each int32 is cast bit for
  // bit, so -1 becomes 0xFFFFFFFF.
  for (size_t i = 0; i < 9; ++i) {
    pattern[i] = static_cast<uint32_t>(find[i]);
    pattern[9 + i] = static_cast<uint32_t>(replace[i]);
  }
  // As with FxParasite, the pattern is set before the run that reads it.
  vx::processing::SetFilterPattern(pattern);
  return RunFilterMember("MatrixFilter3x3x");
}

}  // namespace vexiro
