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
// Ink parted by gaps of up to twice this many pixels joins: the modules of a compressed symbol
// break apart where they touch at a corner, and those of a blurred one where they are one light
// module apart, while the marks a quiet zone keeps off stay apart at the shorter reach.
constexpr int kShortJoin = 1, kLongJoin = 3;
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

// Groups of ink as the rows are met, joined through a union of their labels.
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
  // Adds ink of row y to the group of `root`.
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

// Rows of bits, a bit a pixel, the lowest bit of a word first.
using Bits = std::vector<uint64_t>;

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

// Row y's ink: darker than its block's threshold, which is 0 (no ink) in a block without contrast.
void InkOfRow(const GreyPicture& grey, const std::vector<uint8_t>& middle, const Blocks& blocks, int y, Bits& ink) {
  ink.assign(static_cast<size_t>((grey.width + 63) / 64), 0);
  const uint8_t* limits = middle.data() + static_cast<size_t>(y / kBlock) * blocks.wide;
  const uint8_t* row = grey.Row(y);
  const int whole = grey.width / kBlock;
  for (int bx = 0; bx < whole; ++bx)
    if (limits[bx] != 0) ink[bx / 4] |= static_cast<uint64_t>(InkOfBlock(row + bx * kBlock, limits[bx])) << (bx % 4 * 16);
  for (int x = whole * kBlock; x < grey.width; ++x)
    if (row[x] < limits[whole]) ink[x / 64] |= uint64_t{1} << (x % 64);
}

// How many pixels of [from, to] are ink.
int InkBetween(const Bits& ink, int from, int to) {
  int count = 0;
  for (int word = from / 64; word <= to / 64; ++word) {
    uint64_t bits = ink[static_cast<size_t>(word)];
    if (word == from / 64) bits &= ~uint64_t{0} << (from % 64);
    if (word == to / 64 && to % 64 != 63) bits &= (uint64_t{1} << (to % 64 + 1)) - 1;
    count += __builtin_popcountll(bits);
  }
  return count;
}

uint64_t WordAt(const Bits& bits, size_t word) { return word < bits.size() ? bits[word] : 0; }

// The first set pixel of [from, to]; -1 where there is none.
int FirstSetBetween(const Bits& bits, int from, int to) {
  const int last = std::min(to / 64, static_cast<int>(bits.size()) - 1);
  int word = from / 64;
  if (word > last) return -1;
  uint64_t set = bits[static_cast<size_t>(word)] & (~uint64_t{0} << (from % 64));
  while (set == 0) {
    if (++word > last) return -1;
    set = bits[static_cast<size_t>(word)];
  }
  const int at = word * 64 + __builtin_ctzll(set);
  return at <= to ? at : -1;
}

// The last set pixel at or before `to`, which the caller knows there is.
int LastSetUpTo(const Bits& bits, int to) {
  int word = to / 64;
  uint64_t set = bits[static_cast<size_t>(word)] & (~uint64_t{0} >> (63 - to % 64));
  while (set == 0) set = bits[static_cast<size_t>(--word)];
  return word * 64 + 63 - __builtin_clzll(set);
}

// The first clear pixel at or after `from`; the row ends in a clear word.
int FirstClearFrom(const Bits& bits, int from) {
  int word = from / 64;
  uint64_t clear = ~bits[static_cast<size_t>(word)] & (~uint64_t{0} << (from % 64));
  while (clear == 0) clear = ~bits[static_cast<size_t>(++word)];
  return word * 64 + __builtin_ctzll(clear);
}

// The last clear pixel before `at`; -1 where there is none.
int LastClearBefore(const Bits& bits, int at) {
  if (at == 0) return -1;
  int word = (at - 1) / 64;
  uint64_t clear = ~bits[static_cast<size_t>(word)] & (~uint64_t{0} >> (63 - (at - 1) % 64));
  while (clear == 0) {
    if (--word < 0) return -1;
    clear = ~bits[static_cast<size_t>(word)];
  }
  return word * 64 + 63 - __builtin_clzll(clear);
}

struct Scored {
  PixelArea area;
  double ink;
};

// The groups of ink joined across gaps of up to 2 * kJoin pixels, in rows and columns alike, as
// the rows are met. A row's ink, joined across its gaps of up to 2 * kJoin pixels into runs, is
// kept for the rows below as each run's span: its pixels from its first ink to 2 * kJoin - 1 past
// its last. Two runs of rows up to 2 * kJoin apart then join exactly where their spans overlap or
// meet, so that each stretch of set pixels of a row's spans and those of the 2 * kJoin rows above
// it, taken together, is one group. A photo's grain, whose hundreds of thousands of runs join into
// a few stretches a row, is then followed a stretch at a time.
template <int kJoin>
class Reach {
 public:
  explicit Reach(int width)
      : width_(width),
        rows_(2 * kJoin, SpanRow(WordsFor(width))),
        here_(WordsFor(width)),
        aboveStarts_(WordsFor(width)),
        both_(WordsFor(width)),
        groupAt_(WordsFor(width) * 64) {}

  void AddRow(const Bits& ink, int y) {
    if (grain_) return;
    if (SpansOf(ink)) {
      runCount_ += RunsHere();
      grain_ = runCount_ > kMostRuns;
      if (grain_) return;
      KeepRowsAbove();
      for (int at = FirstSetBetween(here_.bits, static_cast<int>(here_.from) * 64, width_); at >= 0;) {
        const int start = LastClearBefore(both_, at) + 1, end = FirstClearFrom(both_, at) - 1;
        AddStretch(ink, start, at, LastSetUpTo(here_.bits, end) - (2 * kJoin - 1), end, y);
        at = FirstSetBetween(here_.bits, end + 1, width_);
      }
    }
    // The row 2 * kJoin above leaves the rows kept as this one takes its place.
    std::swap(rows_[static_cast<size_t>(y) % rows_.size()], here_);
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
  // A row of spans and the words that may hold any: a page's rows hold ink in a few places.
  struct SpanRow {
    explicit SpanRow(size_t words) : bits(words) {}
    Bits bits;
    size_t from = 0, to = 0;
  };

  // Spans end up to 2 * kJoin - 1 pixels past the picture, and a row ends in a clear word.
  static size_t WordsFor(int width) { return static_cast<size_t>((width + 2 * kJoin) / 64 + 2); }

  // The spans of the row's runs: its ink spread 2 * kJoin - 1 pixels to the right, which closes
  // every gap of less than 2 * kJoin pixels, and then each single pixel between two spans, where
  // a gap of 2 * kJoin pixels was; false where the row holds no ink.
  bool SpansOf(const Bits& ink) {
    Bits& spans = here_.bits;
    std::fill(spans.begin() + here_.from, spans.begin() + here_.to, 0);
    here_.from = here_.to = 0;
    size_t first = 0, last = ink.size();
    while (first < ink.size() && ink[first] == 0) ++first;
    if (first == ink.size()) return false;
    while (ink[last - 1] == 0) --last;
    // A span reaches at most into the word after the last ink.
    const size_t to = std::min(last + 1, spans.size());
    uint64_t before = 0;
    for (size_t word = first; word < to; ++word) {
      const uint64_t bits = WordAt(ink, word);
      // This word after the one before, spread by doubling: shifts 0 .. covered - 1 at each step.
      unsigned __int128 spread = (static_cast<unsigned __int128>(bits) << 64) | before;
      for (int covered = 1; covered < 2 * kJoin;) {
        const int step = std::min(covered, 2 * kJoin - covered);
        spread |= spread << step;
        covered += step;
      }
      spans[word] = static_cast<uint64_t>(spread >> 64);
      before = bits;
    }
    before = 0;
    for (size_t word = first; word < to; ++word) {
      const uint64_t spread = spans[word], after = word + 1 < to ? spans[word + 1] : 0;
      spans[word] = spread | (((spread << 1) | (before >> 63)) & ((spread >> 1) | (after << 63)));
      before = spread;
    }
    here_.from = first;
    here_.to = to;
    return true;
  }

  int64_t RunsHere() const {
    int64_t runs = 0;
    uint64_t before = 0;
    for (size_t word = here_.from; word < here_.to; ++word) {
      const uint64_t bits = here_.bits[word];
      if (bits != 0) runs += __builtin_popcountll(bits & ~((bits << 1) | (before >> 63)));
      before = bits;
    }
    return runs;
  }

  // Where the stretches of the rows above begin, and the spans of those rows and this one, over
  // the words any of them holds.
  void KeepRowsAbove() {
    std::fill(aboveStarts_.begin() + keptFrom_, aboveStarts_.begin() + keptTo_, 0);
    std::fill(both_.begin() + keptFrom_, both_.begin() + keptTo_, 0);
    keptFrom_ = here_.from;
    keptTo_ = here_.to;
    for (const SpanRow& row : rows_)
      if (row.from < row.to) {
        keptFrom_ = std::min(keptFrom_, row.from);
        keptTo_ = std::max(keptTo_, row.to);
      }
    uint64_t before = 0;
    for (size_t word = keptFrom_; word < keptTo_; ++word) {
      uint64_t rows = 0;
      for (const SpanRow& row : rows_) rows |= row.bits[word];
      aboveStarts_[word] = rows & ~((rows << 1) | (before >> 63));
      both_[word] = rows | here_.bits[word];
      before = rows;
    }
  }

  // Pixels [start, end] of the spans of this row and the rows above, which hold this row's ink
  // from `first` to `last`: one group.
  void AddStretch(const Bits& ink, int start, int first, int last, int end, int y) {
    // Each stretch of the rows above is one group by now: one pixel of it names the group.
    int root = -1;
    for (int word = start / 64; word <= end / 64; ++word) {
      uint64_t starts = aboveStarts_[static_cast<size_t>(word)];
      if (word == start / 64) starts &= ~uint64_t{0} << (start % 64);
      if (word == end / 64) starts &= ~uint64_t{0} >> (63 - end % 64);
      for (; starts != 0; starts &= starts - 1) {
        const int other = groups_.Root(groupAt_[static_cast<size_t>(word * 64 + __builtin_ctzll(starts))]);
        root = root < 0 ? other : groups_.JoinRoots(root, other);
      }
    }
    const int left = std::max(0, first - kJoin), right = std::min(width_ - 1, last + kJoin);
    const int inkHere = InkBetween(ink, first, last);
    if (root < 0)
      root = groups_.Add(left, right, y, inkHere);
    else
      groups_.Extend(root, left, right, y, inkHere);
    std::fill(groupAt_.begin() + start, groupAt_.begin() + end + 1, root);
  }

  int width_;
  Groups groups_;
  // The spans of the rows up to 2 * kJoin above, a row by the row's number modulo 2 * kJoin, and
  // this row's.
  std::vector<SpanRow> rows_;
  SpanRow here_;
  // The first pixel of each stretch of the rows above' spans taken together, and those spans with
  // this row's, over words [keptFrom_, keptTo_).
  Bits aboveStarts_, both_;
  size_t keptFrom_ = 0, keptTo_ = 0;
  // A group of a span over each pixel of the rows above: the group of the stretch it lay in when
  // last met.
  std::vector<int> groupAt_;
  int64_t runCount_ = 0;
  bool grain_ = false;
};

// The patches of every reach, from one pass over the picture's ink; false once the budget is spent.
bool AddPatches(const GreyPicture& grey, const std::vector<uint8_t>& middle, const Blocks& blocks,
                int smallestSymbol, const SearchBudget& budget, std::vector<Scored>& patches) {
  Reach<kShortJoin> shortReach(grey.width);
  Reach<kLongJoin> longReach(grey.width);
  Bits ink;
  for (int y = 0; y < grey.height; ++y) {
    if (budget.SpentByRow(y)) return false;
    InkOfRow(grey, middle, blocks, y, ink);
    shortReach.AddRow(ink, y);
    longReach.AddRow(ink, y);
  }
  shortReach.AddPatches(smallestSymbol, patches);
  longReach.AddPatches(smallestSymbol, patches);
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
