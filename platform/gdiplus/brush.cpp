/*
 * Implements the flat GDI+ calls that create and edit brushes and pens, drawn through cairo. Each
 * brush kind turns its own state into a cairo source in SetSource, which drawing code calls on a
 * context. Creation calls check their arguments, allocate without throwing and hand the object out
 * through Make. Edits go through OnObject, after a dynamic_cast for path gradients. A path
 * gradient flattens its path into boundary points, puts its centre at their mean, and draws as a
 * mesh of patches. A texture copies the image's current frame into a premultiplied ARGB32 surface,
 * which brushes share and which is freed inside a DrawingLibraries scope. A pen owns a brush: a
 * new solid fill, or a clone of the given brush.
 */
#include "platform/gdiplus/brush.h"

#include <cmath>
#include <new>

#include "platform/gdi/drawing_libraries.h"
#include "platform/gdiplus/flat_call.h"
#include "platform/gdiplus/image_handle.h"

namespace vx::gdiplus {
namespace {

// ARGB keeps alpha in bits 24-31, red in 16-23, green in 8-15 and blue in 0-7. For 0x80FF0000, red
// is 1.0 and alpha is 128/255, about 0.502.
double Channel(ARGB c, int shift) { return ((c >> shift) & 0xFF) / 255.0; }

// A texture's surface goes with the last brush that holds it, wherever that brush is deleted.
void DestroySurface(cairo_surface_t* surface) {
  const gdi::DrawingLibraries inCairo;
  cairo_surface_destroy(surface);
}

// Any wrap mode other than Tile and Clamp, which means the flip modes, reflects.
cairo_extend_t Extend(WrapMode wrap) {
  switch (wrap) {
    case WrapModeTile: return CAIRO_EXTEND_REPEAT;
    case WrapModeClamp: return CAIRO_EXTEND_PAD;
    default: return CAIRO_EXTEND_REFLECT;
  }
}

void AddStop(cairo_pattern_t* p, double offset, ARGB c) {
  cairo_pattern_add_color_stop_rgba(p, offset, Channel(c, 16), Channel(c, 8), Channel(c, 0), Channel(c, 24));
}

void SetCornerColour(cairo_pattern_t* p, unsigned corner, ARGB c) {
  cairo_mesh_pattern_set_corner_color_rgba(p, corner, Channel(c, 16), Channel(c, 8), Channel(c, 0), Channel(c, 24));
}

// One patch of four corners (two may coincide) with a colour each.
void AddPatch(cairo_pattern_t* mesh, const GpPointF (&corner)[4], const ARGB (&colour)[4]) {
  // Cairo numbers the corners in the order of move_to and line_to, so colour[i] lands on
  // corner[i].
  cairo_mesh_pattern_begin_patch(mesh);
  cairo_mesh_pattern_move_to(mesh, corner[0].X, corner[0].Y);
  for (int i = 1; i < 4; ++i) cairo_mesh_pattern_line_to(mesh, corner[i].X, corner[i].Y);
  for (unsigned i = 0; i < 4; ++i) SetCornerColour(mesh, i, colour[i]);
  cairo_mesh_pattern_end_patch(mesh);
}

// The path's outline as line segments, as cairo flattens curves.
std::vector<GpPointF> Flatten(const GpPath& path) {
  const gdi::DrawingLibraries inCairo;
  std::vector<GpPointF> out;
  // The 1x1 surface only provides a context to flatten the path in; nothing is drawn.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(s);
  path.AppendTo(cr);
  cairo_path_t* flat = cairo_copy_path_flat(cr);
  // Entries are stepped by header.length, and the point follows the header. Close-path entries add
  // no point: SetSource closes the outline by wrapping from the last point to the first.
  for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
    const cairo_path_data_t& d = flat->data[i];
    if (d.header.type == CAIRO_PATH_MOVE_TO || d.header.type == CAIRO_PATH_LINE_TO)
      out.push_back({REAL(flat->data[i + 1].point.x), REAL(flat->data[i + 1].point.y)});
  }
  cairo_path_destroy(flat);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return out;
}

template <class T>
Status Make(T* made, GpBrush** brush) {
  // On a null object the result is OutOfMemory and *brush is left unchanged.
  if (!made) return OutOfMemory;
  *brush = made;
  return Ok;
}

template <class Edit>
Status EditPathGradient(GpBrush* brush, Edit edit) {
  // For a brush that is not a path gradient, the dynamic_cast passes null to OnObject.
  return OnObject(dynamic_cast<GpPathGradient*>(brush), edit);
}

// Relies on WrapModeTile through WrapModeClamp being consecutive.
bool ValidWrap(WrapMode wrap) { return wrap >= WrapModeTile && wrap <= WrapModeClamp; }

Status NewPen(std::unique_ptr<GpBrush> brush, REAL width, Unit unit, GpPen** pen) {
  // A null brush here comes from a failed nothrow allocation, so it is reported as OutOfMemory.
  if (!brush) return OutOfMemory;
  auto* made = new (std::nothrow) GpPen;
  if (!made) return OutOfMemory;
  made->brush = std::move(brush);
  made->width = width;
  made->unit = unit;
  *pen = made;
  return Ok;
}

bool ValidPenArgs(REAL width, Unit unit, const void* pen) {
  // Width must be finite and non-negative, and the unit must lie between World and Millimeter
  // without being Display.
  return pen && std::isfinite(width) && width >= 0 && unit >= UnitWorld && unit <= UnitMillimeter && unit != UnitDisplay;
}

}  // namespace

void SetSourceColour(cairo_t* cr, ARGB c) {
  cairo_set_source_rgba(cr, Channel(c, 16), Channel(c, 8), Channel(c, 0), Channel(c, 24));
}

void GpSolidFill::SetSource(cairo_t* cr) const { SetSourceColour(cr, colour); }

void GpLineGradient::SetSource(cairo_t* cr) const {
  // cairo_set_source keeps its own reference to the pattern, so it is released here.
  cairo_pattern_t* p = cairo_pattern_create_linear(from.X, from.Y, to.X, to.Y);
  AddStop(p, 0, fromColour);
  AddStop(p, 1, toColour);
  cairo_pattern_set_extend(p, Extend(wrap));
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

void GpTexture::SetSource(cairo_t* cr) const {
  cairo_pattern_t* p = cairo_pattern_create_for_surface(surface.get());
  // Clamp maps to EXTEND_NONE, which leaves the area outside the image transparent, unlike the PAD
  // a clamped line gradient uses. Nearest filtering keeps texels sharp.
  cairo_pattern_set_extend(p, wrap == WrapModeClamp ? CAIRO_EXTEND_NONE : Extend(wrap));
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

void GpPathGradient::SetSource(cairo_t* cr) const {
  cairo_pattern_t* mesh = cairo_pattern_create_mesh();
  const size_t n = boundary.size();
  // With fewer surround colours than boundary points, the last colour is repeated for the rest.
  const auto surroundAt = [&](size_t i) { return i < surround.size() ? surround[i] : surround.back(); };
  // Pulls a point toward the centre by the focus scales: centre (0,0), point (10,4) and scales 0.5
  // give (5,2).
  const auto inner = [&](const GpPointF& p) {
    return GpPointF{REAL(centre.X + (p.X - centre.X) * focusX), REAL(centre.Y + (p.Y - centre.Y) * focusY)};
  };
  const bool focus = focusX != 0 || focusY != 0;
  // Edge i runs from point i to point i+1, and the last edge wraps to point 0. The outer patch
  // blends from the centre colour on the inner edge to the surround colours on the boundary. With
  // a focus, a triangle in the plain centre colour fills the area inside it; without one, the
  // inner points collapse onto the centre and the outer patch becomes a triangle.
  for (size_t i = 0; i < n; ++i) {
    const GpPointF a = boundary[i], b = boundary[(i + 1) % n];
    const GpPointF ia = inner(a), ib = inner(b);
    AddPatch(mesh, {ia, a, b, ib}, {centreColour, surroundAt(i), surroundAt((i + 1) % n), centreColour});
    if (focus) AddPatch(mesh, {centre, ia, ib, centre}, {centreColour, centreColour, centreColour, centreColour});
  }
  cairo_set_source(cr, mesh);
  cairo_pattern_destroy(mesh);
}

Status GdipCreateSolidFill(ARGB colour, GpBrush** brush) {
  if (!GdiplusIsRunning()) return GdiplusNotInitialized;
  if (!brush) return InvalidParameter;
  return Make(new (std::nothrow) GpSolidFill(colour), brush);
}

Status GdipCreateLineBrush(const GpPointF* point1, const GpPointF* point2, ARGB colour1, ARGB colour2, WrapMode wrapMode,
                           GpBrush** brush) {
  if (!GdiplusIsRunning()) return GdiplusNotInitialized;
  if (!point1 || !point2 || !brush || !ValidWrap(wrapMode)) return InvalidParameter;
  // Two equal points give no direction to run the colours along.
  if (point1->X == point2->X && point1->Y == point2->Y) return OutOfMemory;
  auto* g = new (std::nothrow) GpLineGradient;
  if (g) {
    g->from = *point1;
    g->to = *point2;
    g->fromColour = colour1;
    g->toColour = colour2;
    g->wrap = wrapMode;
  }
  return Make(g, brush);
}

Status GdipCreateLineBrushI(const GpPoint* point1, const GpPoint* point2, ARGB colour1, ARGB colour2, WrapMode wrapMode,
                            GpBrush** brush) {
  // Only the point pointers are checked here; every other check happens in GdipCreateLineBrush.
  if (!point1 || !point2) return InvalidParameter;
  const GpPointF a{REAL(point1->X), REAL(point1->Y)}, b{REAL(point2->X), REAL(point2->Y)};
  return GdipCreateLineBrush(&a, &b, colour1, colour2, wrapMode, brush);
}

Status GdipCreateLineBrushFromRect(const GpRectF* rect, ARGB colour1, ARGB colour2, LinearGradientMode mode,
                                   WrapMode wrapMode, GpBrush** brush) {
  if (!rect || mode < LinearGradientModeHorizontal || mode > LinearGradientModeBackwardDiagonal) return InvalidParameter;
  const REAL l = rect->X, t = rect->Y, r = rect->X + rect->Width, b = rect->Y + rect->Height;
  // Horizontal runs from top-left to top-right, Vertical down the left side, ForwardDiagonal to
  // bottom-right, and BackwardDiagonal from top-right to bottom-left.
  GpPointF from{l, t}, to{r, t};
  if (mode == LinearGradientModeVertical) to = {l, b};
  if (mode == LinearGradientModeForwardDiagonal) to = {r, b};
  if (mode == LinearGradientModeBackwardDiagonal) from = {r, t}, to = {l, b};
  return GdipCreateLineBrush(&from, &to, colour1, colour2, wrapMode, brush);
}

Status GdipCreateTexture(GpImage* image, WrapMode wrapMode, GpBrush** brush) {
  if (!brush || !ValidWrap(wrapMode)) return InvalidParameter;
  GpBitmap* bitmap = nullptr;
  if (Status s = ResolveBitmap(image, bitmap); s != Ok) return s;
  const Frame& f = bitmap->current();
  const gdi::DrawingLibraries inCairo;
  cairo_surface_t* raw = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, f.width, f.height);
  // The shared_ptr owns the surface at once, so every early return below destroys it. The
  // deleter's scope nests inside the one already held.
  std::shared_ptr<cairo_surface_t> surface(raw, DestroySurface);
  if (cairo_surface_status(raw) != CAIRO_STATUS_SUCCESS) return OutOfMemory;
  // Cairo requires a flush before its pixels are written directly, and mark_dirty after.
  cairo_surface_flush(raw);
  uint8_t* data = cairo_image_surface_get_data(raw);
  const int stride = cairo_image_surface_get_stride(raw);
  // Each row is converted to 32bpp PARGB, which matches cairo's premultiplied ARGB32 layout.
  for (INT y = 0; y < f.height; ++y) ConvertRow(FrameSourceRow(f, y), {data + y * stride, PixelFormat32bppPARGB}, f.width);
  cairo_surface_mark_dirty(raw);
  auto* t = new (std::nothrow) GpTexture;
  if (t) {
    t->surface = std::move(surface);
    t->wrap = wrapMode;
  }
  return Make(t, brush);
}

Status GdipCreatePathGradientFromPath(const GpPath* path, GpBrush** brush) {
  if (!GdiplusIsRunning()) return GdiplusNotInitialized;
  if (!path || !brush) return InvalidParameter;
  try {
    auto g = std::make_unique<GpPathGradient>();
    g->boundary = Flatten(*path);
    // A path that flattens to fewer than two points is refused as OutOfMemory.
    if (g->boundary.size() < 2) return OutOfMemory;
    double sx = 0, sy = 0;
    for (const GpPointF& p : g->boundary) sx += p.X, sy += p.Y;
    // The centre is the mean of the flattened points: (0,0), (10,0), (10,10) and (0,10) give
    // (5,5).
    g->centre = {REAL(sx / g->boundary.size()), REAL(sy / g->boundary.size())};
    *brush = g.release();
    return Ok;
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
}

Status GdipSetPathGradientCenterColor(GpBrush* brush, ARGB colour) {
  return EditPathGradient(brush, [colour](GpPathGradient& g) {
    g.centreColour = colour;
    return Ok;
  });
}

Status GdipSetPathGradientCenterPoint(GpBrush* brush, const GpPointF* point) {
  return EditPathGradient(brush, [point](GpPathGradient& g) {
    if (!point) return InvalidParameter;
    g.centre = *point;
    return Ok;
  });
}

Status GdipSetPathGradientCenterPointI(GpBrush* brush, const GpPoint* point) {
  if (!point) return InvalidParameter;
  const GpPointF p{REAL(point->X), REAL(point->Y)};
  return GdipSetPathGradientCenterPoint(brush, &p);
}

Status GdipSetPathGradientSurroundColorsWithCount(GpBrush* brush, const ARGB* colours, INT* count) {
  return EditPathGradient(brush, [&](GpPathGradient& g) {
    // The count must be between 1 and the number of boundary points. Fewer colours than points are
    // stretched by surroundAt.
    if (!colours || !count || *count < 1 || static_cast<size_t>(*count) > g.boundary.size()) return InvalidParameter;
    g.surround.assign(colours, colours + *count);
    return Ok;
  });
}

Status GdipSetPathGradientFocusScales(GpBrush* brush, REAL xScale, REAL yScale) {
  return EditPathGradient(brush, [&](GpPathGradient& g) {
    // Only finite scales are accepted; 0 for both turns the inner focus patches off.
    if (!std::isfinite(xScale) || !std::isfinite(yScale)) return InvalidParameter;
    g.focusX = xScale;
    g.focusY = yScale;
    return Ok;
  });
}

Status GdipDeleteBrush(GpBrush* brush) { return DeleteOwned(brush); }

Status GdipCreatePen1(ARGB colour, REAL width, Unit unit, GpPen** pen) {
  if (!GdiplusIsRunning()) return GdiplusNotInitialized;
  if (!ValidPenArgs(width, unit, pen)) return InvalidParameter;
  // A failed nothrow allocation reaches NewPen as a null brush and comes back as OutOfMemory.
  return NewPen(std::unique_ptr<GpBrush>(new (std::nothrow) GpSolidFill(colour)), width, unit, pen);
}

Status GdipCreatePen2(const GpBrush* brush, REAL width, Unit unit, GpPen** pen) {
  if (!GdiplusIsRunning()) return GdiplusNotInitialized;
  if (!brush || !ValidPenArgs(width, unit, pen)) return InvalidParameter;
  try {
    // The pen owns a clone, so the caller keeps its own brush and may delete it independently.
    return NewPen(brush->Clone(), width, unit, pen);
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
}

Status GdipDeletePen(GpPen* pen) { return DeleteOwned(pen); }

Status GdipSetPenStartCap(GpPen* pen, LineCap cap) {
  return OnObject(pen, [cap](GpPen& p) {
    p.startCap = cap;
    return Ok;
  });
}

Status GdipSetPenEndCap(GpPen* pen, LineCap cap) {
  return OnObject(pen, [cap](GpPen& p) {
    p.endCap = cap;
    return Ok;
  });
}

Status GdipSetPenLineJoin(GpPen* pen, LineJoin join) {
  return OnObject(pen, [join](GpPen& p) {
    // Accepts joins from Miter through MiterClipped.
    if (join < LineJoinMiter || join > LineJoinMiterClipped) return InvalidParameter;
    p.join = join;
    return Ok;
  });
}

}  // namespace vx::gdiplus
