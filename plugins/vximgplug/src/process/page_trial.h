// Multi-page files opened to be read only are read page by page in the decoding helper: it counts
// the pages (judging TIFF pages from their directories on the way) and decodes each page as it is
// locked, so that FreeImage never decodes a file in the host, and each page is decoded once.
// Multi-page files opened to be changed are read through FreeImage's multi-bitmap API in the host,
// which writes them back: before such a file is opened there, the helper opens it the same way and
// decodes every page once. Pages that decoded there to a size the plug-in accepts are locked in the
// host; a page whose metadata tags FreeImage left unreadable (its TIFF reader does so for files its
// own writer made) is decoded for the host in the helper instead, which carries back only sound
// tags. A file the helper cannot even open or count is refused. TIFF pages are first judged from
// their directories, and each is then decoded on its own from its directory's offset, so that
// trying every page costs time in proportion to the pages.
#pragma once
#include <FreeImage.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vximgplug {

// An untried page is decoded in the helper whenever it is locked.
enum PageTrial : uint8_t { kPageRefused = 0, kPageSafe = 1, kPageTagsUnreadable = 2, kPageUntried = 3 };

struct TriedPage {
  uint8_t trial = kPageRefused;  // a PageTrial
  uint64_t tiffDirectory = 0;    // where a TIFF page's directory starts; 0 for other formats
};

// What the file is and how it is opened again, in the helper; in the host, the descriptor the
// host holds it open by, when it does (-1 to open `path` for each request).
struct PageSource {
  FREE_IMAGE_FORMAT fif = FIF_UNKNOWN;
  std::string path;
  int flags = 0;
  int fd = -1;
  FIMULTIBITMAP* Reopen() const;
};

// One page of the source decoded on its own (a TIFF page from its directory's offset).
FIBITMAP* DecodePage(const PageSource& source, const TriedPage& tried, int32_t page);

// The same, decoded in the helper and handed over.
FIBITMAP* DecodePageInHelper(const PageSource& source, const TriedPage& tried, int32_t page);

// One TriedPage per page of the source, for at most the pages a document may hold. `readOnly`:
// the pages will only be read, each decoded in the helper as it is locked, so none is decoded now.
// Nothing when the file could not be opened and counted, or no helper served the trial (a helper
// that died during it is not the file's verdict on any page: the trial is then tried again on
// another, and fails when that one is lost too).
std::optional<std::vector<TriedPage>> TryPagesInHelper(const PageSource& source, bool readOnly);

}  // namespace vximgplug
