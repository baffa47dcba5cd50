// Fonts and text on the host's pages.
#include "pdf/members/arguments.h"
#include "pdf/pdf_writer.h"
#include "vexiro/imaging.h"

namespace vexiro {

using pdf_members::RefusedAsNotFinite;

// The colour is only stored, and only while a document is open; PdfDrawTextWith applies it as the
// fill colour right before each piece of text is drawn.
void cImaging::PdfSetTextColor(int32_t nRGBColor) {
  if (!OnItsThread()) return;
  if (OpenPdfDocument()) nPdfTextColor = nRGBColor;
}

void cImaging::PdfSetTextMode(int32_t nTextMode) {
  if (!OnItsThread()) return;
  // Only the four rendering modes 0..3 exist; anything else must not wrap onto one of them.
  const bool known = nTextMode >= 0 && nTextMode <= 3;
  // An out-of-range mode is sent as -1 instead of being cast, since static_cast<int16_t>(65536)
  // would give 0, which is a real mode.
  if (cPDF* pdf = PdfPageForDrawing()) pdf->SetTextMode(known ? static_cast<int16_t>(nTextMode) : int16_t{-1});
}

void cImaging::PdfSetCharSpacing(float nCharSpacing) {
  if (!OnItsThread()) return;
  // A NaN or infinite spacing is refused before any page is asked for, so nothing reaches the
  // writer.
  if (RefusedAsNotFinite(nStat, {nCharSpacing})) return;
  if (cPDF* pdf = PdfPageForDrawing()) pdf->SetCharSpacing(nCharSpacing);
}

void cImaging::PdfSetWordSpacing(float nWordSpacing) {
  if (!OnItsThread()) return;
  if (RefusedAsNotFinite(nStat, {nWordSpacing})) return;
  if (cPDF* pdf = PdfPageForDrawing()) pdf->SetWordSpacing(nWordSpacing);
}

void cImaging::PdfSetTextHorizontalScaling(float nTextHScaling) {
  if (!OnItsThread()) return;
  if (RefusedAsNotFinite(nStat, {nTextHScaling})) return;
  if (cPDF* pdf = PdfPageForDrawing()) pdf->SetTextHorizontalScaling(nTextHScaling);
}

// Gives the writer's font number for later DrawText and TextWidth calls, or 0 when no document is
// open.
int32_t cImaging::PdfAddFont(const std::string& sFontName, bool bBold, bool bItalic) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  cPDF* pdf = OpenPdfDocument();
  return pdf ? pdf->LoadFont(sFontName, bBold, bItalic) : 0;
}

float cImaging::PdfGetTextWidth(const std::string& sText, int32_t nFontID, int32_t nFontSize) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  const cPDF* pdf = OpenPdfDocument();
  // The writer measures in points, so the width is converted back to the host's unit before it is
  // returned.
  return pdf ? PdfPointsToUnit(pdf->TextWidth(sText, nFontID, static_cast<float>(nFontSize))) : 0.0f;
}

void cImaging::PdfDrawTextWith(float x, float y, const std::string& text, int32_t font, int32_t size,
                               int32_t alignment, int32_t rotation) {
  // There is no thread check here because both public callers make it first.
  if (RefusedAsNotFinite(nStat, {x, y})) return;
  // Text in a font the document does not have draws nothing, not even its colour.
  const cPDF* open = OpenPdfDocument();
  // Font numbers count from 1: with three fonts loaded, 1 to 3 draw, while 0 or 4 return here.
  if (!open || font < 1 || font > open->FontCount()) return;
  cPDF* pdf = PdfPageForDrawing();
  // The fill colour is set before the text so that the text takes nPdfTextColor; positions go to
  // the writer in points.
  PdfFillColorStep(nPdfTextColor);
  pdf->DrawText(PdfUnitToPoints(x), PdfUnitToPoints(y), text, font, static_cast<float>(size), alignment,
                static_cast<float>(rotation));
}

void cImaging::PdfDrawText(float nDstX, float nDstY, const std::string& sText, int32_t nFontID, int32_t nFontSize,
                           int32_t nRotation) {
  if (!OnItsThread()) return;
  // Left alignment (0) with the caller's rotation.
  PdfDrawTextWith(nDstX, nDstY, sText, nFontID, nFontSize, 0, nRotation);
}

void cImaging::PdfDrawTextAlign(float nDstX, float nDstY, const std::string& sText, int32_t nFontID,
                                int32_t nFontSize, int32_t nTextAlign) {
  if (!OnItsThread()) return;
  // The caller's alignment with no rotation.
  PdfDrawTextWith(nDstX, nDstY, sText, nFontID, nFontSize, nTextAlign, 0);
}

}  // namespace vexiro
