// The engine's OCR members: recognition of the processing region, the result read character by
// character, and the page orientation found by reading a band of the page at four quarter turns.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/escaped_errors.h"
#include "engine/image_access.h"
#include "engine/image_store.h"
#include "engine/load/from_memory.h"
#include "recognition/ocr/ocr_bridge.h"
#include "recognition/ocr/ocr_text.h"
#include "vexiro/imaging.h"

namespace vexiro {
namespace {

// Orientation passes read only digits and Latin letters, given as each band pass's white list.
constexpr const char* kOrientationWhiteList = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// BestReadingTurn clamps this to 1..5 and divides the height by 6 minus it, so 2.5 reads a band
// 1/3.5 of the page high.
constexpr float kDefaultAccuracy = 2.5f;

// The result after each pass that reads better: the band turned 90, 180 and 270 degrees
// clockwise reads as a page turned the other way round.
constexpr std::array<int32_t, 3> kTurnResults = {3, 2, 1};

}  // namespace

// Character numbers start at 1. A number below 1, above the count or beyond the stored records
// gives null, so after a failed recognition, which zeroes the count but keeps the old records,
// nothing is readable.
const OcrCharInfo* cImaging::OcrRecord(int32_t nCharNo) const {
  if (nCharNo < 1 || nCharNo > nOCRCharCount || static_cast<size_t>(nCharNo) > arOCRChars.size()) return nullptr;
  return &arOCRChars[static_cast<size_t>(nCharNo - 1)];
}

std::string cImaging::RecogniseRegion(EnumArg<TesseractDictionary> nDictionary, const std::string& sDictionaryPath,
                                      const std::string& sCharWhiteList, bool singleBlock) {
  InitROI();
  std::vector<OcrCharInfo> records;
  const OcrRequest request{nDictionary, sDictionaryPath, sCharWhiteList, singleBlock};
  // Zeroed before the call so a failed or empty recognition leaves no readable characters, though
  // arOCRChars keeps its previous records until replaced.
  nOCRCharCount = 0;
  nStat = OcrImageArea(nNativeImage, OcrArea{ROIArea.X, ROIArea.Y, ROIArea.Width, ROIArea.Height}, request, records);
  // The status stays in nStat for the caller; an empty result is answered as empty text.
  if (nStat != OK || records.empty()) return "";
  arOCRChars = std::move(records);
  nOCRCharCount = static_cast<int32_t>(arOCRChars.size());
  return OcrResultText(arOCRChars);
}

std::string cImaging::OCRTesseractDoOCR(EnumArg<TesseractDictionary> nDictionary, const std::string& sDictionaryPath,
                                        const std::string& sCharWhiteList) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sDictionaryPath)) return "";
  // Without an image the status is GenericError and no recognition runs.
  if (nNativeImage == 0) {
    nStat = GenericError;
    return "";
  }
  return AnswerRuntimeErrors(std::string(),
                             [&] { return RecogniseRegion(nDictionary, sDictionaryPath, sCharWhiteList, false); });
}

int32_t cImaging::OCRTesseractGetCharCount() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return nOCRCharCount;
}

// Each generated getter answers 0 for a character number OcrRecord finds no record for.
#define VX_OCR_FIELD_GETTER(Member, Field)              \
  int32_t cImaging::Member(int32_t nCharNo) {            \
    if (!OnItsThread()) return ForeignThreadAnswer();    \
    const OcrCharInfo* record = OcrRecord(nCharNo);      \
    return record == nullptr ? 0 : record->Field;        \
  }
VX_OCR_FIELD_GETTER(OCRTesseractGetCharCode, CharCode)
VX_OCR_FIELD_GETTER(OCRTesseractGetCharLine, Line)
VX_OCR_FIELD_GETTER(OCRTesseractGetCharLeft, Left)
VX_OCR_FIELD_GETTER(OCRTesseractGetCharRight, Right)
VX_OCR_FIELD_GETTER(OCRTesseractGetCharTop, Top)
VX_OCR_FIELD_GETTER(OCRTesseractGetCharBottom, Bottom)
VX_OCR_FIELD_GETTER(OCRTesseractGetCharSpaces, Spaces)
#undef VX_OCR_FIELD_GETTER

float cImaging::OCRTesseractGetCharConfidence(int32_t nCharNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  const OcrCharInfo* record = OcrRecord(nCharNo);
  // The stored value is scaled by 100/255: 255 gives 100 and 51 gives 20. A missing character
  // answers 100.
  return record == nullptr ? 100.0f : static_cast<float>(record->Confidence) / 255.0f * 100.0f;
}

// Both are reset because OcrRecord checks the count and the records' size separately.
void cImaging::OCRTesseractClear() {
  if (!OnItsThread()) return;
  arOCRChars.clear();
  nOCRCharCount = 0;
}

int32_t cImaging::OCRTesseractGetOrientation(EnumArg<TesseractDictionary> nDictionary,
                                             const std::string& sDictionaryPath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sDictionaryPath)) return 0;
  // The default accuracy 2.5 reads the middle 1/3.5 of the page.
  return OCRTesseractGetOrientationEx(nDictionary, sDictionaryPath, kDefaultAccuracy);
}

// One pass over the current image (the band): the mean uncertainty of its characters, 0 when
// none was read. The engine is reset and the result emptied after it, whatever it found.
float cImaging::OrientationPassScore(EnumArg<TesseractDictionary> nDictionary, const std::string& sDictionaryPath,
                                     int32_t& count) {
  RecogniseRegion(nDictionary, sDictionaryPath, kOrientationWhiteList, true);
  count = OCRTesseractGetCharCount();
  float sum = 0;
  for (int32_t i = 1; i <= count; ++i) sum += OCRTesseractGetCharConfidence(i);
  // With no characters the score is 0; the caller requires count > 0 before a pass can win, so
  // such a pass never wins.
  const float score = count > 0 ? sum / static_cast<float>(count) : 0.0f;
  OcrReinit();
  OCRTesseractClear();
  return score;
}

// A further quarter turn clockwise of the band.
VexiroStatus cImaging::TurnCurrentImageQuarter() {
  return Rotate(Rotate90FlipNone);
}

int32_t cImaging::OCRTesseractGetOrientationEx(EnumArg<TesseractDictionary> nDictionary,
                                               const std::string& sDictionaryPath, float nAccuracyLevel) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sDictionaryPath)) return 0;
  return AnswerRuntimeErrors(int32_t{0}, [&] { return BestReadingTurn(nDictionary, sDictionaryPath, nAccuracyLevel); });
}

int32_t cImaging::BestReadingTurn(EnumArg<TesseractDictionary> nDictionary, const std::string& sDictionaryPath,
                                  float nAccuracyLevel) {
  // Out-of-range accuracy is clamped: 0.5 becomes 1 (a band a fifth of the height), 9 becomes 5
  // (the whole height).
  const float accuracy = std::clamp(nAccuracyLevel, 1.0f, 5.0f);
  const float divisor = 6.0f - accuracy;
  if (nNativeImage == 0) return 0;
  const int32_t height = GetHeight();
  const int32_t width = GetWidth();
  // The band is centred vertically: height 700 with divisor 3.5 gives 200 rows starting at row
  // 250.
  const double bandHeight = height / static_cast<double>(divisor);

  // The passes read the whole band as the current image; the user's image and region come back
  // on every path, also when a pass raises an error.
  struct Restore {
    // Captured before anything changes and put back by the destructor on return or on an error;
    // the band is released last.
    cImaging& engine;
    int32_t image, mode;
    FilterArea area;
    vx::engine::ScopedImage band;
    ~Restore() {
      engine.nNativeImage = image;
      engine.nROIMode = mode;
      engine.ROIArea = area;
      band.Release();
    }
  } restore{*this, nNativeImage, nROIMode, ROIArea, vx::engine::ScopedImage()};

  const VexiroStatus cut = vx::engine::CloneImageArea(
      0, static_cast<int32_t>(std::nearbyint((height - bandHeight) / 2)), width,
      static_cast<int32_t>(std::nearbyint(bandHeight)), vx::engine::GetImagePixelFormatValue(nNativeImage),
      nNativeImage, *restore.band.put());
  // A failed cut answers 0; the destructor still releases the clone held in band.
  if (cut != OK) return 0;
  nNativeImage = restore.band.get();
  nROIMode = 1;

  int32_t count = 0;
  // The unturned pass is the baseline every turn must beat.
  const float firstScore = OrientationPassScore(nDictionary, sDictionaryPath, count);
  float bestScore = firstScore;
  int32_t result = 0;
  // Each step turns the band a further 90 degrees clockwise, so the passes read 90, 180 and 270; a
  // failed turn stops the loop with the best found so far.
  for (int32_t turn : kTurnResults) {
    if (TurnCurrentImageQuarter() != OK) break;
    const float score = OrientationPassScore(nDictionary, sDictionaryPath, count);
    // A turn wins only with characters read and a strictly lower score; ties keep the earlier
    // turn.
    if (count > 0 && score < bestScore) {
      bestScore = score;
      result = turn;
    }
  }
  // A winning score of 0 is answered without the ratio test below, which would divide by it.
  if (result == 0 || bestScore == 0) return result;
  // The winner must beat the unturned pass by a margin: 1.4 when the divisor is under 2.5
  // (accuracy above 3.5), else 1.2. With a first score of 60 and a best of 45 the ratio is 1.33,
  // which passes at 1.2 but answers 0 at 1.4.
  const float threshold = divisor < 2.5f ? 1.4f : 1.2f;
  return firstScore / bestScore >= threshold ? result : 0;
}

}  // namespace vexiro
