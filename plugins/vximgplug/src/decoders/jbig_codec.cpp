/*
 * JBIG bi-level images are decoded and encoded through libjbig. LooksLikeJbig screens the 20-byte
 * header; DecodeJbig screens it again, caps libjbig at the header's checked size, decodes, and
 * insists that only zero bytes follow what libjbig consumed before building the bitmap. EncodeJbig
 * has libjbig write its stream through AppendBytes into a vector.
 */
#include "decoders/jbig_codec.h"

extern "C" {
#include <jbig.h>
}

#include <algorithm>

#include "bilevel_bitmap.h"

namespace vximgplug {
namespace {

constexpr size_t kHeaderSize = 20;

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Owns one libjbig decoder state, freed on every return from DecodeJbig; copies are deleted so no
// state is freed twice.
class Decoder {
 public:
  Decoder() { jbg_dec_init(&state_); }
  ~Decoder() { jbg_dec_free(&state_); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  jbg_dec_state* operator->() { return &state_; }
  jbg_dec_state* get() { return &state_; }

 private:
  jbg_dec_state state_;
};

// A JBIG file is one image and nothing after it but zero padding: a header JBIG shares with
// other formats (an icon's directory of no image starts as one) is followed by their own bytes,
// which libjbig may take for a short image of its own and stop before.
bool OnlyPaddingAfter(const std::vector<uint8_t>& data, size_t used) {
  // Testing used against the size first keeps begin() plus used inside the vector; an empty tail
  // passes.
  return used <= data.size() && std::all_of(data.begin() + static_cast<ptrdiff_t>(used), data.end(), [](uint8_t b) { return b == 0; });
}

// libjbig's output callback: `file` is the vector handed to jbg_enc_init, and each chunk is
// appended in the order libjbig emits it.
void AppendBytes(unsigned char* start, size_t length, void* file) {
  static_cast<std::vector<uint8_t>*>(file)->insert(static_cast<std::vector<uint8_t>*>(file)->end(), start,
                                                     start + length);
}

}  // namespace

bool LooksLikeJbig(const std::vector<uint8_t>& start) {
  if (start.size() < kHeaderSize) return false;
  const uint8_t dl = start[0], d = start[1], planes = start[2], fill = start[3];
  const uint32_t width = BigEndian32(&start[4]);
  const uint32_t height = BigEndian32(&start[8]);
  const uint32_t stripeRows = BigEndian32(&start[12]);
  const uint8_t mx = start[16], my = start[17], order = start[18], options = start[19];
  return fill == 0 && planes == 1 && dl <= d && d < 32 && width > 0 && height > 0 && stripeRows > 0 &&
         mx <= 127 && my == 0 && (order & 0xF0) == 0 && (options & 0x80) == 0;
}

FIBITMAP* DecodeJbig(std::vector<uint8_t> data) {
  if (!LooksLikeJbig(data)) return nullptr;
  const uint32_t width = BigEndian32(&data[4]);
  const uint32_t height = BigEndian32(&data[8]);
  if (!DimensionsAcceptable(width, height)) return nullptr;
  Decoder decoder;
  // Tells libjbig the largest image it may accept, so a stream claiming more than the already
  // checked size is refused.
  jbg_dec_maxsize(decoder.get(), width, height);
  size_t used = 0;
  const int result = jbg_dec_in(decoder.get(), data.data(), data.size(), &used);
  if (result != JBG_EOK || jbg_dec_getplanes(decoder.get()) != 1 || !OnlyPaddingAfter(data, used)) return nullptr;
  const unsigned long w = jbg_dec_getwidth(decoder.get());
  const unsigned long h = jbg_dec_getheight(decoder.get());
  const unsigned char* image = jbg_dec_getimage(decoder.get(), 0);
  // Rows round up to whole bytes: a width of 10 takes 2 bytes a row, so a 10 by 3 image needs at
  // least 6 bytes.
  if (!image || !DimensionsAcceptable(w, h) || jbg_dec_getsize(decoder.get()) < ((w + 7) / 8) * h) return nullptr;
  return BilevelFromRows(image, static_cast<uint32_t>(w), static_cast<uint32_t>(h), (w + 7) / 8);
}

std::optional<std::vector<uint8_t>> EncodeJbig(FIBITMAP* dib, bool topRowFirst) {
  std::vector<uint8_t> rows = BlackIsOneRows(dib, topRowFirst);
  if (rows.empty()) return std::nullopt;
  std::vector<uint8_t> output;
  unsigned char* planes[1] = {rows.data()};
  jbg_enc_state state;
  jbg_enc_init(&state, FreeImage_GetWidth(dib), FreeImage_GetHeight(dib), 1, planes, AppendBytes, &output);
  jbg_enc_out(&state);
  jbg_enc_free(&state);
  if (output.empty()) return std::nullopt;
  return output;
}

}  // namespace vximgplug
