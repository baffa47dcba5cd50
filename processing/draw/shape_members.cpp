// The shape members: lines, curves, polygons, ellipses, rectangles, arcs and pies drawn straight
// onto the current image, and the members whose geometry is the library's own (circles by their
// centre, grids, rounded and rotated rectangles, gradient and textured lines, the spotlight).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "engine/enumeration_values.h"
#include "engine/image_access.h"
#include "engine/image_store.h"
#include "engine/load/loader.h"
#include "processing/draw/draw_frame.h"
#include "processing/draw/gdiplus_wrappers.h"
#include "vexiro/imaging.h"

namespace vexiro {

namespace draw = vx::draw;
namespace engine = vx::engine;
using namespace vx::gdiplus;
// The platform's names where the public enumerations reuse them (UnitPixel, FillMode ...).
namespace gp = vx::gdiplus;

namespace {

// Converts the signed argument to the platform's ARGB type; the conversion keeps all 32 bits, so a
// colour whose alpha sets the top bit arrives as a negative int and still comes out intact.
ARGB Colour(int32_t argb) { return static_cast<ARGB>(argb); }

// A box from wide arithmetic; false when a number of it leaves the 32-bit range, where no image
// reaches and the integer calls cannot take it.
bool FitBox(int64_t x, int64_t y, int64_t width, int64_t height, GpRect& box) {
  // Every value is checked before any is narrowed, so the casts below never wrap; on false the box
  // is left as it was.
  const auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
  if (!fits(x) || !fits(y) || !fits(width) || !fits(height)) return false;
  box = {int32_t(x), int32_t(y), int32_t(width), int32_t(height)};
  return true;
}

// The square of a circle given by its centre: Int(d / 2) to the left and above it.
bool CircleBox(int32_t centreX, int32_t centreY, int32_t diameter, GpRect& box) {
  // Halving goes through a double so floor rounds down for odd negative diameters too, and the
  // corner is summed in 64 bits. Example: centre (10, 10) with diameter 7 gives half 3 and the box
  // (7, 7, 7, 7).
  const auto half = static_cast<int64_t>(std::floor(diameter / 2.0));
  return FitBox(centreX - half, centreY - half, diameter, diameter, box);
}

// The box of the spotlight's ellipse, centred on (x, y).
bool SpotBox(int32_t x, int32_t y, int32_t radiusX, int32_t radiusY, GpRect& box) {
  // Each radius is widened before doubling, so a radius near the 32-bit limit overflows nothing
  // and FitBox can refuse it. Example: centre (100, 50) with radii 30 and 20 gives the box (70,
  // 30, 60, 40).
  return FitBox(int64_t{x} - radiusX, int64_t{y} - radiusY, 2 * int64_t{radiusX}, 2 * int64_t{radiusY}, box);
}

// A world coordinate rounded to an integer (halves to even); a value FitBox refuses when it is not
// finite or lies past the 64-bit range, which a conversion could not take.
int64_t RoundedOrOut(double value) {
  // The bound sits just below the largest 64-bit value, so the cast from double is always defined;
  // anything outside it becomes the largest 64-bit value, which FitBox rejects.
  constexpr double kOut = 9.0e18;
  return std::isfinite(value) && std::fabs(value) < kOut ? static_cast<int64_t>(std::nearbyint(value))
                                                         : std::numeric_limits<int64_t>::max();
}

// What a member answers for a box no image can hold: no image comes first, as in every frame.
VexiroStatus OutOfRangeBox(int32_t image) { return image == 0 ? GenericError : InvalidParameter; }

// Grid lines at `from`, `from` + step .. up to `to`.
struct GridLines {
  // The defaults make an empty run: with to below from, a loop over from <= to draws nothing.
  int64_t from = 0, to = -1, step = 1;
};

// The grid lines of one direction that can touch the image: those at `first`, `first` + step ..
// up to `last` that lie within the pen's reach of 0 .. extent. A pen wider than twice the image's
// sides together reaches all of it from any line inside, so its reach is counted as no wider
// than that: an absurd pen or area then costs lines in proportion to the image, not to the
// numbers (only such pens, in a translucent colour, overlap less often than asked).
GridLines ClipGridLines(int64_t first, int64_t last, int64_t step, int64_t extent, int64_t reach) {
  // The end is cut at extent plus reach; a start below minus reach is moved up by whole steps,
  // using a rounded-up division, so the kept lines stay on the positions the unclipped grid would
  // use. Example: first -100, step 30, reach 5: (95 + 29) / 30 = 4 steps, so drawing starts at 20.
  GridLines lines{first, std::min(last, extent + reach), step};
  if (first < -reach) lines.from = first + (-reach - first + step - 1) / step * step;
  return lines;
}

// The part of a line's run from `a` to `b` (either way round) within the reach of 0 .. extent;
// false when none of it is.
bool ClipRun(int64_t a, int64_t b, int64_t extent, int64_t reach, int32_t& from, int32_t& to) {
  // A run wholly beyond the reach on either side is refused; otherwise each end is clamped on its
  // own, so the direction from a to b is kept. Example: a -1000, b 50, extent 100, reach 4 gives
  // -4 to 50.
  if (std::max(a, b) < -reach || std::min(a, b) > extent + reach) return false;
  from = int32_t(std::clamp(a, -reach, extent + reach));
  to = int32_t(std::clamp(b, -reach, extent + reach));
  return true;
}

// The outline of a rectangle with corners rounded by radius r (0 .. 90).
void RoundedRectanglePath(GpPath& path, int32_t x, int32_t y, int32_t width, int32_t height, float radius) {
  // The radius is clamped to 0 .. 90 and d is the side of each corner arc's box. Edges and
  // 90-degree arcs are added in order around the rectangle, starting along the top edge and
  // turning through the top-right corner, so consecutive segments join into one figure.
  const float r = std::clamp(radius, 0.0f, 90.0f), d = 2 * r;
  // The right and bottom edges are summed in float, so x + width cannot overflow an int.
  const float left = float(x), top = float(y), right = float(x) + width, bottom = float(y) + height;
  const auto line = [&](float x1, float y1, float x2, float y2) { GdipAddPathLine(&path, x1, y1, x2, y2); };
  const auto arc = [&](float ax, float ay, float start) { GdipAddPathArc(&path, ax, ay, d, d, start, 90); };
  line(left + r, top, right - d, top);
  arc(right - d, top, 270);
  line(right, top + r, right, bottom - d);
  arc(right - d, bottom - d, 0);
  line(right - d, bottom, left + r, bottom);
  arc(left, bottom - d, 90);
  line(left, bottom - d, left, top + r);
  arc(left, top, 180);
}

// Rotates the world by `angle` about the device point (x, y) and gives that point in world space.
GpPointF RotateAbout(GpGraphics* g, float angle, int32_t x, int32_t y) {
  // Append puts the rotation after any world transform already set. Mapping the device point back
  // to world space gives where to draw so that a shape's corner lands on (x, y) of the image; the
  // rotation stays on g for everything drawn with it afterwards.
  engine::RotateWorldTransform(g, angle, MatrixOrderAppend);
  GpPointF p{float(x), float(y)};
  GdipTransformPoints(g, CoordinateSpaceWorld, CoordinateSpaceDevice, &p, 1);
  return p;
}

// A pen made from a brush: the gradient and textured lines.
VexiroStatus StrokeWithBrush(draw::GraphicsPtr& g, GpBrush* brush, int32_t width,
                             const std::function<Status(GpGraphics*, GpPen*)>& draw) {
  // Creates a pen of the given width in pixel units from the brush; if that fails its status is
  // returned and nothing is drawn, otherwise the drawing call's platform status is converted and
  // returned.
  draw::PenPtr pen;
  if (VexiroStatus s = draw::MakeInto(pen, [&](GpPen** p) { return GdipCreatePen2(brush, float(width), gp::UnitPixel, p); });
      s != OK)
    return s;
  return engine::ToStatus(draw(g.get(), pen.get()));
}

VexiroStatus GradientLine(int32_t image, const GpPoint& from, const GpPoint& to, int32_t width, int32_t startColor,
                          int32_t endColor, bool antiAlias, const std::function<Status(GpGraphics*, GpPen*)>& draw) {
  // Graphics are opened before the brush is made, so a missing image answers with the graphics
  // status first. The line brush spans from..to with tile wrapping, so its colour run repeats
  // along the gradient axis beyond those points.
  draw::GraphicsPtr g;
  if (VexiroStatus s = draw::OpenGraphics(image, g); s != OK) return s;
  draw::SetAntiAlias(g.get(), antiAlias);
  draw::BrushPtr brush;
  if (VexiroStatus s = draw::MakeInto(brush, [&](GpBrush** b) {
        return GdipCreateLineBrushI(&from, &to, Colour(startColor), Colour(endColor), WrapModeTile, b);
      });
      s != OK)
    return s;
  return StrokeWithBrush(g, brush.get(), width, draw);
}

}  // namespace

#define VX_KEEP(expr) (nStat = (expr))

// Each plain shape member follows one pattern: the thread check, then StrokeOnImage or FillOnImage
// with the colour and pen width, and the call's status kept in nStat. Angles are in degrees, as
// the platform's arc calls take them.
VexiroStatus cImaging::DrawArc(int32_t nDstLeft, int32_t nDstTop, int32_t nWidth, int32_t nHeight, float nStartAngle,
                               float nSweepAngle, int32_t nPenWidth, EnumArg<Colors> nColorARGB, bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return nStat = draw::StrokeOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), float(nPenWidth), [&](auto g, auto p) {
           return GdipDrawArcI(g, p, nDstLeft, nDstTop, nWidth, nHeight, nStartAngle, nSweepAngle);
         });
}

// The four points are the start, two control points and the end, in that order.
VexiroStatus cImaging::DrawBezier(int32_t nLeft1, int32_t nTop1, int32_t nLeft2, int32_t nTop2, int32_t nLeft3,
                                  int32_t nTop3, int32_t nLeft4, int32_t nTop4, int32_t nPenWidth,
                                  EnumArg<Colors> nColorARGB,
                                  bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return nStat = draw::StrokeOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), float(nPenWidth), [&](auto g, auto p) {
           return GdipDrawBezierI(g, p, nLeft1, nTop1, nLeft2, nTop2, nLeft3, nTop3, nLeft4, nTop4);
         });
}

// The box is worked out before the image is touched; when it leaves the 32-bit range,
// OutOfRangeBox still answers GenericError for a missing image, so that status keeps its
// precedence.
VexiroStatus cImaging::DrawCircle(int32_t nDstLeft, int32_t nDstTop, int32_t nDiameter, EnumArg<Colors> nColorARGB,
                                  int32_t nPenWidth, bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  GpRect box;
  if (!CircleBox(nDstLeft, nDstTop, nDiameter, box)) return nStat = OutOfRangeBox(nNativeImage);
  return nStat = draw::StrokeOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), float(nPenWidth), [&](auto g, auto p) {
           return GdipDrawEllipseI(g, p, box.X, box.Y, box.Width, box.Height);
         });
}

// The fill mode is validated before the points are read. The point list is built outside the
// callback, so it lives for the whole draw; the tension is passed through unchanged.
VexiroStatus cImaging::DrawFillClosedCurves(BasicArray<int32_t>& ArPoints, EnumArg<Colors> nColorARGB, float nTension,
                                            EnumArg<FillMode> nFillMode, bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesValueOutside(nFillMode)) return InvalidParameter;
  const draw::PointList list = draw::PointsOf(ArPoints);
  return nStat = draw::FillOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), [&](auto g, auto b) {
           return GdipFillClosedCurve2I(g, b, list.points.data(), list.count, nTension, gp::FillMode(nFillMode));
         });
}

// Strokes the closed curve through the listed points with the platform's default tension.
VexiroStatus cImaging::DrawClosedCurves(BasicArray<int32_t>& ArPoints, int32_t nPenWidth, EnumArg<Colors> nColorARGB,
                                        bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  const draw::PointList list = draw::PointsOf(ArPoints);
  return nStat = draw::StrokeOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), float(nPenWidth), [&](auto g, auto p) {
           return GdipDrawClosedCurveI(g, p, list.points.data(), list.count);
         });
}

// Open counterpart of DrawClosedCurves: the curve is not joined back to its first point.
VexiroStatus cImaging::DrawCurves(BasicArray<int32_t>& ArPoints, int32_t nPenWidth, EnumArg<Colors> nColorARGB,
                                  bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  const draw::PointList list = draw::PointsOf(ArPoints);
  return nStat = draw::StrokeOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), float(nPenWidth), [&](auto g, auto p) {
           return GdipDrawCurveI(g, p, list.points.data(), list.count);
         });
}

// Strokes the polygon's outline; the platform closes it from the last point back to the first.
VexiroStatus cImaging::DrawPolygon(BasicArray<int32_t>& ArPoints, int32_t nPenWidth, EnumArg<Colors> nColorARGB,
                                   bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  const draw::PointList list = draw::PointsOf(ArPoints);
  return nStat = draw::StrokeOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), float(nPenWidth), [&](auto g, auto p) {
           return GdipDrawPolygonI(g, p, list.points.data(), list.count);
         });
}

// A bad fill mode returns before nStat is touched; after the check the public fill mode is cast
// straight to the platform's FillMode.
VexiroStatus cImaging::DrawFillPolygon(BasicArray<int32_t>& ArPoints, EnumArg<Colors> nColorARGB,
                                       EnumArg<FillMode> nFillMode,
                                       bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesValueOutside(nFillMode)) return InvalidParameter;
  const draw::PointList list = draw::PointsOf(ArPoints);
  return nStat = draw::FillOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), [&](auto g, auto b) {
           return GdipFillPolygonI(g, b, list.points.data(), list.count, gp::FillMode(nFillMode));
         });
}

// Draws the ellipse inscribed in the given box, without the range check the circle members make.
VexiroStatus cImaging::DrawEllipse(int32_t nDstLeft, int32_t nDstTop, int32_t nWidth, int32_t nHeight,
                                   EnumArg<Colors> nColorARGB, int32_t nPenWidth, bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return nStat = draw::StrokeOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), float(nPenWidth), [&](auto g, auto p) {
           return GdipDrawEllipseI(g, p, nDstLeft, nDstTop, nWidth, nHeight);
         });
}

VexiroStatus cImaging::DrawFillCircle(int32_t nDstLeft, int32_t nDstTop, int32_t nDiameter, EnumArg<Colors> nColorARGB,
                                      bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  GpRect box;
  if (!CircleBox(nDstLeft, nDstTop, nDiameter, box)) return nStat = OutOfRangeBox(nNativeImage);
  return nStat = draw::FillOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), [&](auto g, auto b) {
           return GdipFillEllipseI(g, b, box.X, box.Y, box.Width, box.Height);
         });
}

VexiroStatus cImaging::DrawFillEllipse(int32_t nDstLeft, int32_t nDstTop, int32_t nWidth, int32_t nHeight,
                                       EnumArg<Colors> nColorARGB, bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return nStat = draw::FillOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), [&](auto g, auto b) {
           return GdipFillEllipseI(g, b, nDstLeft, nDstTop, nWidth, nHeight);
         });
}

// The rectangle is given to the float call as a single entry; ints beyond 2^24 in magnitude may be
// rounded when converted to float.
VexiroStatus cImaging::DrawFillRectangle(int32_t nDstLeft, int32_t nDstTop, int32_t nWidth, int32_t nHeight,
                                         EnumArg<Colors> nColorARGB, bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  const GpRectF r{float(nDstLeft), float(nDstTop), float(nWidth), float(nHeight)};
  return nStat = draw::FillOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB),
                                   [&](auto g, auto b) { return GdipFillRectangles(g, b, &r, 1); });
}

// The gradient axis runs from the first point to the last; with a single point its end falls at
// (0, 0).
VexiroStatus cImaging::DrawGradientCurves(BasicArray<int32_t>& ArPoints, int32_t nPenWidth, EnumArg<Colors> nStartColor,
                                          int32_t& nEndColor, bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  const draw::PointList list = draw::PointsOf(ArPoints);
  const GpPoint first = list.points.front();
  const GpPoint last = list.count > 1 ? list.points.back() : GpPoint{0, 0};
  return nStat = GradientLine(nNativeImage, first, last, nPenWidth, nStartColor, nEndColor, bAntiAlias,
                              [&](GpGraphics* g, GpPen* p) { return GdipDrawCurveI(g, p, list.points.data(), list.count); });
}

// The brush and the line share their endpoints, so the start colour sits at the source end and the
// end colour at the destination.
VexiroStatus cImaging::DrawGradientLine(int32_t nSrcLeft, int32_t nSrcTop, int32_t nDstLeft, int32_t nDstTop,
                                        int32_t nPenWidth, EnumArg<Colors> nStartColor, EnumArg<Colors> nEndColor,
                                        bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return nStat = GradientLine(nNativeImage, {nSrcLeft, nSrcTop}, {nDstLeft, nDstTop}, nPenWidth, nStartColor, nEndColor,
                              bAntiAlias, [&](GpGraphics* g, GpPen* p) {
                                return GdipDrawLineI(g, p, nSrcLeft, nSrcTop, nDstLeft, nDstTop);
                              });
}

// The first line that fails decides the status; without a failure it is the pen's. Only the
// lines that can reach the image are drawn, and only as far as they can reach it: the same
// pixels, in time that follows the image rather than the numbers asked for.
VexiroStatus cImaging::DrawGrid(int32_t nDstLeft, int32_t nDstTop, int32_t nWidth, int32_t nHeight,
                                int32_t nHorizontalStep, int32_t nVerticalStep, int32_t nPenWidth,
                                EnumArg<Colors> nColorARGB) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // A step of zero or less becomes 2; the far edges are summed in 64 bits so left plus width
  // cannot overflow.
  const int64_t stepX = nHorizontalStep > 0 ? nHorizontalStep : 2, stepY = nVerticalStep > 0 ? nVerticalStep : 2;
  const int64_t right = int64_t(nDstLeft) + nWidth, bottom = int64_t(nDstTop) + nHeight;
  draw::GraphicsPtr g;
  // Setup chains on s the same way the lines do: opening, pen creation and both size queries each
  // run only after the previous step succeeded.
  VexiroStatus s = draw::OpenGraphics(nNativeImage, g);
  draw::PenPtr pen;
  if (s == OK)
    s = draw::MakeInto(pen, [&](GpPen** p) { return GdipCreatePen1(Colour(nColorARGB), float(nPenWidth), gp::UnitPixel, p); });
  int32_t imageWidth = 0, imageHeight = 0;
  if (s == OK) s = engine::GetImageWidth(nNativeImage, imageWidth);
  if (s == OK) s = engine::GetImageHeight(nNativeImage, imageHeight);
  // Half the pen, a pixel of rounding and a pixel of smoothing on either side.
  const int64_t reach = std::min<int64_t>(std::max(nPenWidth, 1), 2 * (int64_t{imageWidth} + imageHeight)) / 2 + 2;
  // from and to are shared: the column run is set and used before the row run overwrites them, so
  // the two passes must keep this order.
  int32_t from = 0, to = 0;
  // Example of the reach: pen 5 on a 100 by 80 image gives min(5, 360) / 2 + 2 = 4; a pen of 0
  // counts as 1 and gives 2. Columns then run from nDstLeft across to right, cut to the image's
  // width.
  const GridLines columns = ClipGridLines(nDstLeft, right, stepX, imageWidth, reach);
  // Vertical lines are drawn only when the top..bottom run reaches the image; each uses the
  // clipped run for its ends.
  if (ClipRun(nDstTop, bottom, imageHeight, reach, from, to))
    for (int64_t x = columns.from; s == OK && x <= columns.to; x += columns.step)
      s = engine::ToStatus(GdipDrawLineI(g.get(), pen.get(), int32_t(x), from, int32_t(x), to));
  const GridLines rows = ClipGridLines(nDstTop, bottom, stepY, imageHeight, reach);
  // Horizontal lines take their ends from the left..right run; if graphics or pen failed, s is
  // already not OK and neither loop draws.
  if (ClipRun(nDstLeft, right, imageWidth, reach, from, to))
    for (int64_t y = rows.from; s == OK && y <= rows.to; y += rows.step)
      s = engine::ToStatus(GdipDrawLineI(g.get(), pen.get(), from, int32_t(y), to, int32_t(y)));
  return nStat = s;
}

VexiroStatus cImaging::DrawLine(int32_t nSrcLeft, int32_t nSrcTop, int32_t nDstLeft, int32_t nDstTop,
                                int32_t nPenWidth, EnumArg<Colors> nColorARGB, bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return nStat = draw::StrokeOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), float(nPenWidth), [&](auto g, auto p) {
           return GdipDrawLineI(g, p, nSrcLeft, nSrcTop, nDstLeft, nDstTop);
         });
}

// The arrow cap is set on the pen for this one line, so the arrowhead sits at the destination
// point.
VexiroStatus cImaging::DrawLineArrow(int32_t nSrcLeft, int32_t nSrcTop, int32_t nDstLeft, int32_t nDstTop,
                                     int32_t nPenWidth, EnumArg<Colors> nColorARGB, bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return nStat = draw::StrokeOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), float(nPenWidth), [&](auto g, auto p) {
           GdipSetPenEndCap(p, LineCapArrowAnchor);
           return GdipDrawLineI(g, p, nSrcLeft, nSrcTop, nDstLeft, nDstTop);
         });
}

VexiroStatus cImaging::DrawRoundedRectangle(int32_t nDstLeft, int32_t nDstTop, int32_t nWidth, int32_t nHeight,
                                            float nRadius, int32_t nPenWidth, EnumArg<Colors> nColorARGB,
                                            bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The path is built before the image is opened, using winding fill, and StrokeOnImage then
  // outlines it.
  GpPath path;
  path.fillMode = gp::FillModeWinding;
  RoundedRectanglePath(path, nDstLeft, nDstTop, nWidth, nHeight, nRadius);
  return nStat = draw::StrokeOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), float(nPenWidth),
                                     [&](auto g, auto p) { return GdipDrawPath(g, p, &path); });
}

VexiroStatus cImaging::DrawFillRoundedRectangle(int32_t nDstLeft, int32_t nDstTop, int32_t nWidth, int32_t nHeight,
                                                float nRadius, EnumArg<Colors> nColorARGB, bool bAntiAlias) {
  // Same outline as DrawRoundedRectangle, filled in the given colour instead of stroked.
  if (!OnItsThread()) return ForeignThreadAnswer();
  GpPath path;
  path.fillMode = gp::FillModeWinding;
  RoundedRectanglePath(path, nDstLeft, nDstTop, nWidth, nHeight, nRadius);
  return nStat = draw::FillOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB),
                                   [&](auto g, auto b) { return GdipFillPath(g, b, &path); });
}

VexiroStatus cImaging::DrawRectangle(int32_t nDstLeft, int32_t nDstTop, int32_t nWidth, int32_t nHeight,
                                     int32_t nPenWidth, EnumArg<Colors> nColorARGB, bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return nStat = draw::StrokeOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), float(nPenWidth), [&](auto g, auto p) {
           return GdipDrawRectangleI(g, p, nDstLeft, nDstTop, nWidth, nHeight);
         });
}

// Pies use the float call, so the integer box is converted to float before drawing.
VexiroStatus cImaging::DrawPie(int32_t nDstLeft, int32_t nDstTop, int32_t nWidth, int32_t nHeight, float nStartAngle,
                               float nSweepAngle, int32_t nPenWidth, EnumArg<Colors> nColorARGB, bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return nStat = draw::StrokeOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), float(nPenWidth), [&](auto g, auto p) {
           return GdipDrawPie(g, p, float(nDstLeft), float(nDstTop), float(nWidth), float(nHeight), nStartAngle,
                              nSweepAngle);
         });
}

VexiroStatus cImaging::DrawFillPie(int32_t nDstLeft, int32_t nDstTop, int32_t nWidth, int32_t nHeight,
                                   float nStartAngle, float nSweepAngle, EnumArg<Colors> nColorARGB, bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return nStat = draw::FillOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), [&](auto g, auto b) {
           return GdipFillPie(g, b, float(nDstLeft), float(nDstTop), float(nWidth), float(nHeight), nStartAngle,
                              nSweepAngle);
         });
}

VexiroStatus cImaging::DrawRotatedFillRectangle(float nAngle, int32_t nDstLeft, int32_t nDstTop, int32_t nWidth,
                                                int32_t nHeight, EnumArg<Colors> nColorARGB, bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return nStat = draw::FillOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), [&](auto g, auto b) {
           // The rotation is applied to the graphics this fill uses; drawing at the world point
           // puts the rectangle's corner at (left, top), and float coordinates need no rounding.
           const GpPointF at = RotateAbout(g, nAngle, nDstLeft, nDstTop);
           const GpRectF r{at.X, at.Y, float(nWidth), float(nHeight)};
           return GdipFillRectangles(g, b, &r, 1);
         });
}

VexiroStatus cImaging::DrawRotatedRectangle(float nAngle, int32_t nDstLeft, int32_t nDstTop, int32_t nWidth,
                                            int32_t nHeight, int32_t nPenWidth, EnumArg<Colors> nColorARGB,
                                            bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return nStat = draw::StrokeOnImage(nNativeImage, bAntiAlias, Colour(nColorARGB), float(nPenWidth), [&](auto g, auto p) {
           const GpPointF at = RotateAbout(g, nAngle, nDstLeft, nDstTop);
           GpRect box;
           // The integer call needs whole numbers, so the world point is rounded, halves to even
           // (2.5 gives 2, 3.5 gives 4), and a point outside the 32-bit range ends the draw with
           // the platform's InvalidParameter.
           if (!FitBox(RoundedOrOut(at.X), RoundedOrOut(at.Y), nWidth, nHeight, box))
             return vx::gdiplus::InvalidParameter;
           return GdipDrawRectangleI(g, p, box.X, box.Y, box.Width, box.Height);
         });
}

VexiroStatus cImaging::DrawSpotLight(int32_t nDstLeft, int32_t nDstTop, int32_t nRadiusX, int32_t nRadiusY,
                                     int32_t nHotX, int32_t nHotY, float nFocusScale, EnumArg<Colors> nStartColor,
                                     EnumArg<Colors> nEndColor) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  draw::GraphicsPtr g;
  // Opening the graphics comes before the box check, so a missing image answers with its own
  // status rather than InvalidParameter.
  if (VexiroStatus s = draw::OpenGraphics(nNativeImage, g); s != OK) return nStat = s;
  GpRect box;
  if (!SpotBox(nDstLeft, nDstTop, nRadiusX, nRadiusY, box)) return nStat = InvalidParameter;
  // Smoothing is always on here; the member takes no antialias argument.
  draw::SetAntiAlias(g.get(), true);
  GpPath path;
  path.fillMode = gp::FillModeWinding;
  GdipAddPathEllipseI(&path, box.X, box.Y, box.Width, box.Height);
  draw::BrushPtr brush;
  // The path gradient takes its shape from the ellipse path, so the colour runs from the hot point
  // out to the ellipse's edge.
  VexiroStatus s = draw::MakeInto(brush, [&](GpBrush** b) { return GdipCreatePathGradientFromPath(&path, b); });
  if (s != OK) return nStat = s;
  const GpPoint hot{nHotX, nHotY};
  const ARGB surround = Colour(nEndColor);
  // count goes in by address as the platform call expects; one surround colour covers the whole
  // boundary.
  INT count = 1;
  GdipSetPathGradientCenterColor(brush.get(), Colour(nStartColor));
  GdipSetPathGradientCenterPointI(brush.get(), &hot);
  // The same focus scale is used on both axes.
  GdipSetPathGradientFocusScales(brush.get(), nFocusScale, nFocusScale);
  GdipSetPathGradientSurroundColorsWithCount(brush.get(), &surround, &count);
  return nStat = engine::ToStatus(GdipFillPath(g.get(), brush.get(), &path));
}

VexiroStatus cImaging::DrawTexturedLine(int32_t nSrcLeft, int32_t nSrcTop, int32_t nDstLeft, int32_t nDstTop,
                                        int32_t nPenWidth, const std::string& sTextureFilePath, bool bAntiAlias) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The texture path is checked before any graphics are opened, so a refused path returns without
  // touching nStat.
  if (RefusesCutPath(sTextureFilePath)) return InvalidParameter;
  draw::GraphicsPtr g;
  // The graphics request answers for a missing current image with its own status.
  GpGraphics* raw = nullptr;
  VexiroStatus s = engine::GetImageGraphics(nNativeImage, raw);
  // g takes the handle before the status is checked, so it holds whatever the request produced in
  // either case.
  g.reset(raw);
  if (s != OK) return nStat = s;
  draw::SetAntiAlias(g.get(), bAntiAlias);
  engine::ScopedImage texture;
  // The texture is loaded after the graphics, honouring the member's flag that turns plug-in
  // codecs off; texture stays alive to the end of the member, past the stroke.
  s = engine::LoadImageFromFile(*texture.put(), sTextureFilePath, {.DisablePlugin = bDisableVximgplugCodecs});
  if (s != OK) return nStat = s;
  draw::BrushPtr brush;
  // Tile wrapping repeats the texture along the stroke.
  s = draw::MakeInto(brush, [&](GpBrush** b) { return draw::CreateTexture(texture.get(), WrapModeTile, *b); });
  if (s != OK) return nStat = s;
  return nStat = StrokeWithBrush(g, brush.get(), nPenWidth, [&](GpGraphics* gr, GpPen* p) {
           return GdipDrawLineI(gr, p, nSrcLeft, nSrcTop, nDstLeft, nDstTop);
         });
}

}  // namespace vexiro
