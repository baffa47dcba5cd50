#include "sharpened.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vxbarcode {
namespace {

// A blur of about a module and a half of a photo's smallest symbols is taken away, one and a
// half times over; differences below a few grey levels are grain and are left as they are.
constexpr double kSigma = 1.5;
constexpr int kRadius = 4;
constexpr float kAmount = 1.5f;
constexpr float kLeastDifference = 6.0f;

std::array<float, 2 * kRadius + 1> Kernel() {
  std::array<float, 2 * kRadius + 1> kernel{};
  float sum = 0;
  for (int k = -kRadius; k <= kRadius; ++k)
    sum += kernel[k + kRadius] = static_cast<float>(std::exp(-k * k / (2 * kSigma * kSigma)));
  for (float& weight : kernel) weight /= sum;
  return kernel;
}

// One line of `count` values `step` apart, blurred from `from` into `to`; the ends repeat.
void BlurLine(const float* from, float* to, int count, ptrdiff_t step,
              const std::array<float, 2 * kRadius + 1>& kernel) {
  for (int i = 0; i < count; ++i) {
    float sum = 0;
    for (int k = -kRadius; k <= kRadius; ++k) sum += kernel[k + kRadius] * from[std::clamp(i + k, 0, count - 1) * step];
    to[i * step] = sum;
  }
}

}  // namespace

void Sharpen(const DibPixels& pixels, SharpenedPicture& sharpened) {
  const int w = pixels.width, h = pixels.height;
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::vector<float> grey(count), across(count), blurred(count);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = pixels.Row(y);
    float* out = grey.data() + static_cast<size_t>(y) * w;
    if (pixels.bytesPerPixel == 1)
      std::copy(row, row + w, out);
    else
      for (int x = 0; x < w; ++x) out[x] = Luminance(row + 3 * x);
  }
  const auto kernel = Kernel();
  for (int y = 0; y < h; ++y) {
    const size_t at = static_cast<size_t>(y) * w;
    BlurLine(grey.data() + at, across.data() + at, w, 1, kernel);
  }
  for (int x = 0; x < w; ++x) BlurLine(across.data() + x, blurred.data() + x, h, w, kernel);
  sharpened.levels.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const float difference = grey[i] - blurred[i];
    const float level = std::abs(difference) < kLeastDifference ? grey[i] : grey[i] + kAmount * difference;
    sharpened.levels[i] = static_cast<uint8_t>(std::clamp(std::lround(level), 0L, 255L));
  }
  sharpened.pixels = DibPixels{w, h, 1, sharpened.levels.data(), w, pixels.dpi, {}};
}

}  // namespace vxbarcode
