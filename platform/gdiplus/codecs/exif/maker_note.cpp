#include "platform/gdiplus/codecs/exif/maker_note.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "platform/gdiplus/codecs/byte_order.h"
#include "platform/gdiplus/codecs/exif/ifd_writer.h"

namespace vx::gdiplus::codecs::ifd {
namespace {

using Bytes = std::span<const uint8_t>;

constexpr uint16_t kMaxNoteEntries = 512;
constexpr size_t kNextLinkBytes = 4;
constexpr size_t kFooterBytes = 8;
// Where makers put the directory behind their signatures ("Panasonic\0\0\0", "SANYO\0\1\0" …);
// 0 for those that begin with it.
constexpr size_t kDirectoryStarts[] = {0, 6, 8, 10, 12, 14, 16, 18};
// Signatures whose directory stands at a fixed place that the scan above could miss: a version
// or a byte order right before the directory can read as the count of another (Sigma's version 1
// as 256 entries, Pentax's "MM" with 42 entries as a TIFF header).
struct Signature {
  std::string_view text;
  size_t directory;
};
constexpr Signature kSignatures[] = {
    {std::string_view("SIGMA\0\0\0", 8), 10},
    {std::string_view("FOVEON\0\0", 8), 10},
    {std::string_view("AOC\0", 4), 6},
    {std::string_view("Nikon\0\1", 7), 8},
};
// A TIFF header of the note's own (Nikon's, 10 bytes in) stands at most this far in.
constexpr size_t kLastOwnHeader = 18;
// Where a camera's first value lies from the end of its directory: right behind it or its link,
// after up to 28 unused bytes (PowerShot 12, Canon FV 24), or up to 12 bytes before it (a count
// that claims one entry too many).
constexpr int64_t kFirstValueFrom = -12, kFirstValueTo = 32;

struct NoteDirectory {
  size_t at = 0;
  bool bigEndian = false;
  uint16_t count = 0;
  size_t End() const { return at + 2 + kEntryBytes * count; }
};

const uint8_t* EntryOf(Bytes bytes, const NoteDirectory& d, uint16_t i) { return &bytes[d.at + 2 + kEntryBytes * i]; }

// Readers skip an entry of a type they do not know, as cameras leave blank ones.
bool KnownType(const uint8_t* entry, bool bigEndian) { return ElementSize(Get16(entry + 2, bigEndian)) != 0; }

uint64_t ValueBytes(const uint8_t* entry, bool bigEndian) {
  return uint64_t{Get32(entry + 4, bigEndian)} * ElementSize(Get16(entry + 2, bigEndian));
}

// How many entries of a directory at `at` are of known types; 0 when it is no directory: its count
// (at least `fewest`) must fit, its first entry and three in four of all be known. A directory
// that only a count suggests needs two entries; one an entry typed IFD names may hold one.
size_t KnownEntries(Bytes bytes, size_t at, bool bigEndian, uint16_t fewest = 2) {
  if (!InBounds(bytes.size(), at, 2)) return 0;
  const uint16_t count = Get16(&bytes[at], bigEndian);
  if (count < fewest || count > kMaxNoteEntries || !InBounds(bytes.size(), at + 2, kEntryBytes * count)) return 0;
  size_t known = 0;
  for (uint16_t i = 0; i < count; ++i) known += KnownType(&bytes[at + 2 + kEntryBytes * i], bigEndian) ? 1 : 0;
  const bool firstKnown = KnownType(&bytes[at + 2], bigEndian);
  return firstKnown && known * 4 >= size_t{count} * 3 ? known : 0;
}

std::optional<NoteDirectory> DirectoryAt(Bytes bytes, size_t at, bool bigEndian, uint16_t fewest = 2) {
  if (KnownEntries(bytes, at, bigEndian, fewest) == 0) return std::nullopt;
  return NoteDirectory{at, bigEndian, Get16(&bytes[at], bigEndian)};
}

// A directory at `at` in the byte order that gives it more known entries.
std::optional<NoteDirectory> DirectoryInEitherOrder(Bytes note, size_t at) {
  const size_t little = KnownEntries(note, at, false), big = KnownEntries(note, at, true);
  if (little == 0 && big == 0) return std::nullopt;
  return DirectoryAt(note, at, big > little);
}

// Whether a TIFF header ("II*\0" or "MM\0*" and an offset) stands at `at`: its byte order, big-endian
// or not.
std::optional<bool> TiffHeaderAt(Bytes bytes, size_t at) {
  if (!InBounds(bytes.size(), at, 8)) return std::nullopt;
  const uint8_t* p = &bytes[at];
  if (p[0] == 'I' && p[1] == 'I' && p[2] == 42 && p[3] == 0) return false;
  if (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 42) return true;
  return std::nullopt;
}

// A TIFF header of the note's own whose first directory is there: its pointers count from that
// header (Nikon's type 3, 10 bytes in, behind "Nikon\0" and a version).
struct OwnHeader {
  size_t at = 0;
  NoteDirectory directory;
};

std::optional<OwnHeader> FindOwnHeader(Bytes note) {
  for (size_t at = 2; at <= kLastOwnHeader; at += 2) {
    const std::optional<bool> bigEndian = TiffHeaderAt(note, at);
    if (!bigEndian) continue;
    const uint64_t first = uint64_t{at} + Get32(&note[at + 4], *bigEndian);
    if (first < at + 8 || first >= note.size()) continue;
    if (const auto d = DirectoryAt(note, static_cast<size_t>(first), *bigEndian)) return OwnHeader{at, *d};
  }
  return std::nullopt;
}

std::optional<NoteDirectory> AtSignature(Bytes note) {
  for (const Signature& s : kSignatures)
    if (note.size() >= s.text.size() && std::equal(s.text.begin(), s.text.end(), note.begin()))
      return DirectoryInEitherOrder(note, s.directory);
  return std::nullopt;
}

// The note's own directory: the one its own TIFF header names, the one its maker's signature
// places, else at the first place a directory can stand.
std::optional<NoteDirectory> FindDirectory(Bytes note) {
  if (const std::optional<OwnHeader> own = FindOwnHeader(note)) return own->directory;
  if (const std::optional<NoteDirectory> placed = AtSignature(note)) return placed;
  for (size_t at : kDirectoryStarts)
    if (const std::optional<NoteDirectory> d = DirectoryInEitherOrder(note, at)) return d;
  return std::nullopt;
}

// A value of the note's directory that lies outside its entry: where its pointer is, where it
// points, how long it is. An entry of type IFD counts as its directory's entry count.
struct Value {
  size_t field = 0;
  uint32_t pointer = 0;
  uint64_t bytes = 0;
};

std::vector<Value> ValuesOf(Bytes note, const NoteDirectory& d) {
  std::vector<Value> values;
  for (uint16_t i = 0; i < d.count; ++i) {
    const uint8_t* entry = EntryOf(note, d, i);
    if (!KnownType(entry, d.bigEndian)) continue;
    const uint64_t bytes = ValueBytes(entry, d.bigEndian);
    const bool subDirectory = Get16(entry + 2, d.bigEndian) == kTypeIfd && bytes == 4;
    if (bytes > 4 || subDirectory)
      values.push_back({d.at + 2 + kEntryBytes * i + 8, Get32(entry + 8, d.bigEndian), subDirectory ? 2 : bytes});
  }
  return values;
}

// How the values sit when a pointer p reaches carried byte p - base: how many lie wholly inside
// the bytes at hand, whether the first begins where cameras begin it, and how far that is from
// right behind the directory or its link.
struct Placement {
  size_t inside = 0;
  int64_t gap = 0;  // first value's start less the directory's end
  bool Snug() const { return gap >= kFirstValueFrom && gap <= kFirstValueTo; }
  int64_t Miss() const { return std::min(std::abs(gap), std::abs(gap - int64_t{kNextLinkBytes})); }
};

Placement PlaceAt(const std::vector<Value>& values, const NoteDirectory& d, int64_t base, size_t available) {
  Placement p;
  int64_t first = INT64_MAX;
  for (const Value& v : values) {
    const int64_t at = int64_t{v.pointer} - base;
    first = std::min(first, at);
    if (at >= 0 && uint64_t(at) + v.bytes <= available) ++p.inside;
  }
  p.gap = first - static_cast<int64_t>(d.End());
  return p;
}

bool Better(const Placement& a, const Placement& b) {
  if (a.inside != b.inside) return a.inside > b.inside;
  if (a.Snug() != b.Snug()) return a.Snug();
  return a.Miss() < b.Miss();
}

// Canon notes end with a TIFF-like footer in their own byte order that records where the note
// stood when its pointers were right.
std::optional<uint32_t> Footer(Bytes note, bool bigEndian) {
  if (note.size() < kFooterBytes) return std::nullopt;
  const size_t at = note.size() - kFooterBytes;
  if (TiffHeaderAt(note, at) != bigEndian) return std::nullopt;
  return Get32(&note[at + 4], bigEndian);
}

// A recorded footer is wrong when the pointers, counted from where the note stood, make its last
// value end right at the footer (or a padding byte before it): a writer moved the pointers and
// left the footer.
bool FooterIsStale(Bytes note, const std::vector<Value>& values, uint32_t stood) {
  const auto last = std::max_element(values.begin(), values.end(),
                                     [](const Value& a, const Value& b) { return a.pointer < b.pointer; });
  if (last == values.end()) return false;
  const int64_t end = int64_t{last->pointer} - stood + static_cast<int64_t>(last->bytes);
  const int64_t footerAt = static_cast<int64_t>(note.size() - kFooterBytes);
  return end == footerAt || end + 1 == footerAt;
}

std::optional<uint32_t> AsOrigin(int64_t base) {
  if (base <= 0 || base > int64_t{UINT32_MAX}) return std::nullopt;
  return static_cast<uint32_t>(base);
}

// Where the pointers of a note that stood at `stood` count from: there, unless they make its first
// value begin inside its own directory, where no camera puts it; then a writer moved the note
// without its pointers, and they count from where the values begin right behind the directory
// (or its link) and all lie inside the note, as exiftool's "fix by N" finds them. Values outside
// the note may be a camera's own (past its count, before it): they leave the note where it stood.
uint32_t FromWhereItStood(const std::vector<Value>& values, const NoteDirectory& d, uint32_t stood, size_t noteBytes,
                          size_t available) {
  const Placement there = PlaceAt(values, d, stood, available);
  const bool insideDirectory = there.gap < kFirstValueFrom && there.gap + static_cast<int64_t>(d.End()) >= 0;
  if (!insideDirectory) return stood;
  for (int64_t behind : {int64_t{kNextLinkBytes}, int64_t{0}}) {
    const int64_t base = int64_t{stood} + there.gap - behind;
    if (PlaceAt(values, d, base, noteBytes).inside == values.size() && AsOrigin(base)) return *AsOrigin(base);
  }
  return stood;
}

// Where the pointers of a note whose place is not known count from: the place that puts the most
// values inside it, where cameras put the first (after the directory, or so that the last ends
// with the note).
std::optional<int64_t> GuessedBase(const std::vector<Value>& values, const NoteDirectory& d, size_t noteBytes) {
  constexpr size_t kEndsTried = 3;
  std::vector<int64_t> ends;
  int64_t lowest = INT64_MAX;
  for (const Value& v : values) {
    ends.push_back(int64_t{v.pointer} + static_cast<int64_t>(v.bytes));
    lowest = std::min<int64_t>(lowest, v.pointer);
  }
  std::sort(ends.begin(), ends.end(), std::greater<>());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  std::vector<int64_t> bases;
  const int64_t directoryEnd = static_cast<int64_t>(d.End());
  bases.push_back(lowest - directoryEnd - static_cast<int64_t>(kNextLinkBytes));
  bases.push_back(lowest - directoryEnd);
  for (size_t i = 0; i < ends.size() && i < kEndsTried; ++i) bases.push_back(ends[i] - static_cast<int64_t>(noteBytes));
  std::optional<int64_t> best;
  Placement bestPlacement;
  for (int64_t base : bases) {
    if (!AsOrigin(base)) continue;
    const Placement p = PlaceAt(values, d, base, noteBytes);
    if (!best || Better(p, bestPlacement)) best = base, bestPlacement = p;
  }
  if (!best || bestPlacement.inside * 2 < values.size()) return std::nullopt;
  return best;
}

// Every pointer of a note that moves with it, and what its pointers reach, counting a pointer p as
// carried byte p - base: its values, the directories it leads to (an entry of type IFD, a LONG
// that lands on a directory, UNDEFINED bytes that hold one) and theirs, and the images a LONG
// points at with the length another LONG of its directory gives.
struct PointerWalk {
  static constexpr int kMaxDepth = 3;
  static constexpr size_t kMaxDirectories = 64;  // cameras nest a handful; hostile notes may nest thousands
  PointerWalk(Bytes carried, bool bigEndianNote, int64_t pointerBase)
      : bytes(carried), bigEndian(bigEndianNote), base(pointerBase) {}

  Bytes bytes;
  bool bigEndian = false;
  int64_t base = 0;
  std::vector<size_t> fields;
  std::vector<std::pair<uint64_t, uint64_t>> reached;
  std::vector<NoteDirectory> visited;

  std::optional<uint64_t> Target(uint32_t pointer, uint64_t size) const {
    const int64_t at = int64_t{pointer} - base;
    if (at <= 0 || !InBounds(bytes.size(), static_cast<uint64_t>(at), size)) return std::nullopt;
    return static_cast<uint64_t>(at);
  }

  // A directory never begins among the entries of one already walked.
  bool AmongWalkedEntries(uint64_t at) const {
    return std::any_of(visited.begin(), visited.end(),
                       [at](const NoteDirectory& v) { return at > v.at && at < v.End() + kNextLinkBytes; });
  }

  // Every value of a directory the walk follows could lie in the bytes at hand: numbers or
  // samples taken for one (a table of small numbers reads as entries of known types) claim
  // values larger than all of them.
  bool ValuesCouldFit(const NoteDirectory& d) const {
    for (uint16_t i = 0; i < d.count; ++i)
      if (ValueBytes(EntryOf(bytes, d, i), bigEndian) > bytes.size()) return false;
    return true;
  }

  std::optional<NoteDirectory> SubDirectoryAt(const uint8_t* entry) const {
    const uint16_t type = Get16(entry + 2, bigEndian);
    const uint64_t size = ValueBytes(entry, bigEndian);
    const bool pointer = size == 4 && IsPointerType(type);
    if (!pointer && !(type == kTypeUndefined && size > 4)) return std::nullopt;
    const std::optional<uint64_t> at = Target(Get32(entry + 8, bigEndian), 2);
    if (!at || AmongWalkedEntries(*at)) return std::nullopt;
    const std::optional<NoteDirectory> d = DirectoryAt(bytes, static_cast<size_t>(*at), bigEndian, type == kTypeIfd ? 1 : 2);
    return d && ValuesCouldFit(*d) ? d : std::nullopt;
  }

  // An entry typed IFD is an offset whatever it leads to.
  bool IfdTyped(const uint8_t* entry) const {
    return Get16(entry + 2, bigEndian) == kTypeIfd && Get32(entry + 4, bigEndian) == 1;
  }

  // A JPEG image a LONG of the directory points at, and the length another LONG gives it.
  std::optional<std::pair<uint64_t, uint64_t>> ImageAt(const NoteDirectory& d, const uint8_t* entry) const {
    constexpr uint8_t kStart[] = {0xFF, 0xD8, 0xFF};
    const uint16_t type = Get16(entry + 2, bigEndian);
    if ((type != kTypeLong && type != kTypeSignedLong) || Get32(entry + 4, bigEndian) != 1) return std::nullopt;
    const std::optional<uint64_t> at = Target(Get32(entry + 8, bigEndian), sizeof kStart);
    if (!at || !std::equal(std::begin(kStart), std::end(kStart), bytes.begin() + static_cast<ptrdiff_t>(*at)))
      return std::nullopt;
    for (uint16_t i = 0; i < d.count; ++i) {
      const uint8_t* other = EntryOf(bytes, d, i);
      if (other == entry || Get16(other + 2, bigEndian) != kTypeLong || Get32(other + 4, bigEndian) != 1) continue;
      const uint64_t length = Get32(other + 8, bigEndian);
      if (length >= 4 && InBounds(bytes.size(), *at, length) && bytes[*at + length - 2] == 0xFF &&
          bytes[*at + length - 1] == 0xD9)
        return std::pair{*at, *at + length};
    }
    return std::nullopt;
  }

  void Collect(const NoteDirectory& d, int depth) {
    if (depth > kMaxDepth || visited.size() >= kMaxDirectories ||
        std::any_of(visited.begin(), visited.end(), [&d](const NoteDirectory& v) { return v.at == d.at; }))
      return;
    visited.push_back(d);
    reached.emplace_back(d.at, d.End() + kNextLinkBytes);
    for (uint16_t i = 0; i < d.count; ++i) {
      const uint8_t* entry = EntryOf(bytes, d, i);
      if (!KnownType(entry, bigEndian)) continue;
      const size_t field = d.at + 2 + kEntryBytes * i + 8;
      const uint64_t size = ValueBytes(entry, bigEndian);
      if (size > 4) {
        fields.push_back(field);
        if (const std::optional<uint64_t> at = Target(Get32(entry + 8, bigEndian), size)) reached.emplace_back(*at, *at + size);
      }
      if (const std::optional<NoteDirectory> sub = SubDirectoryAt(entry)) {
        fields.push_back(field);
        Collect(*sub, depth + 1);
      } else if (const auto image = ImageAt(d, entry)) {
        fields.push_back(field);
        reached.push_back(*image);
      } else if (IfdTyped(entry)) {
        fields.push_back(field);
      }
    }
  }

  void Walk(const NoteDirectory& d) {
    Collect(d, 0);
    std::sort(fields.begin(), fields.end());
    fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
  }
};

std::vector<uint8_t> Joined(Bytes note, Bytes past) {
  std::vector<uint8_t> bytes(note.begin(), note.end());
  bytes.insert(bytes.end(), past.begin(), past.end());
  return bytes;
}

size_t Reach(Bytes carried, size_t noteBytes, const NoteDirectory& d, int64_t base) {
  PointerWalk walk(carried, d.bigEndian, base);
  walk.Walk(d);
  uint64_t end = noteBytes;
  for (const auto& [from, to] : walk.reached) end = std::max<uint64_t>(end, std::min<uint64_t>(to, carried.size()));
  return static_cast<size_t>(end - noteBytes);
}

// The base a note's pointers count from (carried byte p - base), and whether that base is a place
// in the file (the note's origin) or the note itself.
struct Base {
  int64_t base = 0;
  bool fromHeader = false;
};

std::optional<Base> BaseOf(Bytes note, const NoteDirectory& d, std::optional<uint32_t> recorded, size_t available) {
  // A TIFF header of the note's own that names its directory is what its pointers count from.
  if (const std::optional<OwnHeader> header = FindOwnHeader(note); header && header->directory.at == d.at)
    return Base{-static_cast<int64_t>(header->at), false};
  const std::vector<Value> values = ValuesOf(note, d);
  if (values.empty()) return std::nullopt;
  const Placement own = PlaceAt(values, d, 0, available);
  const std::optional<uint32_t> footer = Footer(note, d.bigEndian);
  if (recorded) {
    if (footer && *footer != *recorded && !FooterIsStale(note, values, *recorded)) return Base{*footer, true};
    if (Better(own, PlaceAt(values, d, *recorded, available))) return Base{0, false};
    return Base{FromWhereItStood(values, d, *recorded, note.size(), available), true};
  }
  const std::optional<int64_t> guessed = footer ? std::optional<int64_t>(*footer) : GuessedBase(values, d, note.size());
  if (!guessed || !Better(PlaceAt(values, d, *guessed, note.size()), own)) return Base{0, false};
  return Base{*guessed, true};
}

void Set32(uint8_t* p, uint32_t v, bool bigEndian) {
  for (int i = 0; i < 4; ++i) p[bigEndian ? 3 - i : i] = static_cast<uint8_t>(v >> (8 * i));
}

// A Canon footer moves with the pointers: readers that honour it count them from there.
void MoveFooter(std::vector<uint8_t>& carried, size_t noteBytes, int64_t shift) {
  if (noteBytes < kFooterBytes) return;
  const size_t at = noteBytes - kFooterBytes;
  const std::optional<bool> bigEndian = TiffHeaderAt(carried, at);
  if (!bigEndian) return;
  const int64_t moved = int64_t{Get32(&carried[at + 4], *bigEndian)} + shift;
  if (moved >= 0 && moved <= int64_t{UINT32_MAX}) Set32(&carried[at + 4], static_cast<uint32_t>(moved), *bigEndian);
}

}  // namespace

MakerNoteLayout JudgeMakerNote(const std::vector<uint8_t>& note, std::optional<uint32_t> recorded,
                               std::span<const uint8_t> past) {
  const std::optional<NoteDirectory> d = FindDirectory(note);
  if (!d) return {};
  const std::optional<Base> base = BaseOf(note, *d, recorded, note.size() + past.size());
  if (!base) return {};
  MakerNoteLayout layout;
  if (base->fromHeader) layout.origin = AsOrigin(base->base);
  if (base->fromHeader && !layout.origin) return {};
  if (!past.empty()) layout.reach = Reach(Joined(note, past), note.size(), *d, base->base);
  return layout;
}

std::vector<uint8_t> MakerNoteMoved(std::vector<uint8_t> carried, size_t noteBytes, uint32_t origin, uint32_t offset) {
  const Bytes note(carried.data(), std::min(noteBytes, carried.size()));
  const std::optional<NoteDirectory> d = FindDirectory(note);
  if (!d || origin == offset) return carried;
  const int64_t shift = int64_t{offset} - int64_t{origin};
  PointerWalk walk(carried, d->bigEndian, origin);
  walk.Walk(*d);
  std::vector<uint8_t> moved = carried;
  for (size_t field : walk.fields) {
    const int64_t pointer = int64_t{Get32(&carried[field], d->bigEndian)} + shift;
    if (pointer < 0 || pointer > int64_t{UINT32_MAX}) return carried;
    Set32(&moved[field], static_cast<uint32_t>(pointer), d->bigEndian);
  }
  MoveFooter(moved, note.size(), shift);
  return moved;
}

}  // namespace vx::gdiplus::codecs::ifd
