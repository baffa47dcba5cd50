// The engine's multi-page GIF members: documents, their animation data, saving as an animated
// GIF and playing the frames on a device context.
#include <vector>

#include "engine/documents/gif_documents.h"
#include "engine/documents/gif_player.h"
#include "engine/documents/multipage_document.h"
#include "engine/image_store.h"
#include "vexiro/imaging.h"

namespace vexiro {

using namespace vx::engine;

namespace {

// Format tag that each document helper takes, which makes them work on the GIF flags and page
// tables.
const std::string kGif = "GIF";

}  // namespace

void cImaging::GifOpenMultiPageAsReadOnly(bool bReadOnly) {
  if (!OnItsThread()) return;
  // Only the flag is stored here; calls on this member do not change documents that are already
  // open.
  bGifOpenReadOnly = bReadOnly;
}
bool cImaging::GifIsMultiPage(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return IsMultiPageGif(nImageID);
}
bool cImaging::GifIsEditableMultiPage(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return IsEditableMultiPageGif(nImageID);
}
int32_t cImaging::GifGetPageCount(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return DocumentPageCount(nImageID, kGif);
}
int32_t cImaging::GifGetCurrentPage(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return DocumentCurrentPage(nImageID, kGif);
}

VexiroStatus cImaging::GifSelectPage(int32_t nImageID, int32_t nPage) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return SelectDocumentPage(nImageID, nPage, kGif);
}

// Works on nNativeImage, the current image, through the page count of that image as a document.
int32_t cImaging::GifGetFrameCount() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return GifGetPageCount(nNativeImage);
}
VexiroStatus cImaging::GifSelectFrame(int32_t nFrame) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return GifSelectPage(nNativeImage, nFrame);
}

// arFrameDelay keeps its previous contents when the lookup fails or gives no delays; nStat holds
// the lookup's status in both cases.
VexiroStatus cImaging::GifGetFrameDelay(BasicArray<int32_t>& arFrameDelay) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  std::vector<int32_t> delays;
  nStat = GetGifFrameDelays(nNativeImage, delays);
  if (nStat == OK && !delays.empty()) arFrameDelay = BasicArray<int32_t>::FromVector(std::move(delays));
  return nStat;
}

int32_t cImaging::GifGetLoopCount(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return vx::engine::GetGifLoopCount(nImageID);
}
VexiroStatus cImaging::GifSetLoopCount(int32_t nImageID, int32_t nLoopCount) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return vx::engine::SetGifLoopCount(nImageID, nLoopCount);
}

// The page is 1-based: page 2 reads delays[1]. A non-GIF document or a page out of range gives 0,
// and nStat keeps the lookup's status.
int32_t cImaging::GifGetPageTime(int32_t nImageID, int32_t nPage) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  std::vector<int32_t> delays;
  nStat = GetGifFrameDelays(nImageID, delays);
  if (nPage < 1 || static_cast<size_t>(nPage) > delays.size()) return 0;
  return delays[static_cast<size_t>(nPage - 1)];
}

VexiroStatus cImaging::GifSetPageTime(int32_t nImageID, int32_t nPage, int32_t nPageTime) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return vx::engine::SetGifPageTime(nImageID, nPage, nPageTime);
}
VexiroStatus cImaging::GifSetPageDisposal(int32_t nImageID, int32_t nPage, int32_t nPageDisposal) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return vx::engine::SetGifPageDisposal(nImageID, nPage, nPageDisposal);
}

int32_t cImaging::GifCreateMultiPageFromFile(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return 0;
  return CreateDocumentFromFile(sFilePath, false, kGif);
}
int32_t cImaging::GifCreateMultiPageFromVexiroImage(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return CreateDocumentFromImage(nImageID, kGif);
}

VexiroStatus cImaging::GifInsertPageFromFile(int32_t nImageID, int32_t nPosition, const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  return InsertDocumentPageFromFile(nImageID, nPosition, sFilePath, kGif);
}
VexiroStatus cImaging::GifInsertPageFromVexiroImage(int32_t nImageID, int32_t nPosition, int32_t nAddImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return InsertDocumentPageFromImage(nImageID, nPosition, nAddImageID, kGif);
}
VexiroStatus cImaging::GifAppendPageFromFile(int32_t nImageID, const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  // Position count + 1 puts the new page after the last one; InsertPageFromImage clamps any
  // position outside 1 to count + 1.
  return GifInsertPageFromFile(nImageID, GifGetPageCount(nImageID) + 1, sFilePath);
}
VexiroStatus cImaging::GifAppendPageFromVexiroImage(int32_t nImageID, int32_t nAddImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return GifInsertPageFromVexiroImage(nImageID, GifGetPageCount(nImageID) + 1, nAddImageID);
}
VexiroStatus cImaging::GifDeletePage(int32_t nImageID, int32_t nPage) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return DeleteDocumentPage(nImageID, nPage, kGif);
}
VexiroStatus cImaging::GifSwapPages(int32_t nImageID, int32_t nPage1, int32_t nPage2) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return SwapDocumentPages(nImageID, nPage1, nPage2, kGif);
}

VexiroStatus cImaging::GifSaveMultiPageToFile(int32_t nImageID, const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  // An existing image that is not an editable GIF document returns the nStat that
  // RequireEditableDocument left. An unknown id goes on to the save, which refuses it with
  // InvalidParameter.
  if (GetImageIndex(nImageID) >= 0 && !RequireEditableDocument(nImageID, kGif)) return nStat;
  nStat = SaveMultiPageGifFile(nImageID, sFilePath);
  return nStat;
}

VexiroStatus cImaging::GifSetTransparency(EnumArg<Colors> nColorARGB) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // An indexed image gets its transparency through its palette entry; any other image gets a
  // transparency colour.
  if (CurrentImageIsIndexed()) return ColorPaletteSetTransparentColor(nColorARGB);
  return SetTransparencyColor(nColorARGB);
}

// Plays the frames once, in order. Each frame is drawn and then held for its delay in 10 ms units,
// counted from the moment it was drawn, so a delay of 25 holds it for 250 ms.
int32_t cImaging::GifDisplayAnimatedGif(int32_t nHDC, int32_t nDstLeft, int32_t nDstTop, int32_t nWidth,
                                        int32_t nHeight) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  constexpr int32_t kBilinear = 3;
  // With no current image there is nothing to play, and GenericError is returned and recorded.
  if (GetImageIndex(nNativeImage) < 0) return nStat = GenericError;
  const int32_t frames = GifGetFrameCount();
  BasicArray<int32_t> delays;
  // A failed delay read ends the call with the status that GifGetFrameDelay recorded.
  if (GifGetFrameDelay(delays) != OK) return nStat;
  const std::vector<int32_t>& delay = delays.Data();
  for (int32_t f = 1; f <= frames; ++f) {
    // A frame that cannot be selected is skipped with no wait, and it leaves nStat as the
    // selection set it.
    if (GifSelectFrame(f) != OK) continue;
    // A frame the context cannot show still takes its time; the result stays the selection's.
    DisplayImageOnHDC(nHDC, nDstLeft, nDstTop, nWidth, nHeight, kBilinear);
    nStat = OK;
    const int64_t shown = AnimationNow();
    const size_t at = static_cast<size_t>(f - 1);
    WaitOnAnimationClock(shown, at < delay.size() ? int64_t{delay[at]} * 10 : 0);
  }
  return nStat;
}

}  // namespace vexiro
