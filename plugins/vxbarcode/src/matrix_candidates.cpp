#include "matrix_candidates.h"

#include <algorithm>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// that reach gives no patches, which bounds the grouping's work.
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
      // Through plain pointers and a local width: a store through a byte pointer may alias
      // anything, which otherwise keeps the compiler from running the loop many pixels at a time.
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

  int Add(int left, int right, int y, int ink) {
    parent_.push_back(static_cast<int>(parent_.size()));
    groups_.push_back({left, y, right, y, ink});
    return parent_.back();
  }
  // Adds a run to the group of `root`.
  void Extend(int root, int left, int right, int y, int ink) {
    Group& group = groups_[root];
    group = {std::min(group.left, left), group.top, std::max(group.right, right), y, group.ink + ink};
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

// Row y's ink, a bit a pixel (the lowest bit of a word first), followed by two words of paper:
// darker than its block's threshold, which is 0 (no ink) in a block without contrast. The runs are
// then followed a word at a time, as a photo's grain breaks its ink into runs of a few pixels.
constexpr int kPaperWords = 2;
static_assert(kBlock == 16, "a block's ink is one 16-bit part of a word");

uint16_t InkOfBlock(const uint8_t* pixels, uint8_t limit) {
#if defined(__SSE2__)
  const __m128i levels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
  const __m128i paper = _mm_cmpeq_epi8(_mm_max_epu8(levels, _mm_set1_epi8(static_cast<char>(limit))), levels);
  return static_cast<uint16_t>(~_mm_movemask_epi8(paper));
#else
  uint16_t ink = 0;
  for (int x = 0; x < kBlock; ++x) ink |= static_cast<uint16_t>(pixels[x] < limit ? 1 : 0) << x;
  return ink;
#endif
}

void InkOfRow(const GreyPicture& grey, const std::vector<uint8_t>& middle, const Blocks& blocks, int y,
              std::vector<uint64_t>& ink) {
  ink.assign(static_cast<size_t>((grey.width + 63) / 64 + kPaperWords), 0);
  const uint8_t* limits = middle.data() + static_cast<size_t>(y / kBlock) * blocks.wide;
  const uint8_t* row = grey.Row(y);
  const int whole = grey.width / kBlock;
  for (int bx = 0; bx < whole; ++bx)
    if (limits[bx] != 0) ink[bx / 4] |= static_cast<uint64_t>(InkOfBlock(row + bx * kBlock, limits[bx])) << (bx % 4 * 16);
  for (int x = whole * kBlock; x < grey.width; ++x)
    if (row[x] < limits[whole]) ink[x / 64] |= uint64_t{1} << (x % 64);
}

// The first ink at or after pixel `from`; -1 where the row has none.
int InkFrom(const std::vector<uint64_t>& ink, int from) {
  size_t word = static_cast<size_t>(from / 64);
  if (word >= ink.size()) return -1;
  uint64_t bits = ink[word] & (~uint64_t{0} << (from % 64));
  while (bits == 0) {
    if (++word == ink.size()) return -1;
    bits = ink[word];
  }
  return static_cast<int>(word * 64) + __builtin_ctzll(bits);
}

// The first pixel at or after `from` that begins `gap` pixels of paper (up to 64): each word's
// paper is shifted over itself, the next word's filling in. The row's padding is paper.
int PaperFrom(const std::vector<uint64_t>& ink, int from, int gap) {
  for (size_t word = static_cast<size_t>(from / 64);; ++word) {
    const uint64_t paper = ~ink[word], next = ~ink[word + 1];
    uint64_t starts = paper;
    for (int shift = 1; shift < gap; ++shift) starts &= (paper >> shift) | (next << (64 - shift));
    if (word == static_cast<size_t>(from / 64)) starts &= ~uint64_t{0} << (from % 64);
    if (starts != 0) return static_cast<int>(word * 64) + __builtin_ctzll(starts);
  }
}

// How many pixels of [from, to] are ink.
int InkBetween(const std::vector<uint64_t>& ink, int from, int to) {
  int count = 0;
  for (int word = from / 64; word <= to / 64; ++word) {
    uint64_t bits = ink[static_cast<size_t>(word)];
    if (word == from / 64) bits &= ~uint64_t{0} << (from % 64);
    if (word == to / 64 && to % 64 != 63) bits &= (uint64_t{1} << (to % 64 + 1)) - 1;
    count += __builtin_popcountll(bits);
  }
  return count;
}

// The runs of a row's `ink`, widened by `join` on each side, with the count of ink pixels each
// holds. A run goes on across gaps of up to 2 * join pixels.
void InkRuns(const std::vector<uint64_t>& ink, int width, int join, std::vector<Run>& runs, std::vector<int>& inks) {
  runs.clear();
  inks.clear();
  const int gap = 2 * join + 1;
  for (int x = InkFrom(ink, 0); x >= 0;) {
    const int paper = PaperFrom(ink, x + 1, gap);
    runs.push_back({std::max(0, x - join), std::min(width - 1, paper - 1 + join), -1});
    inks.push_back(InkBetween(ink, x, paper - 1));
    x = InkFrom(ink, paper + gap);
  }
}

// Gives each run of `here` its group: the group of the runs of the rows `above` it touches, joined
// into one, or a group of its own where it touches none. All lists run left to right. Each run's
// label is its group's root, so that the rows below find the root at once: a photo's grain makes
// hundreds of thousands of runs, and only the few that begin a group take a place of their own.
void JoinTouching(std::vector<Run>& here, const std::vector<int>& inks, const std::vector<std::vector<Run>>& above,
                  int y, Groups& groups) {
  std::vector<size_t> first(above.size(), 0);
  for (size_t k = 0; k < here.size(); ++k) {
    Run& run = here[k];
    int root = -1;
    for (size_t row = 0; row < above.size(); ++row) {
      const std::vector<Run>& earlier = above[row];
      size_t& at = first[row];
      while (at < earlier.size() && earlier[at].right < run.left) ++at;
      for (size_t e = at; e < earlier.size() && earlier[e].left <= run.right; ++e) {
        const int other = groups.Root(earlier[e].label);
        root = root < 0 ? other : groups.JoinRoots(root, other);
      }
    }
    if (root < 0)
      root = groups.Add(run.left, run.right, y, inks[k]);
    else
      groups.Extend(root, run.left, run.right, y, inks[k]);
    run.label = root;
  }
}

struct Scored {
  PixelArea area;
  double ink;
};

// The groups of ink joined across gaps of up to 2 * `join` pixels, in rows and columns alike, as
// the rows are met.
class Reach {
 public:
  explicit Reach(int join) : join_(join), above_(static_cast<size_t>(2 * join)) {}

  void AddRow(const std::vector<uint64_t>& ink, int width, int y) {
    if (grain_) return;
    InkRuns(ink, width, join_, here_, inks_);
    runCount_ += static_cast<int64_t>(here_.size());
    grain_ = runCount_ > kMostRuns;
    if (grain_) return;
    JoinTouching(here_, inks_, above_, y, groups_);
    std::rotate(above_.rbegin(), above_.rbegin() + 1, above_.rend());
    above_.front().swap(here_);
  }

  // The groups of a symbol's size and shape.
  void AddPatches(int smallestSymbol, std::vector<Scored>& patches) {
    if (grain_) return;
    const int least = std::max(4, smallestSymbol * 4 / 5), most = kMostAcross;
    groups_.ForEachRoot([&](const Groups::Group& g) {
      const int width = g.right - g.left + 1, height = g.bottom - g.top + 1;
      if (std::min(width, height) < least || std::max(width, height) > most) return;
      if (std::max(width, height) > kMostElongation * std::min(width, height)) return;
      const double ink = static_cast<double>(g.ink) / (static_cast<double>(width) * height);
      if (ink >= kLeastInk) patches.push_back({{g.left, g.top, width, height}, ink});
    });
  }

 private:
  int join_;
  Groups groups_;
  // The runs of the rows above, nearest first, as far as a gap of 2 * join rows reaches.
  std::vector<std::vector<Run>> above_;
  std::vector<Run> here_;
  std::vector<int> inks_;
  int64_t runCount_ = 0;
  bool grain_ = false;
};

// The patches of every reach, from one pass over the picture's ink; false once the budget is spent.
bool AddPatches(const GreyPicture& grey, const std::vector<uint8_t>& middle, const Blocks& blocks,
                int smallestSymbol, const SearchBudget& budget, std::vector<Scored>& patches) {
  std::vector<Reach> reaches(std::begin(kJoins), std::end(kJoins));
  std::vector<uint64_t> ink;
  for (int y = 0; y < grey.height; ++y) {
    if (budget.SpentByRow(y)) return false;
    InkOfRow(grey, middle, blocks, y, ink);
    for (Reach& reach : reaches) reach.AddRow(ink, grey.width, y);
  }
  for (Reach& reach : reaches) reach.AddPatches(smallestSymbol, patches);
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
  if (!AddPatches(grey, middle, blocks, smallestSymbol, budget, found)) return {};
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
