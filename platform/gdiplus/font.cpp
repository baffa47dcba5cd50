#include "platform/gdiplus/font.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <set>

#include "platform/gdi/drawing_libraries.h"
#include "platform/gdi/font_caches.h"
#include "platform/gdi/font_metrics.h"
#include "platform/gdiplus/flat_call.h"

namespace vx::gdiplus {
namespace {

// Lets unique_ptr release an FcFontSet with FcFontSetDestroy, so every early return in the loops
// below still frees the list.
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;

// Every installed face of `family` (all families when empty) with the given properties.
FontSetPtr ListFaces(const std::string& family) {
  gdi::LoadFontConfiguration();
  // An empty pattern matches every face; otherwise only faces whose family matches the given
  // string are listed.
  FcPattern* pattern = family.empty() ? FcPatternCreate()
                                      : FcPatternBuild(nullptr, FC_FAMILY, FcTypeString,
                                                       reinterpret_cast<const FcChar8*>(family.c_str()), nullptr);
  // Only family, weight and slant are requested: the three properties MatchingFamily and
  // FaceHasStyle read.
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, nullptr);
  FontSetPtr set(FcFontList(nullptr, pattern, objects));
  // Both the object set and the pattern are freed once the list is made; only the font set goes
  // back to the caller.
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return set;
}

// The family value of a face that equals `name` ignoring case, as fontconfig spells it.
std::string MatchingFamily(const FcPattern* face, const std::string& name) {
  FcChar8* value = nullptr;
  // A face may carry several family names at indexes 0, 1, …; the loop ends at the first index
  // that does not match, past the last name. Asking for "foo sans" on a face named "Foo Sans"
  // returns "Foo Sans".
  for (int i = 0; FcPatternGetString(face, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    if (strcasecmp(reinterpret_cast<const char*>(value), name.c_str()) == 0) return reinterpret_cast<const char*>(value);
  return {};
}

std::string FindFamily(const std::string& name) {
  // An empty name returns at once, so ListFaces never gets the empty string that would list every
  // family.
  if (name.empty()) return {};
  const gdi::DrawingLibraries inFontconfig;
  FontSetPtr faces = ListFaces(name);
  // faces is null when FcFontList fails. The first face that carries the name in any case decides
  // the spelling.
  for (int i = 0; faces && i < faces->nfont; ++i) {
    std::string found = MatchingFamily(faces->fonts[i], name);
    if (!found.empty()) return found;
  }
  return {};
}

bool FaceHasStyle(const FcPattern* face, INT style) {
  // The values start as regular and roman, so a face that lacks either property counts as regular
  // and upright.
  int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(face, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(face, FC_SLANT, 0, &slant);
  // Any weight at or above bold counts as bold, and any slant other than roman counts as italic.
  const bool bold = weight >= FC_WEIGHT_BOLD, italic = slant != FC_SLANT_ROMAN;
  // Both flags must agree exactly: a bold italic face does not satisfy a request for bold, since
  // its italic is true while the request's is false.
  return bold == ((style & FontStyleBold) != 0) && italic == ((style & FontStyleItalic) != 0);
}

// Relies on the alignments from Near to Far being consecutive values.
bool ValidAlignment(StringAlignment a) { return a >= StringAlignmentNear && a <= StringAlignmentFar; }

// GdipNewInstalledFontCollection hands out this object's address, so callers never own or free it.
// Its contents are not stored; the family functions query fontconfig each time.
GpFontCollection g_installedFonts;

}  // namespace

std::vector<std::string> InstalledFontFamilies() {
  // The set sorts the names and drops duplicates, since the bold, italic and other faces of a
  // family share one name. Only each face's first family name (index 0) is taken.
  std::set<std::string> names;
  const gdi::DrawingLibraries inFontconfig;
  FontSetPtr faces = ListFaces({});
  for (int i = 0; faces && i < faces->nfont; ++i) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(faces->fonts[i], FC_FAMILY, 0, &value) == FcResultMatch)
      names.insert(reinterpret_cast<const char*>(value));
  }
  return {names.begin(), names.end()};
}

std::string ResolveFontFamily(const std::string& name) {
  std::string found = FindFamily(name);
  if (!found.empty()) return found;
  const char* standIn = gdi::MetricCompatibleFamily(name);
  return standIn ? FindFamily(standIn) : std::string();
}

bool FamilyHasStyle(const std::string& family, INT style) {
  const gdi::DrawingLibraries inFontconfig;
  FontSetPtr faces = ListFaces(family);
  // True as soon as any one face of the family has exactly the asked style.
  for (int i = 0; faces && i < faces->nfont; ++i)
    if (FaceHasStyle(faces->fonts[i], style)) return true;
  return false;
}

Status GdipNewInstalledFontCollection(GpFontCollection** collection) {
  if (!GdiplusIsRunning()) return GdiplusNotInitialized;
  if (!collection) return InvalidParameter;
  *collection = &g_installedFonts;
  return Ok;
}

Status GdipGetFontCollectionFamilyCount(GpFontCollection* collection, INT* count) {
  if (!GdiplusIsRunning()) return GdiplusNotInitialized;
  if (!count) return InvalidParameter;
  *count = static_cast<INT>(InstalledFontFamilies().size());
  return Ok;
}

Status GdipGetFontCollectionFamilyList(GpFontCollection* collection, INT wanted, GpFontFamily** families, INT* found) {
  if (!GdiplusIsRunning()) return GdiplusNotInitialized;
  if (!families || !found || wanted < 0) return InvalidParameter;
  const std::vector<std::string> names = InstalledFontFamilies();
  *found = 0;
  // At most the smaller of wanted and the installed count is filled: wanted 10 with 4 installed
  // gives *found 4. On OutOfMemory the entries already made stay in families, and *found counts
  // them; the caller frees each with GdipDeleteFontFamily.
  for (INT i = 0; i < wanted && static_cast<size_t>(i) < names.size(); ++i) {
    families[i] = new (std::nothrow) GpFontFamily{names[static_cast<size_t>(i)]};
    if (!families[i]) return OutOfMemory;
    ++*found;
  }
  return Ok;
}

Status GdipCreateFontFamilyFromName(const std::string& name, GpFontCollection* collection, GpFontFamily** family) {
  if (!GdiplusIsRunning()) return GdiplusNotInitialized;
  if (!family) return InvalidParameter;
  *family = nullptr;
  std::string resolved = ResolveFontFamily(name);
  if (resolved.empty()) return FontFamilyNotFound;
  *family = new (std::nothrow) GpFontFamily{std::move(resolved)};
  return *family ? Ok : OutOfMemory;
}

Status GdipDeleteFontFamily(GpFontFamily* family) { return DeleteOwned(family); }

Status GdipGetFamilyName(const GpFontFamily* family, std::string& name) {
  return OnObject(family, [&](const GpFontFamily& f) {
    name = f.name;
    return Ok;
  });
}

Status GdipIsStyleAvailable(const GpFontFamily* family, INT style, BOOL* available) {
  return OnObject(family, [&](const GpFontFamily& f) {
    if (!available) return InvalidParameter;
    *available = FamilyHasStyle(f.name, style & FontStyleBoldItalic) ? 1 : 0;
    return Ok;
  });
}

Status GdipCreateFont(const GpFontFamily* family, REAL size, INT style, Unit unit, GpFont** font) {
  return OnObject(family, [&](const GpFontFamily& f) {
    // Size must be finite and above zero; the unit must lie from World to Millimeter, with Display
    // excluded. The font copies the family's name, not the family object.
    if (!font || !std::isfinite(size) || size <= 0 || unit < UnitWorld || unit > UnitMillimeter || unit == UnitDisplay)
      return InvalidParameter;
    *font = new (std::nothrow) GpFont{f.name, size, style, unit};
    return *font ? Ok : OutOfMemory;
  });
}

Status GdipDeleteFont(GpFont* font) { return DeleteOwned(font); }

Status GdipCreateStringFormat(INT flags, WORD language, GpStringFormat** format) {
  if (!GdiplusIsRunning()) return GdiplusNotInitialized;
  if (!format) return InvalidParameter;
  *format = new (std::nothrow) GpStringFormat{flags, StringAlignmentNear, StringAlignmentNear};
  return *format ? Ok : OutOfMemory;
}

Status GdipDeleteStringFormat(GpStringFormat* format) { return DeleteOwned(format); }

Status GdipSetStringFormatFlags(GpStringFormat* format, INT flags) {
  return OnObject(format, [flags](GpStringFormat& f) {
    // The flags are stored as given, without checks.
    f.flags = flags;
    return Ok;
  });
}

Status GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align) {
  return OnObject(format, [align](GpStringFormat& f) {
    if (!ValidAlignment(align)) return InvalidParameter;
    f.align = align;
    return Ok;
  });
}

Status GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align) {
  return OnObject(format, [align](GpStringFormat& f) {
    if (!ValidAlignment(align)) return InvalidParameter;
    f.lineAlign = align;
    return Ok;
  });
}

}  // namespace vx::gdiplus
