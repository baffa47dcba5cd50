#include "matrix_candidates.h"

#include <algorithm>
#include <cstdint>

namespace vxbarcode {
namespace {

// Levels are judged against the darkest and lightest of the blocks about a pixel: uneven light
// and faint print keep their own middle.
constexpr int kBlock = 16;
// Ink this many pixels apart joins: the modules of a compressed symbol break apart where they
// touch at a corner, and those of a blurred one where they are one light module apart, while
// the marks a quiet zone keeps off stay apart at the shorter reach.
constexpr int kJoins[] = {1, 3};
// A patch is at most this many pixels across (a symbol filling a photo), and no more elongated
// than the longest rectangular symbol (8 x 32 modules) a little turned.
constexpr int kMostAcross = 1200;
constexpr double kMostElongation = 4.5;
// A symbol is about as dark as light: at least this share of its box is ink (a symbol turned 45
// degrees fills half its box), where a word's thin strokes fill less.
constexpr double kLeastInk = 0.18;
// Ink broken into more runs than this at one reach is a photo's grain or noise there, not marks:
// that reach gives no patches, which bounds what the grouping holds (28 bytes a run).
constexpr int kMostRuns = 1 << 21;
// Reading a patch takes a millisecond or more, so no more than this many, the largest, can be read
// within the patches' time; fewer also keep the search for pieces of patches short.
constexpr size_t kMostPatches = 4096;

struct Blocks {
  int wide = 0, high = 0;
  std::vector<uint8_t> low, high_;
  size_t At(int bx, int by) const { return static_cast<size_t>(by) * wide + bx; }
};

Blocks MeasureBlocks(const GreyPicture& grey, const SearchBudget& budget) {
  Blocks blocks;
  blocks.wide = (grey.width + kBlock - 1) / kBlock;
  blocks.high = (grey.height + kBlock - 1) / kBlock;
  blocks.low.assign(static_cast<size_t>(blocks.wide) * blocks.high, 255);
  blocks.high_.assign(blocks.low.size(), 0);
  for (int y = 0; y < grey.height; ++y) {
    if (budget.SpentByRow(y)) return {};
    const uint8_t* row = grey.Row(y);
    const int by = y / kBlock;
    for (int bx = 0; bx < blocks.wide; ++bx) {
      const auto [lo, hi] = std::minmax_element(row + bx * kBlock, row + std::min(grey.width, (bx + 1) * kBlock));
      const size_t at = blocks.At(bx, by);
      blocks.low[at] = std::min(blocks.low[at], *lo);
      blocks.high_[at] = std::max(blocks.high_[at], *hi);
    }
  }
  return blocks;
}

// The level that parts ink from paper in each block, from the blocks about it; 0 (no ink) where
// they hold no contrast.
std::vector<uint8_t> Thresholds(const Blocks& blocks, int leastContrast) {
  std::vector<uint8_t> middle(blocks.low.size(), 0);
  for (int by = 0; by < blocks.high; ++by)
    for (int bx = 0; bx < blocks.wide; ++bx) {
      int lo = 255, hi = 0;
      for (int y = std::max(0, by - 1); y <= std::min(blocks.high - 1, by + 1); ++y)
        for (int x = std::max(0, bx - 1); x <= std::min(blocks.wide - 1, bx + 1); ++x) {
          lo = std::min<int>(lo, blocks.low[blocks.At(x, y)]);
          hi = std::max<int>(hi, blocks.high_[blocks.At(x, y)]);
        }
      if (hi - lo >= leastContrast) middle[blocks.At(bx, by)] = static_cast<uint8_t>((lo + hi + 1) / 2);
    }
  return middle;
}

// Groups of ink as runs are met row by row, joined through a union of their labels.
class Groups {
 public:
  struct Group {
    int left, top, right, bottom;
    int64_t ink;
  };

  int Count() const { return static_cast<int>(parent_.size()); }
  int Add(int left, int right, int y, int ink) {
    parent_.push_back(static_cast<int>(parent_.size()));
    groups_.push_back({left, y, right, y, ink});
    return parent_.back();
  }
  int Root(int label) {
    while (parent_[label] != label) label = parent_[label] = parent_[parent_[label]];
    return label;
  }
  void Join(int a, int b) {
    a = Root(a), b = Root(b);
    if (a == b) return;
    if (a > b) std::swap(a, b);
    parent_[b] = a;
    Group& into = groups_[a];
    const Group& from = groups_[b];
    into = {std::min(into.left, from.left), std::min(into.top, from.top), std::max(into.right, from.right),
            std::max(into.bottom, from.bottom), into.ink + from.ink};
  }
  // Each group once, by its root.
  template <class Visit>
  void ForEachRoot(Visit visit) {
    for (int label = 0; label < static_cast<int>(parent_.size()); ++label)
      if (Root(label) == label) visit(groups_[label]);
  }

 private:
  std::vector<int> parent_;
  std::vector<Group> groups_;
};

struct Run {
  int left, right, label;  // pixels, inclusive
};

// The ink runs of row y, widened by `join` on each side, with the count of ink pixels each holds.
void InkRuns(const GreyPicture& grey, const std::vector<uint8_t>& middle, const Blocks& blocks, int y, int join,
             std::vector<Run>& runs, std::vector<int>& inks) {
  runs.clear();
  inks.clear();
  const uint8_t* row = grey.Row(y);
  const uint8_t* limits = middle.data() + static_cast<size_t>(y / kBlock) * blocks.wide;
  auto ink = [&](int x) { return row[x] < limits[x / kBlock]; };
  for (int x = 0; x < grey.width; ++x) {
    // A block without contrast holds no ink (its threshold is 0): a page's paper is passed over
    // a block at a time.
    if (limits[x / kBlock] == 0) {
      x = (x / kBlock + 1) * kBlock - 1;
      continue;
    }
    if (!ink(x)) continue;
    // A run goes on across gaps of up to 2 * join pixels.
    int last = x, count = 1;
    for (int next = x + 1; next < grey.width && next - last <= 2 * join + 1; ++next)
      if (ink(next)) last = next, ++count;
    runs.push_back({std::max(0, x - join), std::min(grey.width - 1, last + join), -1});
    inks.push_back(count);
    x = last;
  }
}

// Joins each run of `here` with the runs of `earlier` it touches; both lists run left to right.
void JoinTouching(const std::vector<Run>& here, const std::vector<Run>& earlier, Groups& groups) {
  size_t first = 0;
  for (const Run& run : here) {
    while (first < earlier.size() && earlier[first].right < run.left) ++first;
    for (size_t k = first; k < earlier.size() && earlier[k].left <= run.right; ++k) groups.Join(run.label, earlier[k].label);
  }
}

struct Scored {
  PixelArea area;
  double ink;
};

// The patches of ink joined across gaps of up to 2 * `join` pixels, in rows and columns alike.
bool AddPatches(const GreyPicture& grey, const std::vector<uint8_t>& middle, const Blocks& blocks, int join,
                int smallestSymbol, const SearchBudget& budget, std::vector<Scored>& patches) {
  Groups groups;
  // The runs of the rows above, nearest first, as far as a gap of 2 * join rows reaches.
  std::vector<std::vector<Run>> above(static_cast<size_t>(2 * join));
  std::vector<Run> here;
  std::vector<int> inks;
  for (int y = 0; y < grey.height; ++y) {
    if (budget.SpentByRow(y)) return false;
    InkRuns(grey, middle, blocks, y, join, here, inks);
    if (groups.Count() + static_cast<int>(here.size()) > kMostRuns) return true;
    for (size_t k = 0; k < here.size(); ++k) here[k].label = groups.Add(here[k].left, here[k].right, y, inks[k]);
    for (const std::vector<Run>& earlier : above) JoinTouching(here, earlier, groups);
    std::rotate(above.rbegin(), above.rbegin() + 1, above.rend());
    above.front().swap(here);
  }
  const int least = std::max(4, smallestSymbol * 4 / 5), most = kMostAcross;
  groups.ForEachRoot([&](const Groups::Group& g) {
    const int width = g.right - g.left + 1, height = g.bottom - g.top + 1;
    if (std::min(width, height) < least || std::max(width, height) > most) return;
    if (std::max(width, height) > kMostElongation * std::min(width, height)) return;
    const double ink = static_cast<double>(g.ink) / (static_cast<double>(width) * height);
    if (ink >= kLeastInk) patches.push_back({{g.left, g.top, width, height}, ink});
  });
  return true;
}

bool Inside(const PixelArea& inner, const PixelArea& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

}  // namespace

std::vector<PixelArea> CandidatePatches(const GreyPicture& grey, int smallestSymbol, int leastContrast,
                                        const SearchBudget& budget) {
  const Blocks blocks = MeasureBlocks(grey, budget);
  if (blocks.low.empty()) return {};
  const std::vector<uint8_t> middle = Thresholds(blocks, leastContrast);
  std::vector<Scored> found;
  for (const int join : kJoins)
    if (!AddPatches(grey, middle, blocks, join, smallestSymbol, budget, found)) return {};
  // A patch within another is a piece of it, or the same patch.
  std::vector<PixelArea> areas;
  // Larger patches first: on a page symbols are the largest marks but for headings and pictures,
  // and a small patch costs as much to read as a large one.
  auto side = [](const Scored& s) { return std::min(s.area.width, s.area.height); };
  std::sort(found.begin(), found.end(),
            [&](const Scored& a, const Scored& b) { return side(a) != side(b) ? side(a) > side(b) : a.ink > b.ink; });
  if (found.size() > kMostPatches) found.resize(kMostPatches);
  for (size_t k = 0; k < found.size(); ++k) {
    const bool piece = std::any_of(found.begin(), found.end(), [&](const Scored& other) {
      return &other != &found[k] && Inside(found[k].area, other.area) &&
             (!Inside(other.area, found[k].area) || &other < &found[k]);
    });
    if (!piece) areas.push_back(found[k].area);
  }
  return areas;
}

}  // namespace vxbarcode
