// The DataMatrix reader's search for patches that may hold a symbol, on black squares on white.
// Ink joins across gaps of up to six pixels along a row, and of up to five rows and five columns
// between rows (the longer reach, three pixels a side); a patch is its ink's box widened by that
// reach along the rows, within the picture. The search follows a row 64 pixels at a time, so the
// gaps are placed across the ends of those words and at the picture's edges, where a wrong carry
// or bound would part squares that join or join squares that part.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "plugins/vxbarcode/src/matrix_candidates.h"

namespace {

using vxbarcode::PixelArea;

struct Mark {
  int left, top, width, height;
};

vxbarcode::GreyPicture PictureOf(int width, int height, const std::vector<Mark>& marks) {
  vxbarcode::GreyPicture grey;
  grey.width = width;
  grey.height = height;
  grey.levels.assign(static_cast<size_t>(width) * height, 255);
  for (const Mark& mark : marks)
    for (int y = mark.top; y < mark.top + mark.height; ++y)
      std::fill(grey.Row(y) + mark.left, grey.Row(y) + mark.left + mark.width, 0);
  return grey;
}

std::vector<std::tuple<int, int, int, int>> Sorted(const std::vector<PixelArea>& areas) {
  std::vector<std::tuple<int, int, int, int>> sorted;
  for (const PixelArea& a : areas) sorted.emplace_back(a.left, a.top, a.width, a.height);
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

Mark Square(int left, int top) { return {left, top, 30, 30}; }

TEST(MatrixCandidatesTest, JoinsInkExactlyAsFarAsItsReach) {
  const struct {
    const char* what;
    int width, height;
    std::vector<Mark> marks;
    std::vector<PixelArea> patches;
  } cases[] = {
      {"a square across the end of a word", 200, 100, {Square(50, 20)}, {{47, 20, 36, 30}}},
      {"six pixels apart along a row", 200, 100, {Square(40, 20), Square(76, 20)}, {{37, 20, 72, 30}}},
      {"seven pixels apart along a row", 200, 100, {Square(40, 20), Square(77, 20)},
       {{37, 20, 36, 30}, {74, 20, 36, 30}}},
      {"a gap of six ending at a word's last pixel", 200, 100, {Square(28, 20), Square(64, 20)}, {{25, 20, 72, 30}}},
      {"a gap of six beginning at a word's first pixel", 200, 100, {Square(34, 20), Square(70, 20)},
       {{31, 20, 72, 30}}},
      {"a gap of six whose middle is a word's first pixel", 200, 100, {Square(29, 20), Square(65, 20)},
       {{26, 20, 72, 30}}},
      {"a gap of six over a word's end", 300, 100, {Square(100, 20), Square(136, 20)}, {{97, 20, 72, 30}}},
      {"five rows apart", 200, 120, {Square(40, 10), Square(40, 45)}, {{37, 10, 36, 65}}},
      {"six rows apart", 200, 120, {Square(40, 10), Square(40, 46)}, {{37, 10, 36, 30}, {37, 46, 36, 30}}},
      {"five columns and five rows apart", 200, 120, {Square(20, 10), Square(55, 45)}, {{17, 10, 71, 65}}},
      {"six columns and five rows apart", 200, 120, {Square(20, 10), Square(56, 45)},
       {{17, 10, 36, 30}, {53, 45, 36, 30}}},
      {"five columns and six rows apart", 200, 120, {Square(20, 10), Square(55, 46)},
       {{17, 10, 36, 30}, {52, 46, 36, 30}}},
      {"at the picture's edges", 203, 90, {Square(0, 0), Square(173, 60)}, {{0, 0, 33, 30}, {170, 60, 33, 30}}},
      // Joined to the rule, the square is a long thin mark no symbol is; at the shorter reach,
      // one pixel a side, it stands alone.
      {"four rows above a rule", 400, 100, {Square(40, 40), {0, 74, 400, 1}}, {{39, 40, 32, 30}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const vxbarcode::GreyPicture grey = PictureOf(c.width, c.height, c.marks);
    const vxbarcode::SearchBudget budget(vxbarcode::ScanStart::Now(), std::chrono::seconds(10),
                                         std::chrono::seconds(40));
    EXPECT_EQ(Sorted(vxbarcode::CandidatePatches(grey, 20, 40, budget)), Sorted(c.patches));
  }
}

}  // namespace
