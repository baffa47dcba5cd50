/*
 * Creates the PDF writer for a document written in one pass, and later closes it so that it either
 * stays on disk or is dropped. OpenPdfSavingWriter checks the protection request first, then
 * builds a cPDF, applies the engine settings and creates the file. FinishPdfSavingWriter is called
 * with the writer once writing ends.
 */
#include "pdf/saving/saving_writer.h"

#include "pdf/pdf_text.h"
#include "pdf/pdf_writer.h"

namespace vx::pdf {

namespace {

// The ansi string is only scratch output: the second ExactAnsi call overwrites what the first
// wrote, and only the two results count.
bool ProtectionAccepted(const PdfDocumentInfo& info) {
  std::string ansi;
  return info.encryption >= 0 && info.encryption <= 2 && ExactAnsi(info.userPassword, ansi) &&
         ExactAnsi(info.ownerPassword, ansi);
}

}  // namespace

vexiro::VexiroStatus OpenPdfSavingWriter(const std::string& path, const PdfDocumentInfo& info,
                                         const PdfWriterSettings& settings, std::unique_ptr<vexiro::cPDF>& writer) {
  // Refused protection is the caller's mistake, not the file's: tell them apart before creating.
  if (!ProtectionAccepted(info)) return vexiro::InvalidParameter;
  writer = std::make_unique<vexiro::cPDF>();
  writer->Orientation(0);
  writer->JpegQuality(settings.jpegQuality);
  writer->CompressLevel(settings.compressionLevel);
  writer->PdfA(settings.pdfA);
  if (!writer->NewPdf(path, info.title, info.author, info.creator, info.keywords, info.subject, info.encryption,
                      info.rights, info.userPassword, info.ownerPassword))
    return vexiro::CanNotCreateFile;
  // The font is loaded only after NewPdf succeeds.
  if (settings.textFont) writer->LoadFont("Courier New", false, false);
  return vexiro::OK;
}

bool FinishPdfSavingWriter(vexiro::cPDF& writer, bool keep) {
  // A zero native handle returns false at once, without closing or abandoning anything.
  if (writer.PdfGetNativePdf() == 0) return false;
  if (keep) return writer.ClosePdfFile();
  // On the drop path the result is false, because no file stays.
  writer.AbandonPdfFile();
  return false;
}

}  // namespace vx::pdf
