#include "scan_line_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "check_characters.h"
#include "code39_line.h"
#include "symbol_outline.h"
#include "two_of_five.h"

namespace vxbarcode {
namespace {

// About this many lines are read across the picture, as the linear library's thorough mode
// does; a symbol must be read alike on enough of them (ReadOnEnoughLines).
constexpr int kLinesAcross = 256;
// Lines of one symbol may miss in between (a blot, a crease) and drift along by a skew.
constexpr int kMissedLines = 3;
constexpr int kDriftPixels = 4;
// No page holds symbols giving this many different readings; lines that do are noise made to
// look like bars, and the reading ends there, which bounds following and folding them.
constexpr size_t kMostTracks = 4096;

// One symbol followed from line to line: where it was first and last read.
struct Track {
  LineHit first;
  int firstLine = 0;
  LineHit last;
  int lastLine = 0;
  int lines = 0;
  // Followed once when first asked for (TrackOutline), and again once the track has grown.
  mutable std::optional<SymbolOutline> outline{};
};

bool Continues(const Track& track, const LineHit& hit, int line) {
  if (track.first.type != hit.type || track.first.digits != hit.digits || track.first.reversed != hit.reversed)
    return false;
  return std::abs(hit.readStart - track.last.readStart) <= kDriftPixels + (line - track.lastLine);
}

// A symbol whose lines stopped reading for a while (a speck, a fold, a fax's lost lines) may have
// been set aside and met again as a new track: the two are one where the later one continues the
// earlier within the symbol's length across the lines.
void FoldTracks(std::vector<Track>& tracks) {
  std::sort(tracks.begin(), tracks.end(), [](const Track& a, const Track& b) { return a.firstLine < b.firstLine; });
  std::vector<Track> folded;
  for (const Track& track : tracks) {
    auto earlier = std::find_if(folded.begin(), folded.end(), [&](const Track& e) {
      return Continues(e, track.first, track.firstLine) &&
             track.firstLine - e.lastLine <= std::abs(e.first.readEnd - e.first.readStart);
    });
    if (earlier == folded.end()) {
      folded.push_back(track);
      continue;
    }
    earlier->last = track.last;
    earlier->lastLine = track.lastLine;
    earlier->lines += track.lines;
    earlier->outline.reset();
  }
  tracks = std::move(folded);
}

// The outline followed from the first or the last line that read the symbol, whichever follows
// its bars over more lines: on a 1-bit page one of them may stand where the bars' edges are ragged.
const SymbolOutline& TrackOutline(const DibPixels& pixels, const Track& track, bool vertical) {
  if (track.outline) return *track.outline;
  const SymbolOutline fromFirst =
      OutlineOf(pixels, LineReading{vertical, track.firstLine, track.first.readStart, track.first.readEnd});
  if (track.lastLine == track.firstLine) return track.outline.emplace(fromFirst);
  const SymbolOutline fromLast =
      OutlineOf(pixels, LineReading{vertical, track.lastLine, track.last.readStart, track.last.readEnd});
  return track.outline.emplace(fromLast.lines > fromFirst.lines ? fromLast : fromFirst);
}

// Read alike on enough lines that lie far enough apart; a symbol turned so far that few lines
// cross all its bars is judged by the lines that do (LeastReadSpread).
bool Confirmed(const DibPixels& pixels, const Track& track, bool vertical) {
  const int spread = track.lastLine - track.firstLine;
  if (ReadOnEnoughLines(track.lines, spread, std::abs(track.first.readEnd - track.first.readStart) + 1)) return true;
  if (track.lines < kLeastLines) return false;
  const double leastSpread = LeastReadSpread(TrackOutline(pixels, track, vertical));
  return leastSpread > 0 && spread >= leastSpread;
}

// Tracks no longer read on the last lines are done: moved aside, so that a page of many small
// symbols costs each new line only the symbols it may continue. Returns the symbols reported.
size_t Retire(const DibPixels& pixels, bool vertical, std::vector<Track>& active, std::vector<Track>& done, int line,
              int step, size_t reported) {
  auto stale = [&](const Track& t) { return line - t.lastLine > kMissedLines * step; };
  for (const Track& track : active)
    if (stale(track)) {
      reported += Confirmed(pixels, track, vertical);
      done.push_back(track);
    }
  active.erase(std::remove_if(active.begin(), active.end(), stale), active.end());
  return reported;
}

void Follow(std::vector<Track>& tracks, const LineHit& hit, int line) {
  for (Track& track : tracks) {
    if (!Continues(track, hit, line)) continue;
    track.last = hit;
    track.lastLine = line;
    ++track.lines;
    return;
  }
  tracks.push_back(Track{hit, line, hit, line, 1});
}

// A 2 of 5 symbol's pattern is simple enough to be met in a stretch of another symbol's bars that
// a line crosses slantwise from above their ends to below them: such a stretch has no quiet zone
// along its own axis.
constexpr double kQuietZoneAlongTheAxis = 7;

bool StandsAlone(const DibPixels& pixels, const Track& track, bool vertical) {
  if (track.first.type == kTypeCode39) return true;
  const SymbolOutline& outline = TrackOutline(pixels, track, vertical);
  const double read = std::abs(track.first.readEnd - track.first.readStart) + 1.0;
  return QuietBesideTheBars(pixels, outline, track.first.narrow * outline.length / read, kQuietZoneAlongTheAxis,
                            track.first.type == kTypeInverted2of5);
}

// The symbol's box from the line that follows its bars furthest.
FoundSymbol SymbolOf(const DibPixels& pixels, const Track& track, bool vertical) {
  const SymbolOutline& outline = TrackOutline(pixels, track, vertical);
  FoundSymbol found;
  found.value = track.first.digits;
  found.type = track.first.type;
  found.corners = outline.corners;
  found.skew = SkewOfTurn(outline.turn);
  found.checksum = found.type == kTypeCode39 ? Code39CheckVerifies(found.value) : TwoOfFiveCheckVerifies(found.value);
  return found;
}

// What one line shows of the symbologies read here, on its runs cut at the middle level.
struct LineReader {
  std::vector<uint8_t> luminance;
  LineRuns runs;

  std::vector<LineHit> Hits(const DibPixels& pixels, bool vertical, int line) {
    ReadLine(pixels, vertical, line, luminance, runs);
    std::vector<LineHit> hits = FindTwoOfFiveOnLine(runs);
    for (LineHit& hit : FindCode39OnLine(runs)) hits.push_back(std::move(hit));
    return hits;
  }
};

// Lines a step apart, and every line about those that read a symbol: the lines skipped before
// one and those after it while they read, so that a symbol turned so far that only a narrow band
// of lines crosses all its bars reads on enough of them.
void ReadLines(const DibPixels& pixels, bool vertical, std::vector<FoundSymbol>& found) {
  const int lineCount = vertical ? pixels.width : pixels.height;
  const int step = std::max(1, lineCount / kLinesAcross);
  LineReader reader;
  std::vector<Track> active, done;
  size_t reported = found.size();
  int line = 0, previous = -1, everyLineUntil = -1;
  while (line < lineCount && reported < kMaxSymbols && active.size() + done.size() < kMostTracks) {
    const std::vector<LineHit> hits = reader.Hits(pixels, vertical, line);
    if (!hits.empty() && line - previous > 1) {
      everyLineUntil = line;
      line = previous + 1;
      continue;
    }
    reported = Retire(pixels, vertical, active, done, line, step, reported);
    for (const LineHit& hit : hits) Follow(active, hit, line);
    previous = line;
    line += !hits.empty() || line < everyLineUntil ? 1 : step;
  }
  done.insert(done.end(), active.begin(), active.end());
  FoldTracks(done);
  for (const Track& track : done)
    if (Confirmed(pixels, track, vertical) && StandsAlone(pixels, track, vertical))
      found.push_back(SymbolOf(pixels, track, vertical));
}

}  // namespace

std::vector<FoundSymbol> ReadOnScanLines(const DibPixels& pixels, bool vertical) {
  std::vector<FoundSymbol> found;
  ReadLines(pixels, vertical, found);
  return found;
}

}  // namespace vxbarcode
