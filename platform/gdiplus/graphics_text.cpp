// Laying out, measuring and drawing strings. A string is split into lines at line feeds and,
// inside a layout rectangle of some width, at the last blank that fits (or inside a word that
// fits nowhere). As on the platform, each line is padded by a sixth of the em on both sides and
// lines follow at the face's line spacing; advances are the face's unhinted advances, so a
// string measures the same at every resolution and angle.
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/gdi/drawing_libraries.h"
#include "platform/gdi/font_caches.h"
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/font.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/gdiplus/graphics_render.h"

namespace vx::gdiplus {
namespace {

// Padding per side as a fraction of the em: at an em of 12 world units the pad is 2, so a line
// whose ink is 50 wide takes up a block 54 wide.
constexpr double kPaddingEms = 1.0 / 6.0;
// FreeType scales a face to at most 65535 pixels an em. Past that cairo's font fails (keeping
// memory on that path, and failing one call while passing the next), so a larger em is refused
// before any font is made, by measuring and drawing alike.
constexpr double kMaxEmPixels = 65535;

// Releases a face reference through cairo, so each face from OpenFace is let go once its FacePtr
// goes out of scope.
struct FaceDeleter {
  void operator()(cairo_font_face_t* f) const { cairo_font_face_destroy(f); }
};
using FacePtr = std::unique_ptr<cairo_font_face_t, FaceDeleter>;
// Same for scaled fonts, which BuildLayout keeps only while it reads metrics and advances.
struct ScaledDeleter {
  void operator()(cairo_scaled_font_t* f) const { cairo_scaled_font_destroy(f); }
};
using ScaledPtr = std::unique_ptr<cairo_scaled_font_t, ScaledDeleter>;

// The installed face that fontconfig matches for the font's family, weight and slant.
FacePtr OpenFace(const GpFont& font) {
  gdi::LoadFontConfiguration();
  // Only two weights and two slants are asked for: the bold flag picks bold, otherwise regular,
  // and the italic flag picks italic, otherwise roman.
  FcPattern* p = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, reinterpret_cast<const FcChar8*>(font.family.c_str()),
                                FC_WEIGHT, FcTypeInteger, (font.style & FontStyleBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR,
                                FC_SLANT, FcTypeInteger, (font.style & FontStyleItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN,
                                nullptr);
  // The configuration and default substitutions complete the pattern before matching.
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, p, &result);
  FcPatternDestroy(p);
  // No match gives a null face, which BuildLayout reports as FontFamilyNotFound.
  if (!match) return FacePtr(nullptr);
  FacePtr face(cairo_ft_font_face_create_for_pattern(match));
  FcPatternDestroy(match);
  // A face that cairo created in an error state is turned into null, just like no match.
  if (cairo_font_face_status(face.get()) != CAIRO_STATUS_SUCCESS) return FacePtr(nullptr);
  return face;
}

// The caller owns the returned options and must destroy them, as both callers do right after
// handing them over; `aliased` turns antialiasing off entirely.
cairo_font_options_t* TextOptions(bool aliased) {
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(o, aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
  return o;
}

// Metrics stay in the face's design units, read under cairo's lock on the FreeType face; if the
// face cannot be locked, a default FaceMetrics is returned. Descent and underline position are
// negated so both become positive distances below the baseline. The OS/2 table, when present,
// replaces ascent and descent with its nonzero Windows values, and replaces both strikeout values.
FaceMetrics ReadMetrics(cairo_scaled_font_t* scaled) {
  FaceMetrics m;
  FT_Face ft = cairo_ft_scaled_font_lock_face(scaled);
  if (!ft) return m;
  // A face reporting 0 units per em gets 2048, so the later divisions by emHeight never divide by
  // zero.
  m.emHeight = ft->units_per_EM ? ft->units_per_EM : 2048;
  m.ascent = ft->ascender;
  m.descent = -ft->descender;
  m.lineSpacing = ft->height;
  m.underlinePosition = -ft->underline_position;
  m.underlineThickness = ft->underline_thickness;
  m.strikeoutPosition = m.ascent * 0.3;
  m.strikeoutThickness = m.underlineThickness;
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
    if (os2->usWinAscent) m.ascent = os2->usWinAscent;
    if (os2->usWinDescent) m.descent = os2->usWinDescent;
    m.strikeoutPosition = os2->yStrikeoutPosition;
    m.strikeoutThickness = os2->yStrikeoutSize;
  }
  cairo_ft_scaled_font_unlock_face(scaled);
  return m;
}

// Code points of UTF-8 text; malformed bytes count as one code point each.
std::vector<uint32_t> CodePoints(const std::string& text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte sets how many continuation bytes follow: 0xF0 and up take 3, 0xE0 and up take
    // 2, 0xC0 and up take 1. Any other byte, including a stray continuation byte, stands alone as
    // its own value.
    const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    uint32_t cp = extra ? (b & (0x3F >> extra)) : b;
    size_t k = 1;
    // Collecting stops at the first byte that is not a continuation or at the end of the text. For
    // example, E2 82 41 stops after 82, yields one U+FFFD for those two bytes, and then 'A'.
    for (; k <= size_t(extra) && i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(k == size_t(extra) + 1 ? cp : 0xFFFD);
    i += k;
  }
  return out;
}

// begin and end index the code point vector. The range keeps trailing blanks so they are still
// placed, while width leaves them out unless trailing spaces are measured.
struct Line {
  size_t begin = 0, end = 0;  // code point range, line feed excluded
  double width = 0;           // measured width without padding
};

// One string laid out in world units relative to the top-left of its text block.
struct Layout {
  std::vector<cairo_glyph_t> glyphs;  // one per code point; x is the advance-based offset in its line
  // Advance of each code point in world units; 0 for carriage returns and line feeds.
  std::vector<double> advance;
  std::vector<Line> lines;
  // em, pad, lineSpacing and ascent are world units, the last two scaled from design units;
  // maxWidth is the widest line's width.
  double em = 0, pad = 0, lineSpacing = 0, ascent = 0, maxWidth = 0;
  FaceMetrics metrics;
};

bool IsBlank(uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Greedy breaking. A non-blank code point that would pass the limit ends the line, except the
// line's first, so every line holds at least one code point and the loop always advances. Blanks
// never end a line. With a limit of 30 and advances of 10, "ab cd" stops at 'c' and cuts after the
// blank, giving "ab " (width 20) and then "cd". An empty paragraph still yields one empty line
// through the do-while.
void BreakParagraph(const std::vector<uint32_t>& cp, size_t begin, size_t end, const Layout& l, double limit,
                    bool trailing, std::vector<Line>& lines) {
  size_t start = begin;
  do {
    size_t i = start, lastBreak = start;
    double x = 0;
    for (; i < end; ++i) {
      if (!IsBlank(cp[i]) && i > start && x + l.advance[i] > limit) break;
      x += l.advance[i];
      if (IsBlank(cp[i])) lastBreak = i + 1;
    }
    // Only an early stop cuts: after the last blank if there was one, otherwise at the overflowing
    // code point, which splits the word.
    const size_t stop = i < end ? (lastBreak > start ? lastBreak : i) : end;
    Line line{start, stop, 0};
    size_t measured = stop;
    if (!trailing)
      while (measured > start && IsBlank(cp[measured - 1])) --measured;
    for (size_t k = start; k < measured; ++k) line.width += l.advance[k];
    lines.push_back(line);
    start = stop;
  } while (start < end);
}

Status BuildLayout(const GpGraphics& g, const std::string& text, const GpFont& font,
                   const GpRectF& box, const GpStringFormat& format, Layout& l, FacePtr& face) {
  // The font's size is turned into world units. UnitWorld sizes are kept as given; otherwise the
  // size is scaled by font pixels over page pixels. For example, with 2 and 4 pixels per unit, a
  // size of 12 gives an em of 6.
  const double fontPixels = g.PixelsPerUnit(font.unit, true);
  const double pagePixels = g.PixelsPerUnit(g.pageUnit, true) * g.pageScale;
  // Written negated so that NaN is refused along with zero and negative values.
  if (!(fontPixels > 0) || !(pagePixels > 0)) return InvalidParameter;
  l.em = font.size * fontPixels / (font.unit == UnitWorld ? fontPixels : pagePixels);
  // em times pagePixels is the em in device pixels; the negated form also refuses NaN.
  if (!(l.em * pagePixels <= kMaxEmPixels)) return InvalidParameter;
  // The face is handed back to the caller so DrawString can set that same face on its context.
  face = OpenFace(font);
  if (!face) return FontFamilyNotFound;
  cairo_matrix_t size, identity;
  // Scaling by em with an identity device matrix gives advances in world units, independent of the
  // device transform.
  cairo_matrix_init_scale(&size, l.em, l.em);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = TextOptions(false);
  ScaledPtr scaled(cairo_scaled_font_create(face.get(), &size, &identity, options));
  cairo_font_options_destroy(options);
  if (cairo_scaled_font_status(scaled.get()) != CAIRO_STATUS_SUCCESS) return OutOfMemory;
  l.metrics = ReadMetrics(scaled.get());
  // World units per design unit: with an em of 6 and 2048 units per em, a line spacing of 2400
  // becomes about 7.03.
  const double unit = l.em / l.metrics.emHeight;
  l.pad = l.em * kPaddingEms;
  l.lineSpacing = l.metrics.lineSpacing * unit;
  l.ascent = l.metrics.ascent * unit;

  const std::vector<uint32_t> cp = CodePoints(text);
  l.advance.assign(cp.size(), 0);
  l.glyphs.assign(cp.size(), cairo_glyph_t{0, 0, 0});
  // Glyph indices are looked up under the FreeType lock; carriage returns, line feeds, and every
  // code point of a face that cannot be locked keep index 0.
  FT_Face ft = cairo_ft_scaled_font_lock_face(scaled.get());
  for (size_t i = 0; i < cp.size(); ++i)
    if (ft && cp[i] != '\n' && cp[i] != '\r') l.glyphs[i].index = FT_Get_Char_Index(ft, cp[i]);
  if (ft) cairo_ft_scaled_font_unlock_face(scaled.get());
  for (size_t i = 0; i < cp.size(); ++i) {
    if (cp[i] == '\n' || cp[i] == '\r') continue;
    cairo_text_extents_t e;
    cairo_scaled_font_glyph_extents(scaled.get(), &l.glyphs[i], 1, &e);
    l.advance[i] = e.x_advance;
  }
  // Wrapping needs a positive width and no NoWrap flag. The limit leaves out both pads and is
  // clamped at 0, where each line takes one code point; HUGE_VAL never breaks.
  const bool wraps = box.Width > 0 && !(format.flags & StringFormatFlagsNoWrap);
  const double limit = wraps ? std::max(0.0, box.Width - 2 * l.pad) : HUGE_VAL;
  const bool trailing = format.flags & StringFormatFlagsMeasureTrailingSpaces;
  // Paragraphs end at line feeds, and a carriage return just before a line feed is left out of the
  // paragraph. Empty text makes no lines at all.
  for (size_t begin = 0; begin < cp.size();) {
    size_t end = begin;
    while (end < cp.size() && cp[end] != '\n') ++end;
    size_t content = end;
    if (content > begin && cp[content - 1] == '\r') --content;
    BreakParagraph(cp, begin, content, l, limit, trailing, l.lines);
    begin = end + 1;
    // A line feed at the very end still opens an empty last line.
    if (end < cp.size() && begin == cp.size()) l.lines.push_back({begin, begin, 0});
  }
  // Offsets are set after breaking, so each line starts at 0 again, and blanks inside a line still
  // advance the glyphs after them.
  for (Line& line : l.lines) {
    double x = 0;
    for (size_t k = line.begin; k < line.end; ++k) {
      l.glyphs[k].x = x;
      x += l.advance[k];
    }
    l.maxWidth = std::max(l.maxWidth, line.width);
  }
  return Ok;
}

// Where a block of `size` starts inside a layout span, by the alignment.
double Align(double origin, double span, double size, StringAlignment a) {
  if (a == StringAlignmentCenter) return origin + (span - size) / 2;
  if (a == StringAlignmentFar) return origin + span - size;
  return origin;
}

GpRectF BlockBounds(const Layout& l, const GpRectF& box, const GpStringFormat& f) {
  // The block is as wide as the widest line plus both pads and as tall as the line count times the
  // line spacing; with no lines its width is 0.
  const double w = l.lines.empty() ? 0 : l.maxWidth + 2 * l.pad, h = l.lines.size() * l.lineSpacing;
  return {REAL(Align(box.X, box.Width, w, f.align)), REAL(Align(box.Y, box.Height, h, f.lineAlign)), REAL(w), REAL(h)};
}

// The left end of a line's ink (padding excluded).
double LineLeft(const Layout& l, const Line& line, const GpRectF& box, const GpStringFormat& f) {
  // With a positive width, each line is aligned inside the box less its pads, and near alignment
  // always starts at X + pad. Otherwise the padded line is aligned about X: far with X = 100,
  // width 40 and pad 2 gives 58, so the ink ends at 98.
  if (box.Width > 0 || f.align == StringAlignmentNear) return Align(box.X + l.pad, box.Width - 2 * l.pad, line.width, f.align);
  return Align(box.X, 0, line.width + 2 * l.pad, f.align) + l.pad;
}

// Used whenever a caller passes no format.
const GpStringFormat kDefaultFormat;

// The first `length` code points of the text (all of it for a negative length).
std::string Prefix(const std::string& text, INT length) {
  if (length < 0) return text;
  size_t i = 0;
  // A code point is counted at each byte that is not a continuation byte. For C3 A9 31 with length
  // 1, the prefix ends after A9, so a zero length gives an empty string.
  for (INT n = 0; n < length && i < text.size(); ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

}  // namespace

Status GpGraphics::MeasureString(const std::string& text, const GpFont& font, const GpRectF& layout,
                                 const GpStringFormat* format, StringLayoutResult& result) {
  const gdi::DrawingLibraries inCairo;
  const GpStringFormat& f = format ? *format : kDefaultFormat;
  Layout l;
  FacePtr face(nullptr);
  if (Status s = BuildLayout(*this, text, font, layout, f, l, face); s != Ok) return s;
  result.bounds = BlockBounds(l, layout, f);
  // Every code point is laid out, so this is the full code point count of the text, including
  // carriage returns and line feeds.
  result.codepointsFitted = static_cast<INT>(l.glyphs.size());
  result.linesFilled = static_cast<INT>(l.lines.size());
  return Ok;
}

Status GpGraphics::DrawString(const std::string& text, const GpFont& font, const GpRectF& layout,
                              const GpStringFormat* format, const GpBrush& brush) {
  // Refused while lentDc_ is set.
  if (lentDc_) return ObjectBusy;
  const gdi::DrawingLibraries inCairo;
  const GpStringFormat& f = format ? *format : kDefaultFormat;
  Layout l;
  FacePtr face(nullptr);
  if (Status s = BuildLayout(*this, text, font, layout, f, l, face); s != Ok) return s;
  // Empty text has nothing to draw.
  if (l.lines.empty()) return Ok;
  const GpRectF block = BlockBounds(l, layout, f);
  // Clipping to the layout rectangle needs both its sides positive and no NoClip flag.
  const bool clips = layout.Width > 0 && layout.Height > 0 && !(f.flags & StringFormatFlagsNoClip);
  const double unit = l.em / l.metrics.emHeight;
  // Glyphs may overhang their advances a little: the area reaches an em beyond the block.
  const GpRectF area{REAL(block.X - l.em), REAL(block.Y - l.em), REAL(block.Width + 2 * l.em),
                     REAL(block.Height + 2 * l.em)};
  const bool aliased = textHint == TextRenderingHintSingleBitPerPixel ||
                       textHint == TextRenderingHintSingleBitPerPixelGridFit;
  // Reused for every line so its storage is not allocated again for each one.
  std::vector<cairo_glyph_t> placed;
  return Render(
      area, false,
      [&](cairo_t* cr) {
        Antialias(cr, true);
        if (clips) {
          cairo_rectangle(cr, layout.X, layout.Y, layout.Width, layout.Height);
          cairo_clip(cr);
        }
        // The same face and em as the layout's scaled font, so the drawn advances agree with the
        // offsets computed in BuildLayout.
        cairo_set_font_face(cr, face.get());
        cairo_set_font_size(cr, l.em);
        cairo_font_options_t* options = TextOptions(aliased);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        brush.SetSource(cr);
        for (size_t n = 0; n < l.lines.size(); ++n) {
          const Line& line = l.lines[n];
          // Lines are stacked from the block's top: with block.Y 10, line spacing 7 and ascent
          // 5.5, the second baseline is at 22.5.
          const double left = LineLeft(l, line, layout, f), top = block.Y + n * l.lineSpacing;
          const double baseline = top + l.ascent;
          placed.assign(l.glyphs.begin() + line.begin, l.glyphs.begin() + line.end);
          for (cairo_glyph_t& gl : placed) gl.x += left, gl.y = baseline;
          cairo_show_glyphs(cr, placed.data(), static_cast<int>(placed.size()));
          // Underline and strikeout span the measured width, so they stop before uncounted
          // trailing blanks; each is at least one world unit thick.
          if (font.style & FontStyleUnderline)
            cairo_rectangle(cr, left, baseline + l.metrics.underlinePosition * unit, line.width,
                            std::max(1.0, l.metrics.underlineThickness * unit));
          if (font.style & FontStyleStrikeout)
            cairo_rectangle(cr, left, baseline - l.metrics.strikeoutPosition * unit, line.width,
                            std::max(1.0, l.metrics.strikeoutThickness * unit));
          // One fill paints both rectangles with the brush source, and the path is then empty for
          // the next line.
          cairo_fill(cr);
        }
      },
      true);
}

// The counts are optional outputs and the format may be null; a negative length takes the whole
// text. boundingBox is written only on success, and allocation failures become OutOfMemory.
Status GdipMeasureString(GpGraphics* graphics, const std::string& text, INT length, const GpFont* font,
                         const GpRectF* layoutRect, const GpStringFormat* format, GpRectF* boundingBox,
                         INT* codepointsFitted, INT* linesFilled) {
  if (!GdiplusIsRunning()) return GdiplusNotInitialized;
  if (!graphics || !font || !layoutRect || !boundingBox) return InvalidParameter;
  try {
    StringLayoutResult r;
    Status s = graphics->MeasureString(Prefix(text, length), *font, *layoutRect, format, r);
    if (s != Ok) return s;
    *boundingBox = r.bounds;
    if (codepointsFitted) *codepointsFitted = r.codepointsFitted;
    if (linesFilled) *linesFilled = r.linesFilled;
    return Ok;
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
}

// Same checks and length handling as GdipMeasureString, with the brush required as well.
Status GdipDrawString(GpGraphics* graphics, const std::string& text, INT length, const GpFont* font,
                      const GpRectF* layoutRect, const GpStringFormat* format, const GpBrush* brush) {
  if (!GdiplusIsRunning()) return GdiplusNotInitialized;
  if (!graphics || !font || !layoutRect || !brush) return InvalidParameter;
  try {
    return graphics->DrawString(Prefix(text, length), *font, *layoutRect, format, *brush);
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
}

}  // namespace vx::gdiplus
