#include "matrix_finder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
// extent across), and the patch is no filled shape: a line across it this far in from the side is
// broken by light modules over this share at least.
constexpr double kLeastSolidRun = 0.75;
constexpr double kEdgeShare = 0.15;
constexpr double kInwardShare = 0.3;
constexpr double kMostInwardRun = 0.6;
// A symbol's rows parallel to a solid side are broken but for that side and, along a symbol of
// few modules, a row or two its modules line up on: this share of them at most.
constexpr double kMostSolidRowShare = 0.25;
// A finder's sides are at least this many pixels long: 8 modules of a pixel and a half, where a
// word of small print, whose serifs may line up, is shorter across.
constexpr int kLeastSide = 12;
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

// The patch's ink seen square to one direction: each point in a cell of a grid `step` pixels
// wide, rows across the direction (`across`) and cells along it.
class InkGrid {
 public:
  void Fill(const std::vector<Point>& points, double angle, int step) {
    const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    float lowAcross = 1e9f, highAcross = -1e9f, lowAlong = 1e9f, highAlong = -1e9f;
    for (const Point& p : points) {
      const float across = p.x * c + p.y * s, along = -p.x * s + p.y * c;
      lowAcross = std::min(lowAcross, across), highAcross = std::max(highAcross, across);
      lowAlong = std::min(lowAlong, along), highAlong = std::max(highAlong, along);
    }
    rows_ = static_cast<int>((highAcross - lowAcross) / step) + 1;
    cells_ = static_cast<int>((highAlong - lowAlong) / step) + 1;
    inked_.assign(static_cast<size_t>(rows_) * cells_, 0);
    for (const Point& p : points) {
      const int row = static_cast<int>((p.x * c + p.y * s - lowAcross) / step);
      const int cell = static_cast<int>((-p.x * s + p.y * c - lowAlong) / step);
      inked_[static_cast<size_t>(row) * cells_ + cell] = 1;
    }
  }
  int Rows() const { return rows_; }
  // The longest unbroken run of ink along row `row` or the row beside it (a side a little turned
  // from the direction straddles two), as a share of the ink's extent along the direction.
  double LongestRun(int row, int beside) const {
    const int other = std::clamp(row + beside, 0, rows_ - 1);
    int longest = 0, run = 0;
    for (int cell = 0; cell < cells_; ++cell) {
      const bool inked = At(row, cell) || At(other, cell);
      longest = std::max(longest, run = inked ? run + 1 : 0);
    }
    return static_cast<double>(longest) / cells_;
  }

 private:
  bool At(int row, int cell) const { return inked_[static_cast<size_t>(row) * cells_ + cell] != 0; }
  int rows_ = 0, cells_ = 0;
  std::vector<uint8_t> inked_;
};

// Whether a row within the edge band of one side (`side` 1 the low end, -1 the high end) is solid.
int SolidRowAt(const InkGrid& grid, int side, int edge) {
  const int outer = side > 0 ? 0 : grid.Rows() - 1;
  for (int k = 0; k <= edge; ++k)
    if (grid.LongestRun(outer + side * k, side) >= kLeastSolidRun) return outer + side * k;
  return -1;
}

// Whether more than a few of the rows are solid: a linear symbol's bars, each a solid line.
bool ManySolidRows(const InkGrid& grid) {
  int solid = 0;
  for (int row = 0; row < grid.Rows(); ++row) solid += grid.LongestRun(row, 0) >= kLeastSolidRun;
  return solid > kMostSolidRowShare * grid.Rows();
}

// Whether the ink shows a solid side square to direction `angle`, at either end of its extent,
// facing a side that is not solid (a symbol's timing pattern, where a linear symbol's bars are
// solid on both sides) with broken ink between them, and few solid rows besides.
bool SolidSideAcross(const std::vector<Point>& points, double angle, int step, InkGrid& grid) {
  grid.Fill(points, angle, step);
  const int rows = grid.Rows(), edge = static_cast<int>(kEdgeShare * rows);
  const int inward = static_cast<int>(kInwardShare * rows);
  for (const int side : {1, -1}) {
    const int solid = SolidRowAt(grid, side, edge);
    if (solid < 0 || SolidRowAt(grid, -side, edge) >= 0) continue;
    if (grid.LongestRun(solid + side * inward, side) <= kMostInwardRun) return !ManySolidRows(grid);
  }
  return false;
}

// Whether the patch reaches two edges of the picture that meet at a corner: the frame cuts what
// lies there (a photo's shaded corner) along two straight sides square to each other, which tell
// nothing of a finder.
bool ReachesACorner(const GreyPicture& grey, const PixelArea& patch) {
  const bool left = patch.left == 0, right = patch.left + patch.width == grey.width;
  const bool top = patch.top == 0, bottom = patch.top + patch.height == grey.height;
  return (left || right) && (top || bottom);
}

}  // namespace

bool ShowsAFinder(const GreyPicture& grey, const PixelArea& patch) {
  if (std::min(patch.width, patch.height) < kLeastSide || ReachesACorner(grey, patch)) return false;
  const int step = std::max(1, static_cast<int>(std::ceil(std::sqrt(patch.width * patch.height / kMostPoints))));
  const std::vector<Point> points = InkPoints(grey, patch, step);
  if (points.size() < 16) return false;
  InkGrid grid;
  bool solid[kDirections];
  for (int d = 0; d < kDirections; ++d)
    solid[d] = SolidSideAcross(points, std::numbers::pi * d / kDirections, step, grid);
  // Directions run over half a turn: square to direction d is d + kDirections / 2, folded back.
  for (int d = 0; d < kDirections; ++d) {
    if (!solid[d]) continue;
    for (int skew = -kMostSkewSteps; skew <= kMostSkewSteps; ++skew)
      if (solid[(d + kDirections / 2 + skew + kDirections) % kDirections]) return true;
  }
  return false;
}

bool ShowsBars(const GreyPicture& grey, const PixelArea& patch) {
  // The sums of the products of the levels' differences across and down (the structure tensor):
  // where every edge runs one way, one difference dwarfs the other or both go together, and the
  // tensor's coherence, (the difference of its eigenvalues) over their sum, nears 1. It is about
  // 0.9 on a linear symbol's bars, digits beside them included, and at most 0.3 on the symbols
  // of generated pages and photos, turned, blurred or seen at a slant, whose edges run both ways.
  constexpr double kLeastCoherence = 0.6;
  double xx = 0, yy = 0, xy = 0;
  for (int y = patch.top + 1; y < patch.top + patch.height - 1; ++y) {
    const uint8_t* above = grey.Row(y - 1);
    const uint8_t* row = grey.Row(y);
    const uint8_t* below = grey.Row(y + 1);
    int64_t rowXx = 0, rowYy = 0, rowXy = 0;
    for (int x = patch.left + 1; x < patch.left + patch.width - 1; ++x) {
      const int across = row[x + 1] - row[x - 1], down = below[x] - above[x];
      rowXx += across * across, rowYy += down * down, rowXy += across * down;
    }
    xx += static_cast<double>(rowXx), yy += static_cast<double>(rowYy), xy += static_cast<double>(rowXy);
  }
  const double sum = xx + yy;
  return sum > 0 && std::sqrt((xx - yy) * (xx - yy) + 4 * xy * xy) >= kLeastCoherence * sum;
}

}  // namespace vxbarcode
