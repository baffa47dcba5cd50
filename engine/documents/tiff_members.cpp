// The engine's multi-page TIFF members: documents from files and images, page editing, saving,
// the native page-by-page writer and merging files.
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/documents/multipage_document.h"
#include "engine/documents/replacing_write.h"
#include "engine/documents/tiff_documents.h"
#include "engine/enumeration_values.h"
#include "engine/image_store.h"
#include "engine/save/gdiplus_savers.h"
#include "platform/kernel/exit_gate.h"
#include "vexiro/imaging.h"

namespace vexiro {

using namespace vx::engine;

namespace {

// The document kind passed to every shared document routine below.
const std::string kTiff = "TIFF";

// The file the native writer has open: the first page's image holds the pages until the file
// ends, and the file replaces its target only then. A file still open when the writer forgets
// it is ended and put in place, as it would have been when its image was released.
class NativeTiffFile {
 public:
  // The ReplacingWrite makes the file beside the target at once; an empty Path means it could not.
  NativeTiffFile(int32_t firstId, const std::string& target) : firstId_(firstId), write_(target) {}
  NativeTiffFile(const NativeTiffFile&) = delete;
  NativeTiffFile& operator=(const NativeTiffFile&) = delete;
  ~NativeTiffFile() {
    // Nothing was opened, so there is nothing to end or commit.
    if (write_.Path().empty()) return;
    // If the first page's image is already gone, ending is skipped; if ending fails, the write is
    // not committed and is dropped with write_.
    if (GetImageIndex(firstId_) >= 0 && TiffEndMultiPage(firstId_) != vexiro::OK) return;
    // A file its image never finished holds nothing worth putting in the target's place.
    std::error_code ec;
    // On error file_size returns the all-ones value, which is above 0, so it is ec that rules that
    // case out.
    if (std::filesystem::file_size(write_.Path(), ec) > 0 && !ec) write_.Commit();
  }
  const std::string& Path() const { return write_.Path(); }
  // Ends the file; its status, or CanNotCreateFile when it cannot take the target's place.
  VexiroStatus Close() {
    // Ending the file is a write the exit gate waits for; without a pass, the status is Aborted
    // and the write is abandoned.
    const vx::kernel::ExitGatePass writing;
    const VexiroStatus ended = writing ? TiffEndMultiPage(firstId_) : Aborted;
    if (ended != vexiro::OK) {
      write_.Abandon();
      return ended;
    }
    // Commit gives CanNotCreateFile when the target cannot be replaced.
    return write_.Commit();
  }

 private:
  int32_t firstId_;
  ReplacingWrite write_;
};

}  // namespace

void cImaging::TiffOpenMultiPageAsReadOnly(bool bReadOnly) {
  // Each member returns at once when called off its own thread, with the answer from
  // ForeignThreadAnswer.
  if (!OnItsThread()) return;
  // Only stored here.
  bTiffOpenReadOnly = bReadOnly;
}
bool cImaging::TiffIsMultiPage(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return IsMultiPageTiff(nImageID);
}
bool cImaging::TiffIsEditableMultiPage(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return IsEditableMultiPageTiff(nImageID);
}
int32_t cImaging::TiffGetPageCount(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return DocumentPageCount(nImageID, kTiff);
}
int32_t cImaging::TiffGetCurrentPage(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return DocumentCurrentPage(nImageID, kTiff);
}

VexiroStatus cImaging::TiffSelectPage(int32_t nImageID, int32_t nPage) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return SelectDocumentPage(nImageID, nPage, kTiff);
}

int32_t cImaging::TiffCreateMultiPageFromFile(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // A refused path gives 0 instead of a document ID.
  if (RefusesCutPath(sFilePath)) return 0;
  return CreateDocumentFromFile(sFilePath, false, kTiff);
}
int32_t cImaging::TiffCreateMultiPageFromFileICM(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return 0;
  // Differs from TiffCreateMultiPageFromFile only in the true flag passed to
  // CreateDocumentFromFile.
  return CreateDocumentFromFile(sFilePath, true, kTiff);
}
int32_t cImaging::TiffCreateMultiPageFromVexiroImage(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return CreateDocumentFromImage(nImageID, kTiff);
}

VexiroStatus cImaging::TiffInsertPageFromFile(int32_t nImageID, int32_t nPosition, const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  return InsertDocumentPageFromFile(nImageID, nPosition, sFilePath, kTiff);
}
VexiroStatus cImaging::TiffInsertPageFromVexiroImage(int32_t nImageID, int32_t nPosition, int32_t nAddImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return InsertDocumentPageFromImage(nImageID, nPosition, nAddImageID, kTiff);
}
VexiroStatus cImaging::TiffAppendPageFromFile(int32_t nImageID, const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  // Inserts at the page count plus one, for example 4 for a three-page document;
  // TiffInsertPageFromFile checks the path again.
  return TiffInsertPageFromFile(nImageID, TiffGetPageCount(nImageID) + 1, sFilePath);
}
VexiroStatus cImaging::TiffAppendPageFromVexiroImage(int32_t nImageID, int32_t nAddImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // As with files, the position is the page count plus one.
  return TiffInsertPageFromVexiroImage(nImageID, TiffGetPageCount(nImageID) + 1, nAddImageID);
}
VexiroStatus cImaging::TiffDeletePage(int32_t nImageID, int32_t nPage) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return DeleteDocumentPage(nImageID, nPage, kTiff);
}
VexiroStatus cImaging::TiffSwapPages(int32_t nImageID, int32_t nPage1, int32_t nPage2) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return SwapDocumentPages(nImageID, nPage1, nPage2, kTiff);
}

VexiroStatus cImaging::TiffSaveMultiPageToFile(int32_t nImageID, const std::string& sFilePath,
                                               EnumArg<TifCompression> nModeCompression) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesValueOutside(nModeCompression)) return InvalidParameter;
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  // An existing image that is not an editable TIFF document stops here and returns nStat as it
  // stands; an unknown ID goes on, and SaveMultiPageTiffFile answers it with InvalidParameter.
  if (GetImageIndex(nImageID) >= 0 && !RequireEditableDocument(nImageID, kTiff)) return nStat;
  nStat = SaveMultiPageTiffFile(nImageID, sFilePath, nModeCompression);
  return nStat;
}

VexiroStatus cImaging::TiffSaveAsNativeMultiPage(const std::string& sFilePath,
                                                 EnumArg<TifCompression> nModeCompression) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesValueOutside(nModeCompression)) return InvalidParameter;
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  // The native image is the writer's first page; without it there is nothing to begin the file on.
  if (GetImageIndex(nNativeImage) < 0) return nStat = GenericError;
  // The new file is made before the old one is dropped, so failing to create it leaves any open
  // native file untouched.
  auto file = std::make_shared<NativeTiffFile>(nNativeImage, sFilePath);
  if (file->Path().empty()) return nStat = CanNotCreateFile;
  // A file still open is finished first: the new one may begin on the same image.
  oNativeTiffFile.reset();
  nStat = TiffBeginMultiPage(nNativeImage, file->Path(), nModeCompression);
  // On failure the old file has already been closed, and the new object is dropped on return.
  if (nStat != OK) return nStat;
  // Adding and closing work through this ID; 0 means no native file is open.
  nNativeTiffMultiPage = nNativeImage;
  oNativeTiffFile = std::move(file);
  return nStat;
}

VexiroStatus cImaging::TiffAddToNativeMultiPage(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // 0 means no native file is open.
  if (nNativeTiffMultiPage == 0) return nStat = GenericError;
  nStat = TiffSaveAddPage(nNativeTiffMultiPage, nImageID);
  return nStat;
}

VexiroStatus cImaging::TiffCloseNativeMultiPage() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // Closing with nothing open changes nothing and returns the last status.
  if (nNativeTiffMultiPage == 0) return nStat;
  auto file = std::static_pointer_cast<NativeTiffFile>(oNativeTiffFile);
  // Close runs before ReleaseImage because the file is ended through the first page's image; with
  // no file object, the close counts as GenericError.
  const VexiroStatus closed = file ? file->Close() : GenericError;
  oNativeTiffFile.reset();
  nStat = ReleaseImage(nNativeTiffMultiPage);
  nNativeTiffMultiPage = 0;
  // A close failure outranks the release's status.
  if (closed != OK) nStat = closed;
  return nStat;
}

VexiroStatus cImaging::TiffMergeFiles(BasicArray<std::string>& sFilesPath, const std::string& sFileDest,
                                      EnumArg<TifCompression> nModeCompression) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesValueOutside(nModeCompression)) return InvalidParameter;
  if (RefusesCutPath(sFileDest)) return InvalidParameter;
  // Every source path is checked before any is loaded.
  for (const std::string& file : sFilesPath.Data())
    if (RefusesCutPath(file)) return InvalidParameter;
  // The member flag decides whether plug-in codecs may load the sources.
  nStat = vx::engine::TiffMergeFiles(sFilesPath.Data(), sFileDest, nModeCompression, bDisableVximgplugCodecs);
  return nStat;
}

VexiroStatus cImaging::TiffMerge2Files(const std::string& sFilePath1, const std::string& sFilePath2,
                                       const std::string& sFileDest, EnumArg<TifCompression> nModeCompression) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesValueOutside(nModeCompression)) return InvalidParameter;
  if (RefusesCutPath(sFilePath1) || RefusesCutPath(sFilePath2) || RefusesCutPath(sFileDest)) return InvalidParameter;
  BasicArray<std::string> files = BasicArray<std::string>::FromVector({sFilePath1, sFilePath2});
  return TiffMergeFiles(files, sFileDest, nModeCompression);
}

VexiroStatus cImaging::TiffMergeFileList(const std::string& sFilesList, const std::string& sFileDest,
                                         EnumArg<TifCompression> nModeCompression) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesValueOutside(nModeCompression)) return InvalidParameter;
  if (RefusesCutPath(sFilesList) || RefusesCutPath(sFileDest)) return InvalidParameter;
  std::vector<std::string> pieces;
  size_t start = 0;
  // Splits on every comma with no trimming: "a.tif,,b.tif" gives {"a.tif", "", "b.tif"}, and the
  // empty piece ends the merge list after a.tif; a list without commas becomes a single piece.
  for (size_t comma; (comma = sFilesList.find(',', start)) != std::string::npos; start = comma + 1)
    pieces.push_back(sFilesList.substr(start, comma - start));
  // The text after the last comma, even when empty, is always the final piece.
  pieces.push_back(sFilesList.substr(start));
  BasicArray<std::string> files = BasicArray<std::string>::FromVector(std::move(pieces));
  return TiffMergeFiles(files, sFileDest, nModeCompression);
}

}  // namespace vexiro
