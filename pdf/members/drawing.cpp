// Lines and shapes on the host's pages. The engine remembers the colours and the line width it
// last wrote to the page, so an operator is written only when its value changes.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "pdf/members/arguments.h"
#include "pdf/pdf_writer.h"
#include "vexiro/imaging.h"

namespace vexiro {

using pdf_members::RefusedAsNotFinite;

namespace {

// Values passed to the writer as its paint mode; PdfShapeSteps sets the fill colour only for kFill
// and the stroke colour otherwise.
enum Paint : int32_t { kStroke = 1, kFill = 4 };

// Settings the writer takes as 16-bit codes: a value that would wrap onto a valid code is passed
// as one the writer ignores.
int16_t SettingCode(int32_t value) {
  // Negative values and values above 32767 become -1, so 65536 does not wrap to 0, which the
  // writer would take as a valid code.
  return value >= 0 && value <= std::numeric_limits<int16_t>::max() ? static_cast<int16_t>(value) : int16_t{-1};
}

}  // namespace

// Returns null when no document is open. If the document has no page yet, this begins the first
// one, so drawing before PdfNewPage still lands on page 1. It then resets the caches so the new
// page's first colour and width are judged afresh.
cPDF* cImaging::PdfPageForDrawing() {
  cPDF* pdf = OpenPdfDocument();
  if (pdf && pdf->Pages() == 0) {
    pdf->BeginPage();
    ResetPdfPageCaches();
  }
  return pdf;
}

// The colour is sent only when it differs from the one last written on this page; two lines drawn
// in the same colour write one operator.
void cImaging::PdfStrokeColorStep(int32_t color) {
  if (nPdfLastStrokeColor == color) return;
  nPdfLastStrokeColor = color;
  oPDF->SetColorStroke(color);
}

void cImaging::PdfFillColorStep(int32_t color) {
  if (nPdfLastFillColor == color) return;
  nPdfLastFillColor = color;
  oPDF->SetColorFill(color);
}

// Always writes and records the width; callers decide whether to skip. Shapes call it every time,
// and only the line compares against the cache first.
void cImaging::PdfLineWidthStep(float width) {
  oPDF->SetLineWidth(width);
  nPdfLastLineWidth = width;
}

// Shapes write their border width every time; only the line leans on the cached width.
void cImaging::PdfShapeSteps(int32_t color, float border, int32_t paint) {
  if (paint == kFill) PdfFillColorStep(color);
  else PdfStrokeColorStep(color);
  PdfLineWidthStep(border);
}

void cImaging::PdfSetLineDash(float nDashOn, float nDashOff) {
  if (!OnItsThread()) return;
  // A NaN or infinite length sets nStat and returns before any page is begun.
  if (RefusedAsNotFinite(nStat, {nDashOn, nDashOff})) return;
  if (cPDF* pdf = PdfPageForDrawing()) pdf->SetDash(nDashOn, nDashOff);
}

void cImaging::PdfSetLineJoin(int32_t nJoinType) {
  if (!OnItsThread()) return;
  // An out-of-range join type reaches the writer as -1 through SettingCode.
  if (cPDF* pdf = PdfPageForDrawing()) pdf->SetLineJoin(SettingCode(nJoinType));
}

void cImaging::PdfSetLineCap(int32_t nCapType) {
  if (!OnItsThread()) return;
  if (cPDF* pdf = PdfPageForDrawing()) pdf->SetLineCap(SettingCode(nCapType));
}

void cImaging::PdfDrawLine(float nDstX1, float nDstY1, float nDstX2, float nDstY2, float nBorderWidth,
                           int32_t nRGBColor) {
  if (!OnItsThread()) return;
  if (RefusedAsNotFinite(nStat, {nDstX1, nDstY1, nDstX2, nDstY2, nBorderWidth})) return;
  cPDF* pdf = PdfPageForDrawing();
  if (!pdf) return;
  PdfStrokeColorStep(nRGBColor);
  // At the start of a page the cached width is NaN, and any width compares unequal to NaN, so the
  // page's first line always writes its width.
  if (nBorderWidth != nPdfLastLineWidth) PdfLineWidthStep(nBorderWidth);
  // Coordinates are in the host's measurement unit and are converted to points only here, just
  // before the writer is called.
  pdf->MoveTo(PdfUnitToPoints(nDstX1), PdfUnitToPoints(nDstY1));
  pdf->LineTo(PdfUnitToPoints(nDstX2), PdfUnitToPoints(nDstY2), kStroke);
}

void cImaging::PdfDrawRectangleWith(float x, float y, float width, float height, float border, int32_t color,
                                    float ray, int32_t paint) {
  // The finiteness check runs before PdfPageForDrawing, so a refused shape never begins a page.
  if (RefusedAsNotFinite(nStat, {x, y, width, height, border, ray})) return;
  cPDF* pdf = PdfPageForDrawing();
  if (!pdf) return;
  PdfShapeSteps(color, border, paint);
  float px = PdfUnitToPoints(x), py = PdfUnitToPoints(y), pw = PdfUnitToPoints(width), ph = PdfUnitToPoints(height);
  float radius = PdfUnitToPoints(ray);
  // paint is passed through unchanged as the writer's mode, and the corner radius is ray converted
  // to points.
  pdf->Rectangle(px, py, pw, ph, paint, radius);
}

void cImaging::PdfDrawRectangle(float nDstX, float nDstY, float nWidth, float nHeight, float nBorderWidth,
                                int32_t nRGBColor, float nRay) {
  if (!OnItsThread()) return;
  PdfDrawRectangleWith(nDstX, nDstY, nWidth, nHeight, nBorderWidth, nRGBColor, nRay, kStroke);
}

void cImaging::PdfDrawFillRectangle(float nDstX, float nDstY, float nWidth, float nHeight, float nBorderWidth,
                                    int32_t nRGBColor, float nRay) {
  if (!OnItsThread()) return;
  PdfDrawRectangleWith(nDstX, nDstY, nWidth, nHeight, nBorderWidth, nRGBColor, nRay, kFill);
}

void cImaging::PdfDrawCircleWith(float x, float y, float ray, float border, int32_t color, int32_t paint) {
  if (RefusedAsNotFinite(nStat, {x, y, ray, border})) return;
  cPDF* pdf = PdfPageForDrawing();
  if (!pdf) return;
  PdfShapeSteps(color, border, paint);
  // Centre and radius go to the writer in points, with the same paint mode that chose the colour.
  pdf->DrawCircle(PdfUnitToPoints(x), PdfUnitToPoints(y), PdfUnitToPoints(ray), paint);
}

void cImaging::PdfDrawCircle(float nDstX, float nDstY, float nRay, float nBorderWidth, int32_t nRGBColor) {
  if (!OnItsThread()) return;
  PdfDrawCircleWith(nDstX, nDstY, nRay, nBorderWidth, nRGBColor, kStroke);
}

void cImaging::PdfDrawFillCircle(float nDstX, float nDstY, float nRay, float nBorderWidth, int32_t nRGBColor) {
  if (!OnItsThread()) return;
  PdfDrawCircleWith(nDstX, nDstY, nRay, nBorderWidth, nRGBColor, kFill);
}

void cImaging::PdfDrawCurve(float nDstX1, float nDstY1, float nDstX2, float nDstY2, float nDstX3, float nDstY3,
                            float nBorderWidth, int32_t nRGBColor) {
  if (!OnItsThread()) return;
  if (RefusedAsNotFinite(nStat, {nDstX1, nDstY1, nDstX2, nDstY2, nDstX3, nDstY3, nBorderWidth})) return;
  cPDF* pdf = PdfPageForDrawing();
  if (!pdf) return;
  // Curves always stroke, so they set the stroke colour and always write their border width.
  PdfShapeSteps(nRGBColor, nBorderWidth, kStroke);
  const float x1 = PdfUnitToPoints(nDstX1), y1 = PdfUnitToPoints(nDstY1);
  // The path starts at the first point, and the same point is also given to Curve as the first of
  // its three points.
  pdf->MoveTo(x1, y1);
  pdf->Curve(x1, y1, PdfUnitToPoints(nDstX2), PdfUnitToPoints(nDstY2), PdfUnitToPoints(nDstX3),
             PdfUnitToPoints(nDstY3), kStroke);
}

void cImaging::PdfDrawArc(float nDstX, float nDstY, float nRay, float nBorderWidth, int32_t nStartAngle,
                          int32_t nEndAngle, float nRatio, bool bPie, int32_t nRGBColor) {
  if (!OnItsThread()) return;
  if (RefusedAsNotFinite(nStat, {nDstX, nDstY, nRay, nBorderWidth, nRatio})) return;
  cPDF* pdf = PdfPageForDrawing();
  if (!pdf) return;
  PdfShapeSteps(nRGBColor, nBorderWidth, kStroke);
  // The arc is written one degree a segment: past one turn it only retraces itself, and an end
  // angle in the millions would fill memory with the same segments.
  const int64_t end = std::min<int64_t>(nEndAngle, int64_t{nStartAngle} + 360);
  pdf->Arc(PdfUnitToPoints(nDstX), PdfUnitToPoints(nDstY), PdfUnitToPoints(nRay), static_cast<float>(nStartAngle),
           static_cast<float>(end), nRatio, bPie, 0, 1, kStroke);
}

}  // namespace vexiro
