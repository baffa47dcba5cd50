// Images of the host's document: stored once, drawn any number of times on any page.
#include "pdf/members/arguments.h"
#include "pdf/pdf_writer.h"
#include "vexiro/imaging.h"

namespace vexiro {

namespace {
// Tells PdfAddImage whether its argument is a file path or the ID of an image in the engine's
// store.
enum ImageSourceKind : int32_t { kFromFile = 1, kFromStore = 2 };
}

int32_t cImaging::PdfAddImageFromFile(const std::string& sImagePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // Returns 0 when the path is refused or no document is open; otherwise it returns the writer's
  // number for the new image.
  if (RefusesCutPath(sImagePath)) return 0;
  cPDF* pdf = OpenPdfDocument();
  return pdf ? pdf->PdfAddImage(sImagePath, kFromFile) : 0;
}

int32_t cImaging::PdfAddImageFromVexiroImage(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  cPDF* pdf = OpenPdfDocument();
  return pdf ? pdf->PdfAddImage(nImageID, kFromStore) : 0;
}

float cImaging::PdfGetImageWidth(int32_t nPdfImageNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  const cPDF* pdf = OpenPdfDocument();
  // Pixels divided by resolution give inches, then this scales to the host's unit: 600 px at 300
  // dpi in millimetres is 2 × 25.4 = 50.8. A resolution of zero or less yields 0.
  return pdf ? PdfPixelsToUnit(pdf->ImageWidth(nPdfImageNo), pdf->ImageResX(nPdfImageNo)) : 0.0f;
}

float cImaging::PdfGetImageHeight(int32_t nPdfImageNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  const cPDF* pdf = OpenPdfDocument();
  return pdf ? PdfPixelsToUnit(pdf->ImageHeight(nPdfImageNo), pdf->ImageResY(nPdfImageNo)) : 0.0f;
}

void cImaging::PdfDrawImage(int32_t nPdfImageNo, float nDstX, float nDstY, float nWidth, float nHeight) {
  if (!OnItsThread()) return;
  if (pdf_members::RefusedAsNotFinite(nStat, {nDstX, nDstY, nWidth, nHeight})) return;
  // An image the document does not have begins no page.
  const cPDF* open = OpenPdfDocument();
  // Image numbers run from 1 to ImageCount. The check comes before PdfPageForDrawing, so a bad
  // number begins no page, and because a document is open, pdf below is never null.
  if (!open || nPdfImageNo < 1 || nPdfImageNo > open->ImageCount()) return;
  cPDF* pdf = PdfPageForDrawing();
  pdf->DrawImg(nPdfImageNo, PdfUnitToPoints(nDstX), PdfUnitToPoints(nDstY), PdfUnitToPoints(nWidth),
               PdfUnitToPoints(nHeight));
}

}  // namespace vexiro
