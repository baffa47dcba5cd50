// The benchmarks' ZXing-C++ peer: loads a PNG as grey through libpng's simple interface and prints
// the value of each symbol ZXing finds on it, one a line: DataMatrix symbols, or with --linear the
// linear symbologies the 1D reader reads. Linear symbols are read on rows and on columns in two
// calls, each value printed once: asked to turn the picture itself, this version of the library
// aborts on an assertion when a symbol reads both ways.
// usage: zxing_peer [--linear] PICTURE.png
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const bool linear = argc == 3 && std::strcmp(argv[1], "--linear") == 0;
  if (argc != 2 && !linear) {
    std::fprintf(stderr, "usage: zxing_peer [--linear] PICTURE.png\n");
    return 2;
  }
  const char* path = argv[argc - 1];
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    std::fprintf(stderr, "zxing_peer: %s\n", image.message);
    return 1;
  }
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "zxing_peer: %s\n", image.message);
    return 1;
  }
  const ZXing::ImageView view(pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                              ZXing::ImageFormat::Lum);
  const ZXing::BarcodeFormats formats =
      linear ? ZXing::BarcodeFormat::Codabar | ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::Code93 |
                   ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::EAN13 |
                   ZXing::BarcodeFormat::ITF | ZXing::BarcodeFormat::UPCA | ZXing::BarcodeFormat::UPCE
             : ZXing::BarcodeFormats(ZXing::BarcodeFormat::DataMatrix);
  if (!linear) {
    const auto hints = ZXing::DecodeHints().setFormats(formats).setTryHarder(true);
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) std::printf("%s\n", result.text().c_str());
    return 0;
  }
  const auto hints = ZXing::DecodeHints().setFormats(formats).setTryHarder(true).setTryRotate(false).setTryDownscale(false);
  const ZXing::ImageView columns(pixels.data(), static_cast<int>(image.height), static_cast<int>(image.width),
                                 ZXing::ImageFormat::Lum, 1, static_cast<int>(image.width));
  std::set<std::string> printed;
  for (const ZXing::ImageView& lines : {view, columns})
    for (const ZXing::Result& result : ZXing::ReadBarcodes(lines, hints))
      if (printed.insert(result.text()).second) std::printf("%s\n", result.text().c_str());
  return 0;
}
