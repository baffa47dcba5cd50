// Maker notes, the camera maker's own block inside the EXIF directory. Most are a directory of
// entries; many point at their values by offsets counted from the TIFF header of the file they
// came from rather than from the note, so the note reads right only where it stood, or with those
// offsets moved by as much as the note moves. Cameras also keep data the note points at past its
// count (a preview directory and image), which must travel with it. Depends on the standard
// library only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vx::gdiplus::codecs::ifd {

// How a note points at its values, judged from where they actually are.
struct MakerNoteLayout {
  // The offset from the TIFF header at which the note must stand for its pointers to reach its
  // values; none for a note whose pointers count from the note itself, or that holds no directory
  // of its own. It differs from where the note stood when another writer moved the note without
  // its pointers (a Canon footer then records where they were right).
  std::optional<uint32_t> origin;
  // How many of the bytes that followed the note its pointers reach into: its values past the
  // count, the directories they lead to and theirs, a preview image a LONG points at.
  size_t reach = 0;
};

// `recorded`: where the file it was read from held the note, when known; `past`: the bytes that
// followed the note's count there, when known.
MakerNoteLayout JudgeMakerNote(const std::vector<uint8_t>& note, std::optional<uint32_t> recorded,
                               std::span<const uint8_t> past = {});

// The note and the bytes carried past its count (`carried`, the note's `noteBytes` first) as they
// must read at `offset` when its pointers counted from `origin` (from JudgeMakerNote): every
// pointer of the note and of the directories it leads to, and a Canon footer, moves by as much as
// the note moves.
std::vector<uint8_t> MakerNoteMoved(std::vector<uint8_t> carried, size_t noteBytes, uint32_t origin, uint32_t offset);

}  // namespace vx::gdiplus::codecs::ifd
