#include "symbol_outline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "scan_lines.h"

namespace vxbarcode {
namespace {

// Bars turned by up to about 60 degrees from the lines across them move this far along from one
// line to the next.
constexpr int kShiftPerLine = 2;
// A line continues the symbol while this share of the pattern's pixels agrees with it.
constexpr double kLeastAgreement = 0.85;
// A line shows the reading line's bars while its luminance correlates with theirs this well.
constexpr double kLeastCorrelation = 0.4;
// Bars are followed at most this many symbol lengths from the reading's line, which bounds the
// work on a picture of endless stripes.
constexpr int kMostLengths = 2;
// Lines that do not agree (a crease, a speck, a glint of light) are stepped over while there are
// no more of them in a row than this.
constexpr int kMostMissedLines = 3;

// The middle half of the bars on one line as dark and light pixels: the part of the bars that
// stays inside the symbol longest while the lines leave it over a turned top or bottom side.
// Each line is cut at its own threshold, so light that falls off across the bars does not end
// them early.
struct Pattern {
  int from = 0;  // its first pixel along the reading's line; a line's pattern lies `shift` further
  std::vector<bool> dark;
};

int ThresholdOf(const std::vector<uint8_t>& luminance, int low, int high) {
  low = std::max(low, 0);
  high = std::min(high, static_cast<int>(luminance.size()) - 1);
  if (low > high) return 0;
  const auto [darkest, lightest] = std::minmax_element(luminance.begin() + low, luminance.begin() + high + 1);
  return (*darkest + *lightest + 1) / 2;
}

// The pattern of one line, `shift` along from the reading line's.
void Sample(const std::vector<uint8_t>& luminance, int shift, int threshold, Pattern& p) {
  const int size = static_cast<int>(luminance.size());
  for (size_t i = 0; i < p.dark.size(); ++i) {
    const int at = p.from + static_cast<int>(i) + shift;
    p.dark[i] = at >= 0 && at < size && luminance[at] < threshold;
  }
}

Pattern PatternOf(const std::vector<uint8_t>& luminance, int low, int high) {
  Pattern p;
  const int quarter = (high - low + 1) / 4;
  p.from = low + quarter;
  p.dark.resize(static_cast<size_t>(std::max(0, high - quarter - p.from + 1)));
  Sample(luminance, 0, ThresholdOf(luminance, low, high), p);
  return p;
}

double Agreement(const Pattern& p, const std::vector<uint8_t>& luminance, int shift, int threshold) {
  const int size = static_cast<int>(luminance.size());
  int agreeing = 0;
  for (size_t i = 0; i < p.dark.size(); ++i) {
    const int at = p.from + static_cast<int>(i) + shift;
    agreeing += at >= 0 && at < size && (luminance[at] < threshold) == p.dark[i];
  }
  return static_cast<double>(agreeing) / static_cast<double>(p.dark.size());
}

// Where the pattern lies on a line: its shift along from the reading's line.
struct LineShift {
  int offset = 0;  // lines from the reading's line
  double shift = 0;
};

// The reading line's luminance over its pattern, less its mean: each line near it is matched
// against this profile to a fraction of a pixel, where bars cut at a threshold would only move
// by whole pixels.
struct Profile {
  int from = 0;
  std::vector<double> levels;
  double norm = 0;
};

Profile ProfileOf(const std::vector<uint8_t>& luminance, const Pattern& p) {
  Profile profile;
  profile.from = p.from;
  double mean = 0;
  for (size_t i = 0; i < p.dark.size(); ++i) mean += luminance[p.from + i];
  mean /= std::max<size_t>(1, p.dark.size());
  for (size_t i = 0; i < p.dark.size(); ++i) {
    profile.levels.push_back(luminance[p.from + i] - mean);
    profile.norm += profile.levels.back() * profile.levels.back();
  }
  profile.norm = std::sqrt(profile.norm);
  return profile;
}

// The normalised correlation of the profile with a line `shift` along; -1 off the line.
double Correlation(const Profile& profile, const std::vector<uint8_t>& luminance, int shift) {
  const int first = profile.from + shift, count = static_cast<int>(profile.levels.size());
  if (first < 0 || first + count > static_cast<int>(luminance.size()) || profile.norm == 0) return -1;
  double mean = 0;
  for (int i = 0; i < count; ++i) mean += luminance[first + i];
  mean /= count;
  double product = 0, energy = 0;
  for (int i = 0; i < count; ++i) {
    const double level = luminance[first + i] - mean;
    product += profile.levels[i] * level, energy += level * level;
  }
  return energy == 0 ? -1 : product / (profile.norm * std::sqrt(energy));
}

// Where the reading line's profile lies on a line, to a fraction of a pixel, near `shift`: the
// best whole-pixel shift, refined by the parabola through its neighbours. False where the line
// no longer shows the bars.
bool ProfileShift(const Profile& profile, const std::vector<uint8_t>& luminance, double& shift) {
  const int around = static_cast<int>(std::lround(shift));
  std::array<double, 2 * kShiftPerLine + 3> correlation{};
  for (int i = 0; i < static_cast<int>(correlation.size()); ++i)
    correlation[i] = Correlation(profile, luminance, around - kShiftPerLine - 1 + i);
  const auto best = std::max_element(correlation.begin() + 1, correlation.end() - 1);
  if (*best < kLeastCorrelation) return false;
  const double before = *(best - 1), after = *(best + 1), curvature = before - 2 * *best + after;
  const double fraction = curvature < 0 ? std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5) : 0;
  shift = around - kShiftPerLine - 1 + static_cast<int>(best - correlation.begin()) + fraction;
  return true;
}

// The shift near the last one that agrees best with the last line that continued the symbol, or
// none below the least agreement.
bool BestShift(const Pattern& pattern, const std::vector<uint8_t>& luminance, int threshold, int& shift) {
  double best = 0;
  int bestShift = shift;
  for (int distance = 0; distance <= kShiftPerLine; ++distance)
    for (int s : {shift - distance, shift + distance}) {
      const double agreement = Agreement(pattern, luminance, s, threshold);
      if (agreement > best) best = agreement, bestShift = s;
    }
  if (best < kLeastAgreement) return false;
  shift = bestShift;
  return true;
}

// The edges between dark and light in a pattern.
int EdgesOf(const Pattern& p) {
  int edges = 0;
  for (size_t i = 1; i < p.dark.size(); ++i) edges += p.dark[i] != p.dark[i - 1];
  return edges;
}

// Follows the bars away from the reading's line. Near it each line is matched against the
// reading line's own profile, which measures the bars' lean to a fraction of a pixel over many lines
// (`fitted`); where the bars no longer match it, narrowing or widening slowly in a photo's
// perspective or over curved paper, each line is matched against the last one that continued
// them, which finds where they end (`reached`), as long as that line keeps most of the bars: a
// pattern matched line to line could otherwise fade into blank paper and follow it on.
void Follow(const DibPixels& pixels, const LineReading& reading, const Pattern& own, const Profile& profile,
            int direction, int most, std::vector<LineShift>& fitted, int& reached) {
  const int lineCount = reading.vertical ? pixels.width : pixels.height;
  const int width = static_cast<int>(own.dark.size());
  Pattern last = own;
  const int leastEdges = EdgesOf(own) * 3 / 4;
  std::vector<uint8_t> luminance;
  int shift = 0, missed = 0;
  double exact = 0;
  bool matchesOwn = true;
  for (int offset = 1; offset <= most && missed <= kMostMissedLines; ++offset) {
    const int line = reading.line + direction * offset;
    if (line < 0 || line >= lineCount) return;
    SampleLine(pixels, reading.vertical, line, luminance);
    const int threshold =
        ThresholdOf(luminance, own.from + shift - kShiftPerLine, own.from + shift + width + kShiftPerLine);
    matchesOwn = matchesOwn && ProfileShift(profile, luminance, exact);
    if (matchesOwn) shift = static_cast<int>(std::lround(exact));
    if (!matchesOwn && !BestShift(last, luminance, threshold, shift)) {
      ++missed;
      continue;
    }
    Pattern here = last;
    Sample(luminance, shift, threshold, here);
    if (!matchesOwn && EdgesOf(here) < leastEdges) {
      ++missed;
      continue;
    }
    missed = 0;
    reached = direction * offset;
    if (matchesOwn) fitted.push_back({reached, exact});
    last = std::move(here);
  }
}

// The least-squares line through the shifts: shift = intercept + slope * offset.
struct Fit {
  double slope = 0;
  double intercept = 0;
};

Fit FitOf(const std::vector<LineShift>& shifts) {
  double n = 0, so = 0, ss = 0, soo = 0, sos = 0;
  for (const LineShift& s : shifts) {
    n += 1, so += s.offset, ss += s.shift, soo += double(s.offset) * s.offset, sos += double(s.offset) * s.shift;
  }
  const double variance = n * soo - so * so;
  Fit fit;
  if (variance > 0) fit.slope = (n * sos - so * ss) / variance;
  fit.intercept = (ss - fit.slope * so) / n;
  return fit;
}

// The fit again without the lines that stray from it by more than a fraction of a pixel: those
// near the bars' ends, where blur or a ragged print cut makes the profile lean, would tilt an
// upright symbol by a few hundredths of a degree.
Fit TrimmedFitOf(const std::vector<LineShift>& shifts) {
  constexpr double kMostResidual = 0.35;
  const Fit fit = FitOf(shifts);
  std::vector<LineShift> kept;
  for (const LineShift& s : shifts)
    if (std::abs(s.shift - fit.intercept - fit.slope * s.offset) <= kMostResidual) kept.push_back(s);
  return kept.size() * 2 >= shifts.size() ? FitOf(kept) : fit;
}

struct Vector {
  double x = 0, y = 0;
};

// A point or direction given along and across the reading's lines, in the picture's x and y.
Vector OnPicture(bool vertical, double along, double across) {
  return vertical ? Vector{across, along} : Vector{along, across};
}

void SetCorner(SymbolOutline& outline, int index, const Vector& centre, const Vector& reading, const Vector& down,
               double alongReading, double alongDown) {
  outline.corners[2 * index] = static_cast<int32_t>(std::lround(centre.x + reading.x * alongReading + down.x * alongDown));
  outline.corners[2 * index + 1] =
      static_cast<int32_t>(std::lround(centre.y + reading.y * alongReading + down.y * alongDown));
}

}  // namespace

SymbolOutline OutlineOf(const DibPixels& pixels, const LineReading& reading) {
  const int length = reading.vertical ? pixels.height : pixels.width;
  const int lineCount = reading.vertical ? pixels.width : pixels.height;
  LineReading read = reading;
  read.line = std::clamp(read.line, 0, lineCount - 1);
  read.start = std::clamp(read.start, 0, length - 1);
  read.end = std::clamp(read.end, 0, length - 1);
  const int low = std::min(read.start, read.end), high = std::max(read.start, read.end);

  std::vector<uint8_t> luminance;
  SampleLine(pixels, read.vertical, read.line, luminance);
  const Pattern pattern = PatternOf(luminance, low, high);
  std::vector<LineShift> shifts{{0, 0}};
  int first = 0, last = 0;
  if (!pattern.dark.empty()) {
    const int most = kMostLengths * (high - low + 1) + 16;
    const Profile profile = ProfileOf(luminance, pattern);
    Follow(pixels, read, pattern, profile, -1, most, shifts, first);
    Follow(pixels, read, pattern, profile, 1, most, shifts, last);
  }
  Fit fit = TrimmedFitOf(shifts);
  // A lean that moves the bars by less than this over their whole height is resampling's noise.
  constexpr double kLeastLeanShift = 0.05;
  if (std::abs(fit.slope) * (last - first) < kLeastLeanShift) fit = Fit{0, 0};

  // The bars lean by phi from the lines' normal; the reading runs across them.
  const double phi = std::atan(fit.slope);
  const bool forwards = read.end >= read.start;
  const double sign = forwards ? 1 : -1;
  const Vector along = OnPicture(read.vertical, sign * std::cos(phi), -sign * std::sin(phi));
  const Vector down{-along.y, along.x};
  const double middleOffset = (first + last) / 2.0;
  const Vector centre = OnPicture(read.vertical, (low + high) / 2.0 + fit.intercept + fit.slope * middleOffset,
                                  read.line + middleOffset);

  SymbolOutline outline;
  outline.lines = last - first + 1;
  // The bars were followed by the middle half of the reading; a line holds all of them where its
  // outer quarters too lie within the turned top and bottom sides.
  outline.wholeLines = std::max(1, outline.lines - static_cast<int>(std::lround(std::abs(fit.slope) * (high - low) / 2)));
  outline.height = (last - first) * std::hypot(1.0, fit.slope);
  outline.length = (high - low) * std::cos(phi);
  const double quarter = read.vertical ? (forwards ? 90 : 270) : (forwards ? 0 : 180);
  const double lean = phi * 180 / std::numbers::pi;
  // To a hundredth of a degree: a fraction of a pixel over the bars' height tells no more.
  outline.turn = std::fmod(std::round((quarter + (read.vertical ? lean : -lean) + 360) * 100) / 100, 360);
  const double halfLength = outline.length / 2, halfHeight = outline.height / 2;
  SetCorner(outline, 0, centre, along, down, -halfLength, -halfHeight);
  SetCorner(outline, 1, centre, along, down, halfLength, -halfHeight);
  SetCorner(outline, 2, centre, along, down, halfLength, halfHeight);
  SetCorner(outline, 3, centre, along, down, -halfLength, halfHeight);
  return outline;
}

double WholeLinesBand(const SymbolOutline& outline) {
  return std::max<double>(outline.wholeLines, kLeastHeightPerLength * outline.length);
}

double LeastReadSpread(const SymbolOutline& outline) {
  // Up to this lean of the bars from the lines' normal most lines across the bars cross them all,
  // or a quarter of its band of whole lines where its bars are short; from the second on, only a
  // narrow band about the symbol's middle does, whose extent the outline cannot tell well enough
  // to ask a share of it.
  constexpr double kUprightLean = 10, kSteepLean = 30;
  constexpr double kSteepSpread = 2;
  if (outline.height < kLeastHeightPerLength * outline.length) return 0;
  const double quarter = std::fmod(outline.turn, 90);
  const double lean = std::min(quarter, 90 - quarter);
  constexpr double kLeastShareOfBand = 0.25;
  const double upright =
      std::min(kLeastHeightPerLength * outline.length, kLeastShareOfBand * WholeLinesBand(outline));
  if (lean <= kUprightLean) return upright;
  if (lean >= kSteepLean) return std::min(upright, kSteepSpread);
  const double share = (lean - kUprightLean) / (kSteepLean - kUprightLean);
  return std::min(upright, upright + share * (kSteepSpread - upright));
}

namespace {

// Guard bars reach at most this many modules below the digits' bars.
constexpr double kMostGuardModules = 10;

Vector CornerOf(const SymbolOutline& outline, int index) {
  return {static_cast<double>(outline.corners[2 * index]), static_cast<double>(outline.corners[2 * index + 1])};
}

// The luminance at a point, or -1 off the picture.
int LuminanceAt(const DibPixels& pixels, const Vector& at) {
  const int x = static_cast<int>(std::lround(at.x)), y = static_cast<int>(std::lround(at.y));
  if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) return -1;
  const uint8_t* pixel = pixels.Row(y) + static_cast<size_t>(x) * pixels.bytesPerPixel;
  return pixels.bytesPerPixel == 1 ? *pixel : Luminance(pixel);
}

Vector Along(const Vector& from, const Vector& direction, double distance) {
  return {from.x + direction.x * distance, from.y + direction.y * distance};
}

// The middle of the darkest points within a module either way of `at` along the bars' side, two
// pixels above it: where a guard bar's middle lies on that line.
Vector DarkestNear(const DibPixels& pixels, const Vector& at, const Vector& along, const Vector& down, double module) {
  constexpr double kStep = 0.25;
  constexpr int kNearDarkest = 16;
  std::vector<int> levels;
  for (double offset = -module; offset <= module; offset += kStep)
    levels.push_back(LuminanceAt(pixels, Along(Along(at, along, offset), down, -2)));
  int least = 256;
  for (int level : levels)
    if (level >= 0) least = std::min(least, level);
  double sum = 0;
  int count = 0;
  for (size_t i = 0; i < levels.size(); ++i)
    if (levels[i] >= 0 && levels[i] <= least + kNearDarkest) sum += -module + kStep * static_cast<double>(i), ++count;
  return count == 0 ? at : Along(at, along, sum / count);
}

}  // namespace

void ReachGuardBars(const DibPixels& pixels, int modules, SymbolOutline& outline) {
  const Vector bottomLeft = CornerOf(outline, 3), bottomRight = CornerOf(outline, 2);
  const double length = std::hypot(bottomRight.x - bottomLeft.x, bottomRight.y - bottomLeft.y);
  if (length == 0 || modules <= 0) return;
  const Vector along{(bottomRight.x - bottomLeft.x) / length, (bottomRight.y - bottomLeft.y) / length};
  const Vector down{-along.y, along.x};
  const double module = length / modules;
  // Each outer guard bar through its darkest point near where its middle should lie, half a
  // module inside the bottom side's ends, just above that side.
  const Vector left = DarkestNear(pixels, Along(bottomLeft, along, module / 2), along, down, module);
  const Vector right = DarkestNear(pixels, Along(bottomRight, along, -module / 2), along, down, module);
  const int dark = std::max(LuminanceAt(pixels, Along(left, down, -2)), LuminanceAt(pixels, Along(right, down, -2)));
  const int light = LuminanceAt(pixels, Along(bottomLeft, along, -3 * module));
  if (dark < 0 || light < 0 || light - dark < 32) return;
  const int threshold = (dark + light + 1) / 2;
  const int farthest = static_cast<int>(std::lround(kMostGuardModules * module));
  int reached = 0;
  for (int step = 0; step <= farthest; ++step) {
    const int l = LuminanceAt(pixels, Along(left, down, step)), r = LuminanceAt(pixels, Along(right, down, step));
    if (l < 0 || r < 0 || l >= threshold || r >= threshold) break;
    reached = step;
  }
  for (int index : {2, 3}) {
    const Vector moved = Along(CornerOf(outline, index), down, reached);
    outline.corners[2 * index] = static_cast<int32_t>(std::lround(moved.x));
    outline.corners[2 * index + 1] = static_cast<int32_t>(std::lround(moved.y));
  }
  outline.height += reached;
}

bool QuietBesideTheBars(const DibPixels& pixels, const SymbolOutline& outline, double narrow, double narrows,
                        bool lightBars) {
  const Vector topLeft = CornerOf(outline, 0), topRight = CornerOf(outline, 1), bottomRight = CornerOf(outline, 2),
               bottomLeft = CornerOf(outline, 3);
  const Vector first{(topLeft.x + bottomLeft.x) / 2, (topLeft.y + bottomLeft.y) / 2};
  const Vector last{(topRight.x + bottomRight.x) / 2, (topRight.y + bottomRight.y) / 2};
  const double length = std::hypot(last.x - first.x, last.y - first.y);
  if (length == 0 || narrow <= 0) return false;
  const Vector along{(last.x - first.x) / length, (last.y - first.y) / length};
  // The bars' own levels set the threshold; the zone begins a narrow width and a half out, clear
  // of the blurred edge of the first or last bar. A tenth of it may be of the bars' colour: a
  // speck, a crease.
  constexpr double kStep = 0.5, kClear = 1.5, kMostMarkedShare = 0.1;
  int darkest = 255, lightest = 0;
  for (double at = 0; at <= length; at += kStep) {
    const int level = LuminanceAt(pixels, Along(first, along, at));
    if (level >= 0) darkest = std::min(darkest, level), lightest = std::max(lightest, level);
  }
  const int threshold = (darkest + lightest + 1) / 2;
  for (const double side : {-1.0, 1.0}) {
    const Vector from = side < 0 ? first : last;
    int samples = 0, marked = 0;
    for (double out = kClear * narrow; out <= narrows * narrow; out += kStep) {
      const int level = LuminanceAt(pixels, Along(from, along, side * out));
      if (level < 0) return false;
      ++samples, marked += (level < threshold) != lightBars;
    }
    if (marked > kMostMarkedShare * samples) return false;
  }
  return true;
}

}  // namespace vxbarcode
