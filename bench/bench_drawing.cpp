// Drawing on a 4000 x 3000 24-bit bitmap: each shape and string converts only the pixels it can
// touch, so the cost follows the shapes, not the bitmap.
#include <benchmark/benchmark.h>

#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/font.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/gdiplus/graphics_shapes.h"

namespace {

using namespace vx::gdiplus;

constexpr INT kWidth = 4000, kHeight = 3000;

struct Canvas {
  explicit Canvas(INT width = kWidth, INT height = kHeight) {
    GdiplusStartupInput input;
    GdiplusStartup(&token, &input, nullptr);
    GdipCreateBitmapFromScan0(width, height, 0, PixelFormat24bppRGB, nullptr, &bitmap);
    GdipGetImageGraphicsContext(bitmap, &graphics);
  }
  ~Canvas() {
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(bitmap);
    GdiplusShutdown(token);
  }
  uint32_t token = 0;
  GpBitmap* bitmap = nullptr;
  GpGraphics* graphics = nullptr;
};

// 12-point Arial in black, antialiased, on a canvas.
struct TextInk {
  explicit TextInk(const Canvas& c) {
    GdipCreateFontFamilyFromName("Arial", nullptr, &family);
    GdipCreateFont(family, 12, FontStyleRegular, UnitPoint, &font);
    GdipCreateSolidFill(0xFF000000, &brush);
    GdipSetTextRenderingHint(c.graphics, TextRenderingHintAntiAlias);
  }
  ~TextInk() {
    GdipDeleteBrush(brush);
    GdipDeleteFont(font);
    GdipDeleteFontFamily(family);
  }
  TextInk(const TextInk&) = delete;
  TextInk& operator=(const TextInk&) = delete;
  GpFontFamily* family = nullptr;
  GpFont* font = nullptr;
  GpBrush* brush = nullptr;
};

// Shape i of 10,000, spread over the whole bitmap.
GpRectF ShapeAt(int i) { return {REAL((i * 397) % (kWidth - 60)), REAL((i * 211) % (kHeight - 60)), 50, 40}; }

void FillAndStrokeShapes(benchmark::State& state) {
  Canvas c;
  GpBrush* brush = nullptr;
  GpPen* pen = nullptr;
  GdipCreateSolidFill(0xFF3060C0, &brush);
  GdipCreatePen1(0xFF000000, 2, UnitPixel, &pen);
  GdipSetSmoothingMode(c.graphics, static_cast<SmoothingMode>(state.range(0)));
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      const GpRectF r = ShapeAt(i);
      if (i % 2) {
        GdipFillEllipse(c.graphics, brush, r.X, r.Y, r.Width, r.Height);
      } else {
        GdipDrawRectangle(c.graphics, pen, r.X, r.Y, r.Width, r.Height);
      }
    }
  }
  GdipDeletePen(pen);
  GdipDeleteBrush(brush);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(FillAndStrokeShapes)->Arg(SmoothingModeNone)->Arg(SmoothingModeAntiAlias)->Unit(benchmark::kMillisecond);

void DrawStrings(benchmark::State& state) {
  Canvas c;
  const TextInk ink(c);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      const GpRectF at = ShapeAt(i * 7), r{at.X, at.Y, 0, 0};
      GdipDrawString(c.graphics, "The quick brown fox", -1, ink.font, &r, nullptr, ink.brush);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(DrawStrings)->Unit(benchmark::kMillisecond);

// The threaded text row: strings drawn on 1 and 16 threads at once, each thread on a canvas and a
// font of its own, as a server's workers draw. Every drawing call passes the lock that a fork
// takes whole (platform/gdi/drawing_libraries.h), held shared: the items per second of 16 threads
// over 1 show what text drawing shares between threads (cairo's and fontconfig's own caches).
void DrawStringsOnThreads(benchmark::State& state) {
  Canvas c(800, 600);
  const TextInk ink(c);
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) {
      const GpRectF r{REAL((i * 397) % 700), REAL((i * 211) % 560), 0, 0};
      GdipDrawString(c.graphics, "The quick brown fox", -1, ink.font, &r, nullptr, ink.brush);
    }
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(DrawStringsOnThreads)->Threads(1)->Threads(16)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
