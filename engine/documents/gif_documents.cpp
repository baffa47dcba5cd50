/*
 * Saves editable multi-page GIF documents as animated GIF files through the image plug-in, and
 * keeps their animation settings in the document record: page delays, disposals, loop count and
 * comment. The setters check a page against both PageCount and the page arrays before writing into
 * them. Saving first commits a modified current page so that its edits reach its page file. It
 * then loads each page file, reduces it to 8 bits when needed and appends it as a frame to a
 * plug-in multi-bitmap. The file is committed only once that bitmap has closed and holds bytes,
 * and the first written frame alone carries the loop count and comment.
 */
#include "engine/documents/gif_documents.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/documents/multipage_document.h"
#include "engine/documents/page_file_writer.h"
#include "engine/documents/replacing_write.h"
#include "engine/image_access.h"
#include "engine/image_store.h"
#include "engine/load/loader.h"
#include "engine/plugin/api.h"
#include "engine/plugin/bridge.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "engine/routines/octree_quantizer.h"
#include "platform/kernel/exit_gate.h"

namespace vx::engine {
namespace {

// Format name as ReadRawFormatName reports it and as the shared document helpers take it.
const std::string kGif = "GIF";
constexpr int32_t kDisposalNotSet = -1;
// The record holds delays in 10 ms units and the plug-in takes milliseconds, so a delay of 25 is
// written as 250.
constexpr int32_t kMillisecondsPerDelayUnit = 10;
constexpr int32_t kPluginCommentModel = 0;

// Null both for an unknown id and for a record that is not a multi-page GIF document.
ImageRecord* FindGifDocument(int32_t id) {
  ImageRecord* doc = FindImageRecord(id);
  return doc && doc->IsGifMultiPage ? doc : nullptr;
}

// Pages are 1-based, and the array sizes are checked as well as PageCount, so the index page - 1
// is valid in both PageDelays and PageDisposals even when an array is shorter than PageCount.
bool PageInDocument(const ImageRecord& doc, int32_t page) {
  return page >= 1 && page <= doc.PageCount && static_cast<size_t>(page) <= doc.PageDelays.size() &&
         static_cast<size_t>(page) <= doc.PageDisposals.size();
}

// A frame the GIF format holds as it is: 8 bits per pixel; anything else is reduced to an
// adaptive palette first, and the reduced image takes the page image's place. Fully transparent
// pixels get a palette entry of their own rather than a key colour, so that no opaque pixel
// of that colour turns transparent with them.
VexiroStatus ReduceToGifColors(ScopedImage& page) {
  // A page already at 8 bits goes out as it is, with no palette rebuilt.
  if (GetImageBitDepthStrict(page.get()) == 8) return vexiro::OK;
  ScopedImage reduced;
  int64_t clearPixels = 0;
  const VexiroStatus s = ReduceImageColorsKeepingClearPixels(page.get(), *reduced.put(), clearPixels);
  if (s != vexiro::OK) return s;
  // A reduction that reports success but yields no image is still a failure, so no empty frame is
  // appended.
  if (reduced.get() == 0) return vexiro::GenericError;
  // The old page image is released before the reduced one takes its slot, and Keep hands the
  // reduced image over so that it is not released when reduced goes out of scope.
  page.Release();
  *page.put() = reduced.Keep();
  return vexiro::OK;
}

// The document's comment as a comment of the file, carried by its first frame.
void AttachComment(uint32_t bitmap, const std::string& comment) {
  // An empty comment, or one made only of spaces, adds no tag.
  if (comment.find_first_not_of(' ') == std::string::npos) return;
  const VximgplugApi& api = Vximgplug();
  const uint32_t tag = api.CreateTag();
  if (tag == 0) return;
  // The count includes the terminating NUL, so "abc" is stored as 4 bytes.
  const auto length = static_cast<uint32_t>(comment.size() + 1);
  api.SetTagKey(tag, "Comment");
  api.SetTagType(tag, 2);
  api.SetTagCount(tag, length);
  api.SetTagLength(tag, length);
  api.SetTagValue(tag, comment.c_str());
  api.SetMetadata(kPluginCommentModel, bitmap, "Comment", tag);
  // The tag is deleted only after SetMetadata has been given it.
  api.DeleteTag(tag);
}

// The document holds the file's loop field (repeats after the first showing, 0 forever); the
// plug-in takes the number of showings and writes one less, so a count read from a file is
// written back unchanged.
int32_t PluginLoopCount(int32_t loopField) {
  // A negative field becomes 0. A field of 0 (forever) stays 0, and a field of 3 becomes 4
  // showings, from which the plug-in writes 3 again.
  const int32_t field = std::clamp(loopField, 0, kMaxWrittenGifLoopCount);
  return field == 0 ? 0 : field + 1;
}

// Values for one frame. A disposal of kDisposalNotSet writes no disposal at all, and first marks
// the frame that carries the loop count and the comment.
struct FrameSettings {
  int32_t delay = 0;
  int32_t disposal = kDisposalNotSet;
  bool first = false;
  int32_t loopCount = 0;
  std::string comment;
};

// Delay, disposal, loop count and comment are all set on the plug-in bitmap before AppendPage, and
// the bitmap is unloaded after it is appended.
VexiroStatus AppendFrame(uint32_t multi, int32_t pageImage, const FrameSettings& frame) {
  uint32_t bitmap = 0;
  const VexiroStatus s = ImageToPluginBitmap(pageImage, bitmap);
  if (s != vexiro::OK) return s;
  const VximgplugApi& api = Vximgplug();
  api.WriteFrameDelay(bitmap, frame.delay * kMillisecondsPerDelayUnit);
  if (frame.disposal != kDisposalNotSet) api.WriteFrameDisposal(bitmap, static_cast<uint8_t>(frame.disposal));
  if (frame.first) {
    api.WriteLoopCount(bitmap, PluginLoopCount(frame.loopCount));
    AttachComment(bitmap, frame.comment);
  }
  api.AppendPage(multi, bitmap);
  api.Unload(bitmap);
  return vexiro::OK;
}

// The loop reads copies of the record's arrays and fields, so loading and reducing pages cannot
// change what it reads partway through.
VexiroStatus WriteFrames(int32_t documentId, uint32_t multi) {
  const ImageRecord* doc = FindImageRecord(documentId);
  const std::vector<std::string> files = doc->PageFiles;
  const std::vector<int32_t> delays = doc->PageDelays;
  const std::vector<int32_t> disposals = doc->PageDisposals;
  const int32_t loopCount = doc->GifLoopCount;
  const std::string comment = doc->GifComment;
  // A negative PageCount counts as 0, and the shortest array wins: with PageCount 5 but only 4
  // delays, 4 pages are written.
  const size_t pages = std::min({static_cast<size_t>(std::max(doc->PageCount, 0)), files.size(), delays.size(),
                                 disposals.size()});
  bool first = true;
  for (size_t i = 0; i < pages; ++i) {
    // A page with no file (one whose frame could not be written when the document was made) is
    // skipped and does not use up first, so the first frame actually written carries the loop
    // count.
    if (files[i].empty()) continue;
    ScopedImage page;
    VexiroStatus s = LoadDocumentPageFile(*page.put(), files[i]);
    if (s == vexiro::OK) s = ReduceToGifColors(page);
    if (s == vexiro::OK) s = AppendFrame(multi, page.get(), {delays[i], disposals[i], first, loopCount, comment});
    // Any page that fails stops the whole save with that page's status.
    if (s != vexiro::OK) return s;
    first = false;
  }
  return vexiro::OK;
}

// With an error code, file_size reports failure as the largest value, which is also greater than
// 0, so the result also needs ec to be clear: a missing file and an empty file both give false.
bool FileHasBytes(const std::string& path) {
  std::error_code ec;
  return std::filesystem::file_size(path, ec) > 0 && !ec;
}

}  // namespace

// An unknown id is refused. Any other image gets 0 frames unless its raw format is GIF, and then
// it gets the count on the time dimension.
VexiroStatus GetImageFrameCount(int32_t id, int32_t& count) {
  if (GetImageIndex(id) < 0) return vexiro::InvalidParameter;
  count = 0;
  std::string format;
  const VexiroStatus s = ReadRawFormatName(id, format);
  // A failed format read returns that failure, and a non-GIF format returns OK; in both cases
  // count stays 0.
  if (s != vexiro::OK || format != kGif) return s;
  gdiplus::UINT frames = 0;
  const gdiplus::Status fs = gdiplus::GdipImageGetFrameCount(GetGpImage(id), &gdiplus::FrameDimensionTime, &frames);
  if (fs == gdiplus::Ok) count = static_cast<int32_t>(frames);
  return ToStatus(fs);
}

// When the record is not a GIF document, or has no pages, delays is left as it was and OK still
// comes back. Otherwise it gets min(PageCount, PageDelays.size()) entries.
VexiroStatus GetGifFrameDelays(int32_t id, std::vector<int32_t>& delays) {
  const ImageRecord* record = FindImageRecord(id);
  if (!record) return vexiro::InvalidParameter;
  if (!record->IsGifMultiPage || record->PageCount < 1) return vexiro::OK;
  const size_t pages = std::min(static_cast<size_t>(record->PageCount), record->PageDelays.size());
  delays.assign(record->PageDelays.begin(), record->PageDelays.begin() + static_cast<std::ptrdiff_t>(pages));
  return vexiro::OK;
}

// 0 for an unknown id, for a non-GIF record and for a document without pages.
int32_t GetGifLoopCount(int32_t id) {
  const ImageRecord* doc = FindGifDocument(id);
  return doc && doc->PageCount >= 1 ? doc->GifLoopCount : 0;
}

VexiroStatus SetGifLoopCount(int32_t id, int32_t count) {
  ImageRecord* record = FindImageRecord(id);
  // The host may give up to kMaxGifLoopCount, but the record stores no more than
  // kMaxWrittenGifLoopCount.
  if (!record || count < 0 || count > kMaxGifLoopCount) return vexiro::InvalidParameter;
  record->GifLoopCount = std::min(count, kMaxWrittenGifLoopCount);
  return vexiro::OK;
}

VexiroStatus SetGifPageTime(int32_t id, int32_t page, int32_t delay) {
  ImageRecord* record = FindImageRecord(id);
  // The delay is in 10 ms units and must be at least 1, and the page is 1-based.
  if (!record || !PageInDocument(*record, page) || delay < 1) return vexiro::InvalidParameter;
  record->PageDelays[static_cast<size_t>(page - 1)] = delay;
  return vexiro::OK;
}

VexiroStatus SetGifPageDisposal(int32_t id, int32_t page, int32_t disposal) {
  ImageRecord* record = FindImageRecord(id);
  // Only disposals 1 to 3 are accepted, so this setter cannot bring a page back to
  // kDisposalNotSet.
  if (disposal < 1 || disposal > 3 || !record || !PageInDocument(*record, page)) return vexiro::InvalidParameter;
  record->PageDisposals[static_cast<size_t>(page - 1)] = disposal;
  return vexiro::OK;
}

// Unloading the current page writes it back to its file, and the same index is then selected again
// so that the page is reloaded from that file.
void CommitCurrentGifPage(int32_t documentId) {
  const ImageRecord* doc = FindImageRecord(documentId);
  if (!doc) return;
  const int32_t page = doc->CurrentPage;
  // A page that cannot be written stays loaded and current, so nothing changes.
  if (UnloadCurrentPage(documentId, kGif) != vexiro::OK) return;
  // The record is looked up again because the unload may have changed the store. A page of -1
  // means nothing was current, so there is nothing to reselect.
  if (page >= 0 && FindImageRecord(documentId)->CurrentPage < 0) SelectPage(documentId, page, kGif);
}

VexiroStatus SaveMultiPageGifFile(int32_t documentId, const std::string& path) {
  const ImageRecord* doc = FindImageRecord(documentId);
  if (!doc) return vexiro::InvalidParameter;
  if (!IsEditableMultiPageGif(documentId)) return vexiro::UnsupportedImageFormat;
  if (!IsVximgplugAvailable()) return vexiro::VximgplugDllRequired;
  // A modified current page is committed first, since WriteFrames reads every page from its file
  // and would otherwise save the version from before the edit.
  const int32_t current = doc->CurrentPage;
  if (current >= 0 && static_cast<size_t>(current) < doc->PageImageIDs.size()) {
    const ImageRecord* page = FindImageRecord(doc->PageImageIDs[static_cast<size_t>(current)]);
    if (page && page->Modified) CommitCurrentGifPage(documentId);
  }
  // When the exit gate gives no pass, nothing is opened or written and Aborted comes back.
  const kernel::ExitGatePass writing;
  if (!writing) return vexiro::Aborted;
  ReplacingWrite write(path);
  // The plug-in writes to write.Path(); an empty path there means there is nowhere to write.
  if (write.Path().empty()) return vexiro::CanNotCreateFile;
  const VximgplugApi& api = Vximgplug();
  const uint32_t multi = api.OpenMultiBitmap(PluginFormatGIF, write.Path().c_str(), 1, 0, 0, 0);
  if (multi == 0) return vexiro::CanNotCreateFile;
  const VexiroStatus s = WriteFrames(documentId, multi);
  // The multi-bitmap is closed even after a failed frame, but the frame's status is the one
  // returned.
  const int32_t closed = api.CloseMultiBitmap(multi, 0);
  if (s != vexiro::OK) return s;
  if (closed != 1) return vexiro::GenericError;
  // Commit is reached only after the frames, the close and the size check have all succeeded.
  if (!FileHasBytes(write.Path())) return vexiro::CanNotCreateFile;
  return write.Commit();
}

}  // namespace vx::engine
