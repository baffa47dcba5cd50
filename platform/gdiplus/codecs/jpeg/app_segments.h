// APPn segments of a JPEG file that no property item stands for, carried as one item so that a
// JPEG save writes them again: APP1 segments that are neither EXIF nor the main XMP packet
// (extended XMP, the parts of a packet over 64 KB that the main packet declares; FLIR's thermal
// data), APP2 segments that are neither the ICC profile nor a multi-picture index (FlashPix),
// Kodak's Meta (APP3), Ducky and PictureInfo (APP12) and the others of APP3 to APP12 and APP15.
// JFIF, EXIF, the main XMP packet, the ICC profile, Photoshop's resources and Adobe's colour
// transform (APP14) belong to the writer or to items of their own; a multi-picture index gives
// the offsets of pictures in the file it came from. Header-only and free of library types, so
// the platform's JPEG codec and the format plug-in keep the same ones.
#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/gdiplus/codecs/jpeg/xmp_segment.h"

namespace vx::codecs::app_segments {

// The segments, each as the file holds it: 0xFF, its marker, its 16-bit length, its payload.
constexpr uint16_t kAppSegmentsItem = 0x5F7E;
constexpr size_t kMaxPayload = 65533;

// Whether the payload begins with `signature`, its terminating zero included.
template <size_t N>
bool Signed(std::span<const uint8_t> payload, const char (&signature)[N]) {
  return payload.size() >= N && std::memcmp(payload.data(), signature, N) == 0;
}

inline bool Kept(uint8_t marker, std::span<const uint8_t> payload) {
  constexpr uint8_t kApp1 = 0xE1, kApp2 = 0xE2, kApp3 = 0xE3, kApp12 = 0xEC, kApp15 = 0xEF;
  if (marker == kApp1) return !Signed(payload, "Exif") && !Signed(payload, xmp::kXmpSignature);
  if (marker == kApp2) return !Signed(payload, "ICC_PROFILE") && !Signed(payload, "MPF");
  return (marker >= kApp3 && marker <= kApp12) || marker == kApp15;
}

inline void Append(std::vector<uint8_t>& segments, uint8_t marker, std::span<const uint8_t> payload) {
  if (payload.size() > kMaxPayload) return;
  const size_t length = payload.size() + 2;
  segments.insert(segments.end(), {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
  segments.insert(segments.end(), payload.begin(), payload.end());
}

// Calls `visit(marker, payload)` for each whole segment of an item's value, in order, as long as
// each is one Kept would keep; stops at the first that is not.
template <class Visit>
void ForEach(std::span<const uint8_t> segments, Visit visit) {
  size_t at = 0;
  while (segments.size() - at >= 4 && segments[at] == 0xFF) {
    const size_t length = size_t{segments[at + 2]} << 8 | segments[at + 3];
    if (length < 2 || length - 2 > segments.size() - at - 4) return;
    const std::span<const uint8_t> payload = segments.subspan(at + 4, length - 2);
    if (!Kept(segments[at + 1], payload)) return;
    visit(segments[at + 1], payload);
    at += 2 + length;
  }
}

}  // namespace vx::codecs::app_segments
