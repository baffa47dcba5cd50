// Saving the current image, or every page of a multi-page TIFF document, as a PDF file in one
// call: a writer of its own per call, one page per image at the image's physical size.
#include <vector>

#include "engine/image_store.h"
#include "pdf/pdf_writer.h"
#include "platform/kernel/exit_gate.h"
#include "pdf/saving/save_request.h"
#include "vexiro/imaging.h"

namespace vexiro {

namespace {

// Builds a request from only the path, the document info and the PDF/A flag, setting no text
// layer.
vx::pdf::PdfSaveRequest Request(const std::string& path, vx::pdf::PdfDocumentInfo info, bool pdfA) {
  vx::pdf::PdfSaveRequest request;
  request.path = path;
  request.info = std::move(info);
  request.pdfA = pdfA;
  return request;
}

vx::pdf::PdfDocumentInfo ExInfo(const std::string& title, const std::string& author, const std::string& subject,
                                const std::string& keywords, const std::string& creator, int32_t encryption = 0,
                                int32_t rights = -1, const std::string& user = "", const std::string& owner = "") {
  // Info fields come in the order title, author, subject, keywords, creator, then encryption,
  // rights and passwords; the defaults mean no encryption.
  return {title, author, subject, keywords, creator, encryption, rights, user, owner};
}

}  // namespace

// Each document is one write the exit gate waits for (platform/kernel/exit_gate.h).
VexiroStatus cImaging::SaveCurrentImageToPdf(const vx::pdf::PdfSaveRequest& request, std::string& text) {
  // The pass is held for the whole document; when the process is already exiting, nothing is
  // created and Aborted is returned.
  const vx::kernel::ExitGatePass writing;
  if (!writing) return nStat = Aborted;
  // The page size comes from the image's pixel size and resolution and is computed before the
  // writer is opened.
  const vx::pdf::PdfPageSize size =
      vx::pdf::ImagePageSize(GetWidth(), GetHeight(), GetHorizontalResolution(), GetVerticalResolution());
  std::unique_ptr<cPDF> writer;
  const VexiroStatus opened = vx::pdf::OpenPdfSavingWriter(request.path, request.info, vx::pdf::WriterSettingsFor(request, nPdfCompressionLevel, nPdfJpegQuality), writer);
  if (opened != OK) return nStat = opened;
  // Kind 2 reads the image from the store by its identifier; a number above 0 is the writer's
  // image number.
  const int32_t image = writer->PdfAddImage(nNativeImage, 2);
  if (image <= 0) {
    // A failed file write reports CanNotCreateFile and any other failure PdfErrorAddingImage;
    // finishing with false does not keep the document.
    const VexiroStatus failed = writer->PdfWriteFailed() ? CanNotCreateFile : PdfErrorAddingImage;
    vx::pdf::FinishPdfSavingWriter(*writer, false);
    return nStat = failed;
  }
  vx::pdf::PageCharacters characters;
  const vx::pdf::TextLayerPainter* painter = nullptr;
  if (request.textLayer) {
    // A failed recognition still gives the page, without text; its status is the last status.
    nStat = request.textLayer->recognise(nNativeImage, writer->ImageWidth(image), writer->ImageHeight(image),
                                         characters);
    // The characters of a failed recognition are dropped, so no partial text is painted.
    if (nStat != OK) characters.clear();
    painter = &request.textLayer->paint;
  }
  // Without a text layer, both the characters and the painter are null; the text returned for the
  // page is appended to text.
  text += vx::pdf::WritePdfImagePage(*writer, image, size, painter ? &characters : nullptr, painter);
  // A failed finish gives CanNotCreateFile.
  if (!vx::pdf::FinishPdfSavingWriter(*writer, true)) return nStat = CanNotCreateFile;
  return OK;
}

VexiroStatus cImaging::SaveTiffPagesToPdf(int32_t nImageID, const vx::pdf::PdfSaveRequest& request, std::string& text) {
  // Both checks come before the exit gate pass and the writer, so a refused call creates nothing.
  if (nImageID == 0) return nStat = InvalidParameter;
  if (!TiffIsMultiPage(nImageID)) return nStat = UnsupportedImageFormat;
  const vx::kernel::ExitGatePass writing;
  if (!writing) return nStat = Aborted;
  // The selected page is saved so it can be restored once every page has been read.
  const int32_t pageBefore = TiffGetCurrentPage(nImageID);
  std::unique_ptr<cPDF> writer;
  VexiroStatus status = vx::pdf::OpenPdfSavingWriter(request.path, request.info, vx::pdf::WriterSettingsFor(request, nPdfCompressionLevel, nPdfJpegQuality), writer);
  if (status != OK) return nStat = status;
  // Data compression is switched on for this document whatever the request's settings gave.
  writer->CompressData(true);

  // Every image first, so that image i of the writer is page i of the document.
  const int32_t count = TiffGetPageCount(nImageID);
  // One character list per page; a page count below 1 gives no lists, and no loop runs.
  std::vector<vx::pdf::PageCharacters> pages(static_cast<size_t>(count > 0 ? count : 0));
  // The loop stops at the first failure. Image i must come back as writer image i, for example the
  // third page as 3, because pages are later written by number. Unlike the single-image path, a
  // failed recognition fails the whole document.
  for (int32_t i = 1; i <= count && status == OK; ++i) {
    if (TiffSelectPage(nImageID, i) != OK || writer->PdfAddImage(nImageID, 2) != i)
      status = writer->PdfWriteFailed() ? CanNotCreateFile : PdfErrorAddingImage;
    else if (request.textLayer)
      status = request.textLayer->recognise(nImageID, writer->ImageWidth(i), writer->ImageHeight(i), pages[i - 1]);
  }
  // Pages are written only once every image is in the writer, each sized from its own image.
  if (status == OK) {
    const vx::pdf::TextLayerPainter* painter = request.textLayer ? &request.textLayer->paint : nullptr;
    for (int32_t i = 1; i <= count; ++i)
      text += vx::pdf::WritePdfImagePage(*writer, i, vx::pdf::WriterImagePageSize(*writer, i),
                                         painter ? &pages[i - 1] : nullptr, painter);
  }
  // A document cut short by a failed page is removed, not left behind without its pages.
  if (!vx::pdf::FinishPdfSavingWriter(*writer, status == OK) && status == OK) status = CanNotCreateFile;
  // The earlier page is selected again whether or not the document succeeded.
  if (pageBefore > 0) TiffSelectPage(nImageID, pageBefore);
  return nStat = status;
}

// ---- The members ----

bool cImaging::SaveAsPDF(const std::string& sFilePath, const std::string& sTitle, const std::string& sCreator,
                         const std::string& sAuthor, const std::string& /*sProducer*/) {
  // Creator and author arrive in the other order here and are passed on in SaveAsPDFEx's order;
  // the producer is ignored, and subject and keywords are empty.
  if (!OnItsThread()) return ForeignThreadAnswer();
  // A path refused by RefusesCutPath gives false before anything else is checked.
  if (RefusesCutPath(sFilePath)) return false;
  return SaveAsPDFEx(sFilePath, sTitle, sAuthor, "", "", sCreator);
}

bool cImaging::SaveAsPDFA(const std::string& sFilePath, const std::string& sTitle, const std::string& sCreator,
                          const std::string& sAuthor, const std::string& /*sProducer*/) {
  // Works as SaveAsPDF does, but through the PDF/A path.
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return false;
  return SaveAsPDFAEx(sFilePath, sTitle, sAuthor, "", "", sCreator);
}

bool cImaging::SaveAsPDFEx(const std::string& sFilePath, const std::string& sTitle, const std::string& sAuthor,
                           const std::string& sSubject, const std::string& sKeywords, const std::string& sCreator,
                           EnumArg<PdfEncryption> nPdfEncryption, EnumArg<PdfRight> nPDFRight,
                           const std::string& sUserpassWord,
                           const std::string& sOwnerPassword) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return false;
  // Without a current image in the store, nothing is written.
  if (vx::engine::GetImageIndex(nNativeImage) < 0) return false;
  // A current multi-page TIFF is saved whole, every page, through the TIFF path, and the result is
  // true only when its status is OK.
  if (TiffGetPageCount(nNativeImage) > 1)
    return PdfCreateFromMultipageTIFFEx(nNativeImage, sFilePath, sTitle, sAuthor, sSubject, sKeywords, sCreator,
                                        nPdfEncryption, nPDFRight, sUserpassWord, sOwnerPassword) == OK;
  // The text collected from the page is not returned by this member.
  std::string text;
  return SaveCurrentImageToPdf(Request(sFilePath,
                                       ExInfo(sTitle, sAuthor, sSubject, sKeywords, sCreator, nPdfEncryption,
                                              nPDFRight, sUserpassWord, sOwnerPassword),
                                       false),
                               text) == OK;
}

bool cImaging::SaveAsPDFAEx(const std::string& sFilePath, const std::string& sTitle, const std::string& sAuthor,
                            const std::string& sSubject, const std::string& sKeywords, const std::string& sCreator) {
  // PDF/A takes no encryption or passwords; only the request's PDF/A flag differs from the plain
  // path.
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return false;
  if (vx::engine::GetImageIndex(nNativeImage) < 0) return false;
  if (TiffGetPageCount(nNativeImage) > 1)
    return PdfACreateFromMultipageTIFFEx(nNativeImage, sFilePath, sTitle, sAuthor, sSubject, sKeywords, sCreator) ==
           OK;
  std::string text;
  return SaveCurrentImageToPdf(Request(sFilePath, ExInfo(sTitle, sAuthor, sSubject, sKeywords, sCreator), true),
                               text) == OK;
}

VexiroStatus cImaging::PdfCreateFromMultipageTIFF(int32_t nImageID, const std::string& sPdfFileDest,
                                                  const std::string& sTitle, const std::string& sCreator,
                                                  const std::string& sAuthor, const std::string& /*sProducer*/) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The status-returning members give InvalidParameter for a refused path instead of false.
  if (RefusesCutPath(sPdfFileDest)) return InvalidParameter;
  return PdfCreateFromMultipageTIFFEx(nImageID, sPdfFileDest, sTitle, sAuthor, "", "", sCreator);
}

VexiroStatus cImaging::PdfACreateFromMultipageTIFF(int32_t nImageID, const std::string& sPdfFileDest,
                                                   const std::string& sTitle, const std::string& sCreator,
                                                   const std::string& sAuthor, const std::string& /*sProducer*/) {
  // Works as PdfCreateFromMultipageTIFF does, but with the PDF/A request.
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sPdfFileDest)) return InvalidParameter;
  return PdfACreateFromMultipageTIFFEx(nImageID, sPdfFileDest, sTitle, sAuthor, "", "", sCreator);
}

VexiroStatus cImaging::PdfCreateFromMultipageTIFFEx(int32_t nImageID, const std::string& sPdfFileDest,
                                                    const std::string& sTitle, const std::string& sAuthor,
                                                    const std::string& sSubject, const std::string& sKeywords,
                                                    const std::string& sCreator, EnumArg<PdfEncryption> nPdfEncryption,
                                                    EnumArg<PdfRight> nPDFRight, const std::string& sUserpassWord,
                                                    const std::string& sOwnerPassword) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sPdfFileDest)) return InvalidParameter;
  // The text of the pages is built here and then dropped.
  std::string text;
  return SaveTiffPagesToPdf(nImageID,
                            Request(sPdfFileDest,
                                    ExInfo(sTitle, sAuthor, sSubject, sKeywords, sCreator, nPdfEncryption, nPDFRight,
                                           sUserpassWord, sOwnerPassword),
                                    false),
                            text);
}

VexiroStatus cImaging::PdfACreateFromMultipageTIFFEx(int32_t nImageID, const std::string& sPdfFileDest,
                                                     const std::string& sTitle, const std::string& sAuthor,
                                                     const std::string& sSubject, const std::string& sKeywords,
                                                     const std::string& sCreator) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sPdfFileDest)) return InvalidParameter;
  // Works as the encrypted variant does, but with no encryption settings and with the PDF/A flag
  // set.
  std::string text;
  return SaveTiffPagesToPdf(nImageID, Request(sPdfFileDest, ExInfo(sTitle, sAuthor, sSubject, sKeywords, sCreator), true),
                            text);
}

}  // namespace vexiro
