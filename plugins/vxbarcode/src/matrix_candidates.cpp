#include "matrix_candidates.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// Each band of kBlock rows is folded into its columns' lowest and highest levels first, a pass
// the compiler runs many pixels at a time, and only then each block's columns into the block.
Blocks MeasureBlocks(const GreyPicture& grey, const SearchBudget& budget) {
  Blocks blocks;
  blocks.wide = (grey.width + kBlock - 1) / kBlock;
  blocks.high = (grey.height + kBlock - 1) / kBlock;
  blocks.low.assign(static_cast<size_t>(blocks.wide) * blocks.high, 255);
  blocks.high_.assign(blocks.low.size(), 0);
  std::vector<uint8_t> low(static_cast<size_t>(grey.width)), high(static_cast<size_t>(grey.width));
  for (int by = 0; by < blocks.high; ++by) {
    if (budget.SpentByRow(by * kBlock)) return {};
    std::fill(low.begin(), low.end(), 255);
    std::fill(high.begin(), high.end(), 0);
    for (int y = by * kBlock; y < std::min(grey.height, (by + 1) * kBlock); ++y) {
      // Plain pointers and a local width, as in InkOfRow.
      const uint8_t* row = grey.Row(y);
      uint8_t* lowest = low.data();
      uint8_t* highest = high.data();
      const int width = grey.width;
      for (int x = 0; x < width; ++x) {
        lowest[x] = std::min(lowest[x], row[x]);
        highest[x] = std::max(highest[x], row[x]);
      }
    }
    for (int bx = 0; bx < blocks.wide; ++bx) {
      const int from = bx * kBlock, to = std::min(grey.width, from + kBlock);
      blocks.low[blocks.At(bx, by)] = *std::min_element(low.begin() + from, low.begin() + to);
      blocks.high_[blocks.At(bx, by)] = *std::max_element(high.begin() + from, high.begin() + to);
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
  // Joins the groups of two roots; the joined group's root.
  int JoinRoots(int a, int b) {
    if (a == b) return a;
    if (a > b) std::swap(a, b);
    parent_[b] = a;
    Group& into = groups_[a];
    const Group& from = groups_[b];
    into = {std::min(into.left, from.left), std::min(into.top, from.top), std::max(into.right, from.right),
            std::max(into.bottom, from.bottom), into.ink + from.ink};
    return a;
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

// Row y's ink, a byte a pixel: darker than its block's threshold, which is 0 (no ink) in a block
// without contrast. A pass the compiler runs many pixels at a time, where looking each pixel's
// block up as the runs are followed cost more than following them.
void InkOfRow(const GreyPicture& grey, const std::vector<uint8_t>& middle, const Blocks& blocks, int y,
              std::vector<uint8_t>& thresholds, std::vector<uint8_t>& ink) {
  thresholds.resize(static_cast<size_t>(grey.width));
  ink.resize(static_cast<size_t>(grey.width));
  const uint8_t* limits = middle.data() + static_cast<size_t>(y / kBlock) * blocks.wide;
  for (int bx = 0; bx < blocks.wide; ++bx)
    std::fill_n(thresholds.begin() + bx * kBlock, std::min(kBlock, grey.width - bx * kBlock), limits[bx]);
  // Through plain pointers and a local width: a store through a byte pointer may alias anything,
  // which otherwise keeps the compiler from running the loop many pixels at a time.
  const uint8_t* row = grey.Row(y);
  const uint8_t* limit = thresholds.data();
  uint8_t* target = ink.data();
  const int width = grey.width;
  for (int x = 0; x < width; ++x) target[x] = row[x] < limit[x] ? 1 : 0;
}

// The runs of a row's `ink`, widened by `join` on each side, with the count of ink pixels each
// holds. Paper is passed over many pixels at a time.
void InkRuns(const std::vector<uint8_t>& ink, int join, std::vector<Run>& runs, std::vector<int>& inks) {
  runs.clear();
  inks.clear();
  const int width = static_cast<int>(ink.size());
  const uint8_t* pixels = ink.data();
  for (int x = 0; x < width;) {
    const void* next = std::memchr(pixels + x, 1, static_cast<size_t>(width - x));
    if (next == nullptr) break;
    x = static_cast<int>(static_cast<const uint8_t*>(next) - pixels);
    // A run goes on across gaps of up to 2 * join pixels. Without a branch on the pixel: grain
    // makes ink and paper alternate at random.
    int last = x, count = 1, at = x + 1;
    for (; at < width && at - last <= 2 * join + 1; ++at) {
      last = pixels[at] ? at : last;
      count += pixels[at];
    }
    runs.push_back({std::max(0, x - join), std::min(width - 1, last + join), -1});
    inks.push_back(count);
    x = at;  // the pixels between the run's last ink and here are paper
  }
}

// Joins each run of `here` with the runs of `earlier` it touches; both lists run left to right.
// Each run's label is left its group's root, so that the rows below find the root at once: a
// photo's grain makes hundreds of thousands of runs, joined again and again.
void JoinTouching(std::vector<Run>& here, const std::vector<Run>& earlier, Groups& groups) {
  size_t first = 0;
  for (Run& run : here) {
    while (first < earlier.size() && earlier[first].right < run.left) ++first;
    int root = groups.Root(run.label);
    for (size_t k = first; k < earlier.size() && earlier[k].left <= run.right; ++k)
      root = groups.JoinRoots(root, groups.Root(earlier[k].label));
    run.label = root;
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
  std::vector<uint8_t> thresholds, ink;
  for (int y = 0; y < grey.height; ++y) {
    if (budget.SpentByRow(y)) return false;
    InkOfRow(grey, middle, blocks, y, thresholds, ink);
    InkRuns(ink, join, here, inks);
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
