// A TIFF page reads exactly, or is refused alike on both routes: pages whose tags contradict their
// samples (RGB of one sample, CMYK of three, inks other than CMYK), whose strips do not hold what
// the tags say, or that pass the size limits are refused with the same status through the format
// plug-in as through the platform (the plug-in once handed them to FreeImage, which made pixels
// of what it found); pages libtiff reads with no more than warnings (a RowsPerStrip above the
// height, fax lines shorter than the width, a fax strip that ends early) read on both routes as
// ImageMagick reads them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/loading_test_support.h"
#include "engine/saving_test_support.h"
#include "support/required_tool.h"

namespace vx::engine {
namespace {

using namespace test_support;
using saving_test::Shell;

// Hand-made pages of 8 x 6 pixels (`make KIND OUT`), and changes to a file's first directory
// (`cut FILE`: its first strip's byte count halved; `widen FILE`: its width 8 pixels more).
constexpr const char* kPagesScript = R"(
import struct, sys
def tiff(path, w, h, tags, data):
    tags = {**tags, 256: (4, [w]), 257: (4, [h]), 273: (4, [8]), 279: (4, [len(data)])}
    data += b'\0' * (len(data) % 2)
    ifd_at = 8 + len(data)
    tail_at = ifd_at + 2 + 12 * len(tags) + 4
    entries, tail = b'', b''
    for tag in sorted(tags):
        kind, values = tags[tag]
        raw = struct.pack('<%d%s' % (len(values), 'H' if kind == 3 else 'I'), *values)
        if len(raw) <= 4:
            entries += struct.pack('<HHI', tag, kind, len(values)) + raw.ljust(4, b'\0')
        else:
            entries += struct.pack('<HHII', tag, kind, len(values), tail_at + len(tail))
            tail += raw
    ifd = struct.pack('<H', len(tags)) + entries + struct.pack('<I', 0)
    open(path, 'wb').write(b'II*\0' + struct.pack('<I', ifd_at) + data + ifd + tail)
def entries_of(d):
    ifd = struct.unpack('<I', d[4:8])[0]
    for i in range(struct.unpack('<H', d[ifd:ifd + 2])[0]):
        at = ifd + 2 + 12 * i
        yield at, struct.unpack('<HHI', d[at:at + 8])
def patch(path, tag, change):
    d = bytearray(open(path, 'rb').read())
    for at, (t, kind, count) in entries_of(d):
        if t == tag:
            form = '<H' if kind == 3 else '<I'
            size = struct.calcsize(form)
            d[at + 8:at + 8 + size] = struct.pack(form, change(struct.unpack(form, d[at + 8:at + 8 + size])[0]))
    open(path, 'wb').write(d)
w, h = 8, 6
rgb = bytes((x * 30 + y * 7 + c * 50) % 256 for y in range(h) for x in range(w) for c in range(3))
cmyk = bytes((x * 30 + y * 7 + c * 50) % 256 for y in range(h) for x in range(w) for c in range(4))
grey = bytes((x * 30 + y * 7) % 256 for y in range(h) for x in range(w))
rgb_tags = {258: (3, [8, 8, 8]), 259: (3, [1]), 262: (3, [2]), 277: (3, [3])}
kind, out = sys.argv[1], sys.argv[2]
if kind == 'cut':
    patch(out, 279, lambda count: count // 2)
elif kind == 'widen':
    patch(out, 256, lambda width: width + 8)
elif kind == 'rows-above-height':
    tiff(out, w, h, {**rgb_tags, 278: (4, [1000])}, rgb)
elif kind == 'rows-below-one-strip':
    tiff(out, w, h, {**rgb_tags, 278: (4, [2])}, rgb)
elif kind == 'rgb-one-sample':
    tiff(out, w, h, {258: (3, [8]), 259: (3, [1]), 262: (3, [2]), 277: (3, [1]), 278: (4, [h])}, grey)
elif kind == 'cmyk-three-samples':
    tiff(out, w, h, {258: (3, [8, 8, 8]), 259: (3, [1]), 262: (3, [5]), 277: (3, [3]), 278: (4, [h])}, rgb)
elif kind == 'inks-not-cmyk':
    tiff(out, w, h, {258: (3, [8] * 4), 259: (3, [1]), 262: (3, [5]), 277: (3, [4]), 278: (4, [h]), 332: (3, [2])}, cmyk)
elif kind == 'tall-bilevel':
    tall = 65537
    tiff(out, 1, tall, {258: (3, [1]), 259: (3, [1]), 262: (3, [0]), 277: (3, [1]), 278: (4, [tall])},
         bytes(0x80 if y % 7 == 0 else 0 for y in range(tall)))
)";

struct VerdictCase {
  const char* name;
  const char* make;  // shell command writing {} in the folder, from photo.png and pages.py
  vexiro::VexiroStatus status;  // OK: the page reads as ImageMagick reads it
};

const VerdictCase kCases[] = {
    {"rows-above-height.tif", "/usr/bin/python3 pages.py rows-above-height {}", vexiro::OK},
    {"g3-lines-short.tif", "convert photo.png -type bilevel -compress Fax {} && /usr/bin/python3 pages.py widen {}",
     vexiro::OK},
    {"g4-strip-cut.tif", "convert photo.png -type bilevel -compress Group4 {} && /usr/bin/python3 pages.py cut {}",
     vexiro::OK},
    {"rows-below-one-strip.tif", "/usr/bin/python3 pages.py rows-below-one-strip {}", vexiro::GenericError},
    {"rgb-one-sample.tif", "/usr/bin/python3 pages.py rgb-one-sample {}", vexiro::GenericError},
    {"cmyk-three-samples.tif", "/usr/bin/python3 pages.py cmyk-three-samples {}", vexiro::GenericError},
    {"inks-not-cmyk.tif", "/usr/bin/python3 pages.py inks-not-cmyk {}", vexiro::GenericError},
    {"lzw-strip-cut.tif", "convert photo.png -type TrueColor -compress LZW {} && /usr/bin/python3 pages.py cut {}",
     vexiro::GenericError},
    // Past the 65535 pixels a side every route holds to.
    {"g4-1x65537.tif", "/usr/bin/python3 pages.py tall-bilevel tall.tif && tiffcp -c g4 tall.tif {}", vexiro::OutOfMemory},
};

class TiffPageVerdicts : public LoadingTest {
 protected:
  void SetUp() override {
    LoadingTest::SetUp();
    for (const char* tool : {"tiffcp", "compare"}) VX_REQUIRE_TOOL(tool);
    ASSERT_FALSE(fixtures_.Draw("-size 64x48 gradient:white-black -type TrueColor -depth 8", "photo.png").empty());
    std::ofstream(fixtures_.File("pages.py")) << kPagesScript;
  }

  std::string Make(const VerdictCase& c) {
    std::string command = c.make;
    const std::string path = fixtures_.File(c.name);
    for (size_t at = command.find("{}"); at != std::string::npos; at = command.find("{}", at + path.size()))
      command.replace(at, 2, "'" + path + "'");
    Shell("cd '" + fixtures_.File("") + "' && " + command);
    return path;
  }
};

TEST_F(TiffPageVerdicts, EveryPageReadsExactlyOrIsRefusedAlikeOnBothRoutes) {
  for (const VerdictCase& c : kCases) {
    const std::string path = Make(c);
    ASSERT_TRUE(std::filesystem::exists(path)) << c.name;
    for (const bool throughPlugin : {true, false}) {
      const std::string route = std::string(c.name) + (throughPlugin ? " through the plug-in" : " through the platform");
      engine_->DisableVximgplugCodecs(!throughPlugin);
      const int32_t id = engine_->CreateImageFromFile(path);
      EXPECT_EQ(engine_->GetStat(), c.status) << route;
      if (c.status != vexiro::OK) {
        EXPECT_EQ(id, 0) << route;
        continue;
      }
      ASSERT_NE(id, 0) << route;
      const std::string mine = fixtures_.File("mine.png");
      ASSERT_EQ(engine_->SaveAsPNG(mine), vexiro::OK) << route;
      EXPECT_EQ(Shell("compare -quiet -metric AE '" + path + "' '" + mine + "' null: 2>&1"), "0") << route;
      engine_->CloseImage(id);
    }
  }
}

}  // namespace
}  // namespace vx::engine
