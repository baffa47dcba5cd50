#include "matrix_finder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vxbarcode {
namespace {

// The patch's ink is looked at on a grid of at most about this many points.
constexpr double kMostPoints = 2500;
// Directions a few degrees apart: a side turned half a step from one still lies within a sample
// step over the length of a symbol of up to about 40 modules.
constexpr int kDirections = 60;
// A side is solid where the ink along it runs unbroken over this share of the patch's extent
// along it (blur, JPEG damage and a slant from perspective take some; a linear symbol's bar ends
// and a word's strokes are broken by spaces), lies at the patch's edge (within this share of its
// extent across), and the patch is no filled shape: a line across it a third of the way in is
// broken by light modules over this share at least.
constexpr double kLeastSolidRun = 0.75;
constexpr double kEdgeShare = 0.15;
constexpr double kInwardShare = 0.3;
constexpr double kMostInwardRun = 0.6;
// The finder's two sides are square to each other within this many directions (perspective).
constexpr int kMostSkewSteps = 3;

struct Point {
  float x, y;
};

// The dark points of the patch, sampled `step` pixels apart, about its middle.
std::vector<Point> InkPoints(const GreyPicture& grey, const PixelArea& patch, int step) {
  int darkest = 255, lightest = 0;
  for (int y = patch.top; y < patch.top + patch.height; y += step) {
    const uint8_t* row = grey.Row(y);
    for (int x = patch.left; x < patch.left + patch.width; x += step)
      darkest = std::min<int>(darkest, row[x]), lightest = std::max<int>(lightest, row[x]);
  }
  const int threshold = (darkest + lightest) / 2;
  const float middleX = patch.left + patch.width / 2.0f, middleY = patch.top + patch.height / 2.0f;
  std::vector<Point> points;
  for (int y = patch.top; y < patch.top + patch.height; y += step) {
    const uint8_t* row = grey.Row(y);
    for (int x = patch.left; x < patch.left + patch.width; x += step)
      if (row[x] < threshold) points.push_back({x - middleX, y - middleY});
  }
  return points;
}

// The longest unbroken run of ink, as a share of the ink's extent along the direction, on the
// line of points lying within half a step of `across` in the direction square to `c`, `s`.
double LongestRunAt(const std::vector<Point>& points, float c, float s, float across, int step, float lowAlong,
                    float highAlong, std::vector<uint8_t>& cells) {
  const int count = static_cast<int>((highAlong - lowAlong) / step) + 1;
  cells.assign(static_cast<size_t>(count), 0);
  for (const Point& p : points)
    if (std::abs(p.x * c + p.y * s - across) <= step * 0.75f)
      cells[static_cast<size_t>(std::clamp(static_cast<int>((-p.x * s + p.y * c - lowAlong) / step), 0, count - 1))] =
          1;
  int longest = 0, run = 0;
  for (const uint8_t cell : cells) longest = std::max(longest, run = cell ? run + 1 : 0);
  return static_cast<double>(longest) / count;
}

// Whether the ink shows a solid side square to direction `angle`, at either end of its extent.
bool SolidSideAcross(const std::vector<Point>& points, double angle, int step, std::vector<uint8_t>& cells) {
  const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
  float lowAcross = 1e9f, highAcross = -1e9f, lowAlong = 1e9f, highAlong = -1e9f;
  for (const Point& p : points) {
    const float across = p.x * c + p.y * s, along = -p.x * s + p.y * c;
    lowAcross = std::min(lowAcross, across), highAcross = std::max(highAcross, across);
    lowAlong = std::min(lowAlong, along), highAlong = std::max(highAlong, along);
  }
  const float extent = highAcross - lowAcross, edge = static_cast<float>(kEdgeShare) * extent;
  for (const float side : {1.0f, -1.0f}) {
    const float outer = side > 0 ? lowAcross : highAcross;
    const float inward = outer + side * static_cast<float>(kInwardShare) * extent;
    for (float at = outer; std::abs(at - outer) <= edge; at += side * step) {
      if (LongestRunAt(points, c, s, at, step, lowAlong, highAlong, cells) < kLeastSolidRun) continue;
      if (LongestRunAt(points, c, s, inward, step, lowAlong, highAlong, cells) <= kMostInwardRun) return true;
      break;
    }
  }
  return false;
}

}  // namespace

bool ShowsAFinder(const GreyPicture& grey, const PixelArea& patch) {
  const int step = std::max(1, static_cast<int>(std::ceil(std::sqrt(patch.width * patch.height / kMostPoints))));
  const std::vector<Point> points = InkPoints(grey, patch, step);
  if (points.size() < 16) return false;
  std::vector<uint8_t> cells;
  bool solid[kDirections];
  for (int d = 0; d < kDirections; ++d)
    solid[d] = SolidSideAcross(points, std::numbers::pi * d / kDirections, step, cells);
  // Directions run over half a turn: square to direction d is d + kDirections / 2, folded back.
  for (int d = 0; d < kDirections; ++d) {
    if (!solid[d]) continue;
    for (int skew = -kMostSkewSteps; skew <= kMostSkewSteps; ++skew)
      if (solid[(d + kDirections / 2 + skew + kDirections) % kDirections]) return true;
  }
  return false;
}

}  // namespace vxbarcode
