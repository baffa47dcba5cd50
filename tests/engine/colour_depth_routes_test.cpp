// Colour and depth as the file holds them, the same through the format plug-in and the platform:
// CMYK JPEGs and TIFFs from ImageMagick and Pillow (with and without their CMYK profile, and one
// whose profile is of RGB, with and without alpha), TIFFs of every sample layout libtiff reads
// (planes, tiles of 1 to 16 bits and palettes, grey with alpha, white-is-zero grey, associated
// alpha; integers of 2 to 32 bits, signed and void ones, floats of 16, 24, 32 and 64 bits, a
// 16-bit palette), the profiles savers write beside grey and colour samples, a palette's
// transparency, and the JPEG decode itself. lcms2 (through Pillow's ImageCms) and ImageMagick judge
// the RGB made of CMYK files, exiftool what the saved files declare, libtiff (tiff2rgba) and
// ImageMagick the samples, djpeg the decoded JPEG bytes. Where ImageMagick misreads a layout (its
// 24-bit integers, signed samples, which it offsets by half their range), the file is written by
// hand beside the file ImageMagick reads right that holds the same values.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "engine/loading_test_support.h"
#include "engine/saving_test_support.h"
#include "support/required_tool.h"

namespace vx::engine {
namespace {

using namespace test_support;
using saving_test::Shell;

constexpr const char* kCmykProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
constexpr const char* kSrgbProfile = "/usr/share/color/icc/ghostscript/srgb.icc";
constexpr const char* kGreyProfile = "/usr/share/color/icc/ghostscript/sgray.icc";
constexpr int32_t k1bppIndexed = 0x30101, k4bppIndexed = 0x30402, k8bppIndexed = 0x30803, k24bppRGB = 0x21808, k32bppARGB = 0x26200A, k48bppRGB = 0x10300C,
                  k64bppARGB = 0x34400D;
constexpr int32_t kRgb = 1, kCmyk = 2, kGrey = 3, kYCbCr = 4, kYcck = 5;

const std::string kColourData = std::string(VEXIRO_TEST_DATA_DIR) + "/colour/";

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// PSNR in dB of `ours` against what lcms2 makes of `source` through its own CMYK profile, or,
// where it embeds none (or one of another colour space), ImageMagick's conversion by the
// complement rule. With a third argument `ours` is judged through its own embedded profile too:
// both pictures are turned into sRGB by lcms2 through the profile each carries.
constexpr const char* kPsnrScript = R"(
import io, math, subprocess, sys
from PIL import Image, ImageChops, ImageCms
srgb = ImageCms.createProfile('sRGB')
def through_profile(image):
    icc = image.info.get('icc_profile')
    return ImageCms.profileToProfile(image, ImageCms.ImageCmsProfile(io.BytesIO(icc)), srgb, outputMode='RGB')
source, ours = sys.argv[1], Image.open(sys.argv[2])
if len(sys.argv) > 3:
    reference, ours = through_profile(Image.open(source)), through_profile(ours)
else:
    ours = ours.convert('RGB')
    icc = Image.open(source).info.get('icc_profile')
    if icc and icc[16:20] == b'CMYK':
        reference = through_profile(Image.open(source))
    else:
        png = subprocess.run(['convert', source, '-colorspace', 'sRGB', '-depth', '8', 'png:-'], capture_output=True).stdout
        reference = Image.open(io.BytesIO(png)).convert('RGB')
histogram = ImageChops.difference(reference, ours).histogram()
mse = sum((i % 256) ** 2 * n for i, n in enumerate(histogram)) / (3 * ours.size[0] * ours.size[1])
print(99 if mse == 0 else round(10 * math.log10(255 * 255 / mse), 1))
)";

// A TIFF page of 16-bit palette indices (its colour map 3 x 65536 entries), which no common tool
// writes.
constexpr const char* kPalette16Script = R"(
import struct, sys
w, h = 8, 4
data = struct.pack('<%dH' % (w * h), *[(x * 4099 + y * 9001) % 65536 for y in range(h) for x in range(w)])
cmap = struct.pack('<%dH' % (3 * 65536), *([i * 7 % 65536 for i in range(65536)] + [65535 - i for i in range(65536)] +
                                           [i * 13 % 65536 for i in range(65536)]))
entries = []
def entry(tag, kind, count, value):
    entries.append(struct.pack('<HHIHH', tag, kind, count, value, 0) if kind == 3 and count == 1 else
                   struct.pack('<HHII', tag, kind, count, value))
for tag, value in ((256, w), (257, h), (258, 16), (259, 1), (262, 3)):
    entry(tag, 3, 1, value)
entry(273, 4, 1, 8); entry(277, 3, 1, 1); entry(278, 3, 1, h); entry(279, 4, 1, len(data))
entry(320, 3, 3 * 65536, 8 + len(data))
ifd = struct.pack('<H', len(entries)) + b''.join(entries) + struct.pack('<I', 0)
open(sys.argv[1], 'wb').write(b'II*\x00' + struct.pack('<I', 8 + len(data) + len(cmap)) + data + cmap + ifd)
)";

// TIFF pages of layouts ImageMagick misreads or no tool writes, from a 16-bit PGM or PPM (P5, P6):
// `void16` (SampleFormat 4), `signed16` (SampleFormat 2, with a twin of the same bytes marked
// unsigned), `int24` (24-bit integers, each sample scaled from 16 bits exactly), `miniswhite8a`
// (8-bit white-is-zero grey with associated alpha: the light premultiplied, counted from white),
// `ycbcr420` (uncompressed YCbCr, chroma halved both ways: one sample of each per 2 x 2 block).
constexpr const char* kHandTiffScript = R"(
import struct, sys
kind, source, out = sys.argv[1:4]
data = open(source, 'rb').read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    end = at
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[at:end]); at = end
w, h, spp = int(fields[1]), int(fields[2]), 3 if fields[0] == b'P6' else 1
values = struct.unpack('>%dH' % (w * h * spp), data[at + 1:at + 1 + 2 * w * h * spp])
def write(path, bits, sample_format, samples, photometric=None, alpha=None, tags=()):
    count = len(samples)
    samples += b'\0' * (len(samples) % 2)
    channels = spp + (1 if alpha else 0)
    entries, tail, base = [], b'', 8 + len(samples)
    def entry(tag, kind, values):
        nonlocal tail
        raw = struct.pack('<%d%s' % (len(values), 'H' if kind == 3 else 'I'), *values)
        if len(raw) <= 4:
            entries.append(struct.pack('<HHI', tag, kind, len(values)) + raw.ljust(4, b'\0'))
        else:
            entries.append(struct.pack('<HHII', tag, kind, len(values), base + len(tail)))
            tail += raw
    entry(256, 4, [w]); entry(257, 4, [h]); entry(258, 3, [bits] * channels); entry(259, 3, [1])
    entry(262, 3, [photometric if photometric is not None else 2 if spp == 3 else 1]); entry(273, 4, [8])
    entry(277, 3, [channels]); entry(278, 4, [h]); entry(279, 4, [count])
    if alpha: entry(338, 3, [alpha])
    entry(339, 3, [sample_format] * channels)
    for tag, values in tags: entry(tag, 3, values)
    ifd = struct.pack('<H', len(entries)) + b''.join(entries) + struct.pack('<I', 0)
    open(path, 'wb').write(b'II*\0' + struct.pack('<I', base + len(tail)) + samples + tail + ifd)
words = struct.pack('<%dH' % len(values), *values)
if kind == 'void16':
    write(out, 16, 4, words)
elif kind == 'signed16':
    write(out, 16, 2, words)
    write(sys.argv[4], 16, 1, words)
elif kind == 'int24':
    write(out, 24, 1, b''.join(((v * 16777215 + 32767) // 65535).to_bytes(3, 'little') for v in values))
elif kind == 'miniswhite8a':
    pixels = []
    for i, v in enumerate(values):
        light, alpha = v >> 8, (i * 37) % 256
        pixels += [255 - (light * alpha + 127) // 255, alpha]
    write(out, 8, 1, bytes(pixels), photometric=0, alpha=1)
elif kind == 'ycbcr420':
    blocks = []
    for by in range(0, h, 2):
        for bx in range(0, w, 2):
            at = lambda x, y, c: values[((by + y) * w + bx + x) * 3 + c] >> 8
            blocks += [at(0, 0, 0), at(1, 0, 0), at(0, 1, 0), at(1, 1, 0), at(0, 0, 1), at(0, 0, 2)]
    write(out, 8, 1, bytes(blocks), photometric=6, tags=[(530, [2, 2])])
)";

// How a case's pixels are judged beyond their format: nothing more; as RGB made of CMYK (PSNR
// against lcms2 or ImageMagick), with its alpha exactly ImageMagick's; as samples of 16 bits saved
// back exactly (ImageMagick reads the saved TIFF as it reads the file, or its reference); as
// 8-bit samples equal to ImageMagick's reading, to its reading rounded to 8 bits (samples of
// other depths, palettes of 16-bit entries), or to libtiff's (tiff2rgba; with alpha, to half a level).
enum class Judge { Format, Cmyk, CmykAlpha, Samples16, Samples8, Rounded8, Libtiff8, LibtiffAlpha8 };

struct FileCase {
  const char* name;
  const char* make;  // shell command writing {} from photo.png in the folder; "" for a file of tests/data/colour
  int32_t pixelFormat;
  int32_t colourSpace;
  Judge judge;
  const char* reference = "";  // Samples16: the file of the folder ImageMagick reads the same values from
};

const FileCase kFiles[] = {
    {"im-ycck.jpg", "convert photo.png -colorspace CMYK {}", k24bppRGB, kYcck, Judge::Cmyk},
    {"pillow-cmyk.jpg", "/usr/bin/python3 -c \"from PIL import Image; Image.open('photo.png').convert('CMYK').save('{}')\"",
     k24bppRGB, kCmyk, Judge::Cmyk},
    {"profiled-ycck.jpg", "convert photo.png -profile {srgb} -profile {cmyk} {}", k24bppRGB, kYcck, Judge::Cmyk},
    {"profiled-cmyk.tif", "convert photo.png -profile {srgb} -profile {cmyk} -depth 8 {}", k24bppRGB, kCmyk, Judge::Cmyk},
    {"plain-cmyk.tif", "convert photo.png -colorspace CMYK -depth 8 {}", k24bppRGB, kCmyk, Judge::Cmyk},
    {"cmyk16.tif", "convert photo.png -colorspace CMYK -depth 16 {}", k24bppRGB, kCmyk, Judge::Cmyk},
    {"cmyk-a98.jpg", "", k24bppRGB, kCmyk, Judge::Cmyk},  // CMYK samples carrying an Adobe RGB profile
    {"ycbcr.jpg", "convert photo.png {}", k24bppRGB, kYCbCr, Judge::Format},
    {"rgb.jpg", "convert photo.png ppm:- | cjpeg -rgb > {}", k24bppRGB, kRgb, Judge::Format},
    {"grey.jpg", "convert photo.png -colorspace Gray {}", k8bppIndexed, kGrey, Judge::Format},
    {"ycbcr.tif", "convert photo.png -type TrueColor photo.tif && tiffcp -c jpeg photo.tif {}", k24bppRGB, kYCbCr, Judge::Format},
    {"planar8.tif", "convert photo.png -type TrueColor -interlace plane {}", k24bppRGB, kRgb, Judge::Libtiff8},
    {"grey8-alpha.tif", "convert photo.png -colorspace Gray \\( photo.png -channel R -separate \\) -compose copy_opacity -composite {}",
     k32bppARGB, kGrey, Judge::Samples8},
    {"rgba8-opaque.tif", "convert photo.png -type TrueColorAlpha -alpha opaque {}", k32bppARGB, kRgb, Judge::Samples8},
    {"tiled8.tif", "convert photo.png -type TrueColor -define tiff:tile-geometry=16x16 {}", k24bppRGB, kRgb, Judge::Libtiff8},
    {"rgb16.tif", "convert photo.png -type TrueColor -depth 16 {}", k48bppRGB, kRgb, Judge::Samples16},
    {"grey16.tif", "convert photo.png -colorspace Gray -depth 16 {}", k48bppRGB, kGrey, Judge::Samples16},
    {"grey16-alpha.tif", "", k64bppARGB, kGrey, Judge::Samples16},
    {"grey16-miniswhite.tif", "", k48bppRGB, kGrey, Judge::Samples16},
    {"rgba16-associated.tif", "", k64bppARGB, kRgb, Judge::Samples16},
    {"planar16.tif", "", k48bppRGB, kRgb, Judge::Samples16},
    {"tiled16.tif", "convert photo.png -type TrueColor -depth 16 -define tiff:tile-geometry=16x16 {}", k48bppRGB, kRgb,
     Judge::Samples16},
    {"tiled-planar16.tif", "convert photo.png -type TrueColor -depth 16 -interlace plane -define tiff:tile-geometry=16x16 {}",
     k48bppRGB, kRgb, Judge::Samples16},
    {"rgb12.tif", "convert photo.png -type TrueColor -depth 12 {}", k48bppRGB, kRgb, Judge::Samples16},
    {"grey12.tif", "convert photo.png -colorspace Gray -depth 12 {}", k48bppRGB, kGrey, Judge::Samples16},
    {"float32.tif", "convert photo.png -type TrueColor -define quantum:format=floating-point -depth 32 {}", k48bppRGB, kRgb,
     Judge::Samples16},
    {"palette16.tif", "/usr/bin/python3 palette16.py {}", k48bppRGB, kRgb, Judge::Samples16},
    // Half floats: ImageMagick reads them; FreeImage took them for RGB565 pixels.
    {"white-fp16.tif", "", k48bppRGB, kGrey, Judge::Samples16},
    {"grey-fp16.tif", "convert photo.png -colorspace Gray -define quantum:format=floating-point -depth 16 {}", k48bppRGB,
     kGrey, Judge::Samples16},
    {"rgb-fp16.tif", "convert photo.png -type TrueColor -define quantum:format=floating-point -depth 16 {}", k48bppRGB,
     kRgb, Judge::Samples16},
    {"grey-fp64.tif", "convert photo.png -colorspace Gray -define quantum:format=floating-point -depth 64 {}", k48bppRGB,
     kGrey, Judge::Samples16},
    {"rgb-fp64.tif", "convert photo.png -type TrueColor -define quantum:format=floating-point -depth 64 {}", k48bppRGB,
     kRgb, Judge::Samples16},
    {"grey32.tif", "convert photo.png -colorspace Gray -depth 32 {}", k48bppRGB, kGrey, Judge::Samples16},
    {"rgb32.tif", "convert photo.png -type TrueColor -depth 32 {}", k48bppRGB, kRgb, Judge::Samples16},
    {"grey-void16.tif", "convert photo.png -colorspace Gray -depth 16 grey16.pgm && /usr/bin/python3 hand_tiff.py void16 grey16.pgm {}",
     k48bppRGB, kGrey, Judge::Samples16},
    // Signed samples are read by their bits, as libtiff's RGBA reader (tiff2rgba) reads them: as
    // their unsigned twin.
    {"grey-s16.tif",
     "convert photo.png -colorspace Gray -depth 16 grey16.pgm && /usr/bin/python3 hand_tiff.py signed16 grey16.pgm {} grey-u16.tif",
     k48bppRGB, kGrey, Judge::Samples16, "grey-u16.tif"},
    {"rgb-s16.tif",
     "convert photo.png -type TrueColor -depth 16 rgb16.ppm && /usr/bin/python3 hand_tiff.py signed16 rgb16.ppm {} rgb-u16.tif",
     k48bppRGB, kRgb, Judge::Samples16, "rgb-u16.tif"},
    {"grey24.tif", "convert photo.png -colorspace Gray -depth 16 grey16.pgm && /usr/bin/python3 hand_tiff.py int24 grey16.pgm {}",
     k48bppRGB, kGrey, Judge::Samples16, "grey16.pgm"},
    {"rgb24.tif", "convert photo.png -type TrueColor -depth 16 rgb16.ppm && /usr/bin/python3 hand_tiff.py int24 rgb16.ppm {}",
     k48bppRGB, kRgb, Judge::Samples16, "rgb16.ppm"},
    // Depths below 8 other than the indexed formats' are scaled to 8 bits.
    {"grey3.tif", "convert photo.png -colorspace Gray -depth 3 {}", k8bppIndexed, kGrey, Judge::Rounded8},
    {"rgb3.tif", "convert photo.png -type TrueColor -depth 3 {}", k24bppRGB, kRgb, Judge::Rounded8},
    {"grey5.tif", "convert photo.png -colorspace Gray -depth 5 {}", k8bppIndexed, kGrey, Judge::Rounded8},
    {"rgb6.tif", "convert photo.png -type TrueColor -depth 6 {}", k24bppRGB, kRgb, Judge::Rounded8},
    {"grey7.tif", "convert photo.png -colorspace Gray -depth 7 {}", k8bppIndexed, kGrey, Judge::Rounded8},
    // Uncompressed tiles of 1 to 8 bits load as their strips do.
    {"tiled-none-g1.tif", "", k1bppIndexed, kGrey, Judge::Samples8},
    {"tiled-grey2.tif", "convert photo.png -colorspace Gray -depth 2 g.tif && tiffcp -c none -t -w 16 -l 16 g.tif {}",
     k8bppIndexed, kGrey, Judge::Samples8},
    {"tiled-grey4.tif", "convert photo.png -colorspace Gray -depth 4 g.tif && tiffcp -c none -t -w 16 -l 16 g.tif {}",
     k4bppIndexed, kGrey, Judge::Samples8},
    {"tiled-palette2.tif", "convert photo.png -colors 4 -type Palette p.tif && tiffcp -c none -t -w 16 -l 16 p.tif {}",
     k4bppIndexed, kRgb, Judge::Rounded8},
    {"tiled-palette4.tif", "convert photo.png -colors 16 -type Palette p.tif && tiffcp -c none -t -w 16 -l 16 p.tif {}",
     k4bppIndexed, kRgb, Judge::Rounded8},
    {"tiled-palette8.tif", "convert photo.png -type Palette p.tif && tiffcp -c none -t -w 16 -l 16 p.tif {}",
     k8bppIndexed, kRgb, Judge::Rounded8},
    // White-is-zero grey with associated alpha: turned, then made straight, as libtiff reads it.
    {"grey-miniswhite-associated.tif",
     "convert photo.png -colorspace Gray -depth 16 grey16.pgm && /usr/bin/python3 hand_tiff.py miniswhite8a grey16.pgm {}",
     k32bppARGB, kGrey, Judge::LibtiffAlpha8},
    // Layouts only libtiff's RGBA reader reads, read by it on both routes.
    {"ycbcr420.tif", "convert photo.png -type TrueColor -depth 16 rgb16.ppm && /usr/bin/python3 hand_tiff.py ycbcr420 rgb16.ppm {}",
     k32bppARGB, kYCbCr, Judge::Libtiff8},
    // CMYK with alpha keeps it.
    {"cmyka8-associated.tif", "", k32bppARGB, kCmyk, Judge::CmykAlpha},
    {"cmyka8.tif", "convert photo.png \\( photo.png -channel G -separate \\) -compose copy_opacity -composite -colorspace CMYK -depth 8 {}",
     k32bppARGB, kCmyk, Judge::CmykAlpha},
    {"cmyka16.tif", "convert photo.png \\( photo.png -channel G -separate \\) -compose copy_opacity -composite -colorspace CMYK -depth 16 {}",
     k32bppARGB, kCmyk, Judge::CmykAlpha},
};

class ColourDepthRoutes : public LoadingTest {
 protected:
  void SetUp() override {
    LoadingTest::SetUp();
    VX_REQUIRE(std::system("/usr/bin/python3 -c 'import PIL.ImageCms' 2>/dev/null") == 0, "Pillow", "python3-pil");
    VX_REQUIRE(std::filesystem::exists(kCmykProfile), "ghostscript's CMYK profile", "ghostscript");
    for (const char* tool : {"exiftool", "tiffinfo", "tiffcp", "tiff2rgba", "cjpeg", "djpeg", "compare"}) VX_REQUIRE_TOOL(tool);
    // A picture with every mix of hues and shades, so that a wrong conversion shows.
    ASSERT_FALSE(fixtures_.Draw("-size 64x48 gradient:red-blue \\( -size 48x64 gradient:yellow-black -rotate 90 \\) "
                                "-compose multiply -composite -type TrueColor -depth 8",
                                "photo.png")
                     .empty());
    std::ofstream(fixtures_.File("palette16.py")) << kPalette16Script;
    std::ofstream(fixtures_.File("psnr.py")) << kPsnrScript;
    std::ofstream(fixtures_.File("hand_tiff.py")) << kHandTiffScript;
  }

  // Runs `command` in the fixture folder, its placeholders filled in.
  void Run(std::string command, const std::string& output = "") {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"{}", output}, {"{srgb}", kSrgbProfile},
                                   {"{cmyk}", kCmykProfile}, {"{grey}", kGreyProfile}})
      for (size_t at = command.find(from); at != std::string::npos; at = command.find(from, at + to.size()))
        command.replace(at, from.size(), to);
    Shell("cd " + Quoted(fixtures_.File("")) + " && " + command);
  }

  std::string Make(const FileCase& c) {
    const std::string path = fixtures_.File(c.name);
    if (*c.make == '\0')
      std::filesystem::copy_file(kColourData + c.name, path, std::filesystem::copy_options::overwrite_existing);
    else
      Run(c.make, path);
    return path;
  }

  double Psnr(const std::string& source, const std::string& ours, bool throughBothProfiles = false) {
    const std::string command = "/usr/bin/python3 " + Quoted(fixtures_.File("psnr.py")) + " " + Quoted(source) + " " +
                                Quoted(ours) + (throughBothProfiles ? " both" : "");
    return std::atof(Shell(command).c_str());
  }

  std::string Exif(const std::string& tags, const std::string& path) {
    return Shell("exiftool -T -f " + tags + " " + Quoted(path));
  }

  // Loads `path` on each route in turn (the plug-in first), and runs `check` on each loaded image.
  void OnBothRoutes(const std::string& path, const std::function<void(const std::string& route, int32_t id)>& check) {
    for (const bool throughPlugin : {true, false}) {
      const std::string route = std::filesystem::path(path).filename().string() +
                                (throughPlugin ? " through the plug-in" : " through the platform");
      engine_->DisableVximgplugCodecs(!throughPlugin);
      const int32_t id = engine_->CreateImageFromFile(path);
      ASSERT_NE(id, 0) << route << ": status " << engine_->GetStat();
      check(route, id);
      engine_->CloseImage(id);
    }
  }
};

TEST_F(ColourDepthRoutes, EveryFileLoadsAsItIsStoredOnBothRoutes) {
  for (const FileCase& c : kFiles) {
    const std::string path = Make(c);
    ASSERT_TRUE(std::filesystem::exists(path)) << c.name;
    const std::string first = fixtures_.File("first-route.png");
    bool second = false;
    OnBothRoutes(path, [&](const std::string& route, int32_t) {
      EXPECT_EQ(engine_->GetPixelFormat(), c.pixelFormat) << route;
      EXPECT_EQ(engine_->GetImageColorSpace(), c.colourSpace) << route;
      EXPECT_EQ(engine_->IsCMYKFile(path), c.colourSpace == kCmyk || c.colourSpace == kYcck) << route;
      // The routes give the same pixels.
      const std::string mine = second ? fixtures_.File("second-route.png") : first;
      ASSERT_EQ(engine_->SaveAsPNG(mine), vexiro::OK) << route;
      if (second) {
        EXPECT_EQ(Shell("compare -metric AE " + Quoted(first) + " " + Quoted(mine) + " null: 2>&1"), "0") << route;
      }
      second = true;
      if (c.judge == Judge::Cmyk) {
        EXPECT_FALSE(engine_->ICCImageHasProfile()) << route << ": a CMYK file's profile stayed with RGB pixels";
        EXPECT_GE(Psnr(path, mine), 40.0) << route;
        // A JPEG of RGB pixels declares three components and no profile.
        const std::string jpeg = fixtures_.File("out.jpg");
        ASSERT_EQ(engine_->SaveAsJPEG(jpeg, 90), vexiro::OK) << route;
        EXPECT_EQ(Exif("-ColorSpaceData -ColorComponents", jpeg), "-\t3\n") << route;
      }
      if (c.judge == Judge::CmykAlpha) {
        const std::string imagemagicks = fixtures_.File("imagemagick.png");
        Shell("convert " + Quoted(path) + " -colorspace sRGB -channel RGBA -fx 'round(u*255)/255' -depth 8 " +
              Quoted(imagemagicks));
        const std::string theirAlpha = fixtures_.File("their-alpha.png"), ourAlpha = fixtures_.File("our-alpha.png");
        Shell("convert " + Quoted(imagemagicks) + " -alpha extract " + Quoted(theirAlpha));
        Shell("convert " + Quoted(mine) + " -alpha extract " + Quoted(ourAlpha));
        EXPECT_EQ(Shell("compare -metric AE " + Quoted(theirAlpha) + " " + Quoted(ourAlpha) + " null: 2>&1"), "0")
            << route << ": the alpha is the file's";
        EXPECT_GE(std::atof(Shell("compare -metric PSNR " + Quoted(imagemagicks) + " " + Quoted(mine) + " null: 2>&1").c_str()),
                  40.0)
            << route;
      }
      if (c.judge == Judge::Samples16) {
        const std::string tiff = fixtures_.File("out.tif");
        const std::string reference = *c.reference ? fixtures_.File(c.reference) : path;
        ASSERT_EQ(engine_->SaveAsTIFF(tiff, vexiro::CompressionNone), vexiro::OK) << route;
        EXPECT_NE(Shell("tiffinfo " + Quoted(tiff) + " | grep 'Bits/Sample'").find("16"), std::string::npos) << route;
        EXPECT_EQ(Shell("compare -metric AE " + Quoted(reference) + " " + Quoted(tiff) + " null: 2>&1"), "0") << route;
      }
      if (c.judge == Judge::Samples8) {
        EXPECT_EQ(Shell("compare -metric AE " + Quoted(path) + " " + Quoted(mine) + " null: 2>&1"), "0") << route;
      }
      if (c.judge == Judge::Rounded8) {
        // ImageMagick's own depth reduction truncates: its reading is rounded here instead.
        const std::string rounded = fixtures_.File("rounded.png");
        Shell("convert " + Quoted(path) + " -fx 'round(u*255)/255' -depth 8 " + Quoted(rounded));
        EXPECT_EQ(Shell("compare -metric AE " + Quoted(rounded) + " " + Quoted(mine) + " null: 2>&1"), "0") << route;
      }
      if (c.judge == Judge::Libtiff8) {
        const std::string libtiffs = fixtures_.File("tiff2rgba.tif");
        Shell("tiff2rgba -n " + Quoted(path) + " " + Quoted(libtiffs));
        EXPECT_EQ(Shell("compare -metric AE " + Quoted(libtiffs) + " " + Quoted(mine) + " null: 2>&1"), "0") << route;
      }
      if (c.judge == Judge::LibtiffAlpha8) {
        // tiff2rgba writes premultiplied samples, which ImageMagick makes straight in floating
        // point: a sample that lies half-way between two levels may round either way.
        const std::string libtiffs = fixtures_.File("tiff2rgba.tif");
        Shell("tiff2rgba " + Quoted(path) + " " + Quoted(libtiffs));
        EXPECT_EQ(Shell("compare -fuzz 0.5% -metric AE " + Quoted(libtiffs) + " " + Quoted(mine) + " null: 2>&1"), "0")
            << route;
      }
    });
  }
}

// The pages of a document come as the files they were copied from, on both routes, whether the
// document is read page by page from the file (read-only) or split into page files (editable).
TEST_F(ColourDepthRoutes, DocumentPagesLoadAsTheirFilesDo) {
  const FileCase pages[] = {{"grey16-alpha.tif", "", k64bppARGB, kGrey, Judge::Samples16},
                            {"planar16.tif", "", k48bppRGB, kRgb, Judge::Samples16},
                            {"rgba16-associated.tif", "", k64bppARGB, kRgb, Judge::Samples16}};
  std::string files;
  for (const FileCase& page : pages) files += Quoted(Make(page)) + " ";
  const std::string document = fixtures_.File("document.tif");
  Shell("tiffcp " + files + Quoted(document));
  for (const bool readOnly : {true, false}) {
    engine_->TiffOpenMultiPageAsReadOnly(readOnly);
    OnBothRoutes(document, [&](const std::string& route, int32_t id) {
      const std::string where = route + (readOnly ? ", read-only" : ", editable");
      ASSERT_EQ(engine_->TiffGetPageCount(id), 3) << where;
      for (int32_t page = 1; page <= 3; ++page) {
        const FileCase& c = pages[page - 1];
        ASSERT_EQ(engine_->TiffSelectPage(id, page), vexiro::OK) << where << ", page " << page;
        EXPECT_EQ(engine_->GetPixelFormat(), c.pixelFormat) << where << ", page " << page;
        // Page files keep the samples, not what the file's colour space was.
        if (readOnly) {
          EXPECT_EQ(engine_->GetImageColorSpace(), c.colourSpace) << where << ", page " << page;
        }
        const std::string tiff = fixtures_.File("page.tif");
        ASSERT_EQ(engine_->SaveAsTIFF(tiff, vexiro::CompressionNone), vexiro::OK) << where;
        EXPECT_EQ(Shell("compare -metric AE " + Quoted(fixtures_.File(c.name)) + " " + Quoted(tiff) + " null: 2>&1"), "0")
            << where << ", page " << page;
      }
    });
  }
  engine_->TiffOpenMultiPageAsReadOnly(false);
}

// A profile goes only with samples of its colour space, on every saver: the grey profile of a grey
// JPEG stays with its one grey component (and lcms2 can use it), a CMYK file's RGB profile goes
// with its ink, and a profile added to pixels of another colour space is left out of the file.
TEST_F(ColourDepthRoutes, ProfilesStayOnlyWithSamplesOfTheirColourSpace) {
  const std::string grey = fixtures_.File("grey-sgray.jpg");
  Run("convert photo.png -colorspace Gray -profile {grey} {}", grey);
  ASSERT_EQ(Exif("-ColorSpaceData -ColorComponents", grey), "GRAY\t1\n");
  OnBothRoutes(grey, [&](const std::string& route, int32_t) {
    EXPECT_TRUE(engine_->ICCImageHasProfile()) << route;
    for (const bool plugin : {true, false}) {
      const std::string jpeg = fixtures_.File(plugin ? "plugin-saver.jpg" : "platform-saver.jpg");
      engine_->DisableVximgplugCodecs(!plugin);
      ASSERT_EQ(engine_->SaveAsJPEG(jpeg, 95), vexiro::OK) << route;
      EXPECT_EQ(Exif("-ColorSpaceData -ColorComponents", jpeg), "GRAY\t1\n") << route << ", " << jpeg;
      EXPECT_GE(Psnr(grey, jpeg, true), 40.0) << route << ", " << jpeg;
    }
    const std::string tiff = fixtures_.File("grey.tif");
    ASSERT_EQ(engine_->SaveAsTIFF(tiff), vexiro::OK) << route;
    EXPECT_EQ(Exif("-ColorSpaceData -PhotometricInterpretation", tiff), "GRAY\tBlackIsZero\n") << route;
    EXPECT_GE(Psnr(grey, tiff, true), 40.0) << route;
  });

  const FileCase cmyk{"cmyk-a98.jpg", "", k24bppRGB, kCmyk, Judge::Cmyk};
  OnBothRoutes(Make(cmyk), [&](const std::string& route, int32_t) {
    EXPECT_FALSE(engine_->ICCImageHasProfile()) << route;
    const std::string tiff = fixtures_.File("cmyk.tif");
    ASSERT_EQ(engine_->SaveAsTIFF(tiff), vexiro::OK) << route;
    EXPECT_EQ(Shell("exiftool -ICC_Profile:all " + Quoted(tiff)), "") << route;
  });

  // Profiles added by hand to pixels of another colour space.
  const struct {
    const char* picture;
    const char* profile;
    const char* components;
  } added[] = {{"photo.png", kGreyProfile, "3"}, {"grey.jpg", kSrgbProfile, "1"}};
  Run("convert photo.png -colorspace Gray {}", fixtures_.File("grey.jpg"));
  for (const auto& a : added) {
    OnBothRoutes(fixtures_.File(a.picture), [&](const std::string& route, int32_t) {
      ASSERT_EQ(engine_->ICCAddFromFile(a.profile), vexiro::OK) << route;
      const std::string jpeg = fixtures_.File("added.jpg"), tiff = fixtures_.File("added.tif");
      ASSERT_EQ(engine_->SaveAsJPEG(jpeg), vexiro::OK) << route;
      ASSERT_EQ(engine_->SaveAsTIFF(tiff), vexiro::OK) << route;
      EXPECT_EQ(Exif("-ColorSpaceData -ColorComponents", jpeg), std::string("-\t") + a.components + "\n") << route;
      EXPECT_EQ(Exif("-ColorSpaceData", tiff), "-\n") << route;
    });
  }
}

// TIFF colour maps hold no alpha: a palette picture with transparent entries is written as RGBA,
// the picture its 32bppARGB conversion gives.
TEST_F(ColourDepthRoutes, SaveAsTiffKeepsAPalettesTransparency) {
  const std::string png = Make({"palette-trns.png", "", k8bppIndexed, kRgb, Judge::Format});
  OnBothRoutes(png, [&](const std::string& route, int32_t) {
    ASSERT_EQ(engine_->GetPixelFormat(), k8bppIndexed) << route;
    const std::string tiff = fixtures_.File("palette.tif"), converted = fixtures_.File("converted.tif");
    ASSERT_EQ(engine_->SaveAsTIFF(tiff), vexiro::OK) << route;
    EXPECT_EQ(Exif("-SamplesPerPixel -ExtraSamples", tiff), "4\tUnassociated Alpha\n") << route;
    EXPECT_EQ(Shell("compare -metric AE " + Quoted(png) + " " + Quoted(tiff) + " null: 2>&1"), "0") << route;
    ASSERT_EQ(engine_->ConvertTo32BppARGB(), vexiro::OK) << route;
    ASSERT_EQ(engine_->SaveAsTIFF(converted), vexiro::OK) << route;
    EXPECT_EQ(Shell("compare -metric AE " + Quoted(converted) + " " + Quoted(tiff) + " null: 2>&1"), "0") << route;
  });
}

// The payload of a binary PNM file (P5 or P6 of 8-bit samples), after its header.
std::string PnmPayload(const std::string& pnm) {
  size_t at = 0;
  for (int fields = 0; fields < 4 && at < pnm.size(); ++fields) {
    while (at < pnm.size() && std::isspace(static_cast<unsigned char>(pnm[at]))) ++at;
    while (at < pnm.size() && !std::isspace(static_cast<unsigned char>(pnm[at]))) ++at;
  }
  return at < pnm.size() ? pnm.substr(at + 1) : "";
}

// Both routes decode a JPEG as libjpeg-turbo does with its defaults: byte for byte what djpeg
// gives, restart markers damaged as libjpeg recovers them included.
TEST_F(ColourDepthRoutes, JpegPixelsAreDjpegsOnBothRoutes) {
  ASSERT_FALSE(fixtures_.Draw("-size 203x121 -seed 5 plasma:fractal -blur 0x1", "plasma.ppm").empty());
  // A restart marker made wrong in the file made with one every MCU row: out of sequence, gone.
  constexpr const char* kDamage =
      "/usr/bin/python3 -c \"import sys; d = bytearray(open('restart.jpg', 'rb').read()); s = d.index(b'\\xff\\xda'); "
      "r = [i for i in range(s, len(d) - 1) if d[i] == 0xff and 0xd0 <= d[i + 1] <= 0xd7]; d[r[2] + 1] = 0xd6; "
      "d[r[4]] = 0; open(sys.argv[1], 'wb').write(d)\" {}";
  const std::pair<const char*, const char*> files[] = {
      {"baseline.jpg", "cjpeg -quality 85 plasma.ppm > {}"},     {"progressive.jpg", "cjpeg -progressive plasma.ppm > {}"},
      {"restart.jpg", "cjpeg -restart 1 plasma.ppm > {}"},       {"sampled-420.jpg", "cjpeg -sample 2x2 plasma.ppm > {}"},
      {"sampled-422.jpg", "cjpeg -sample 2x1 plasma.ppm > {}"},  {"sampled-444.jpg", "cjpeg -sample 1x1 plasma.ppm > {}"},
      {"grey.jpg", "cjpeg -grayscale plasma.ppm > {}"},          {"damaged-restarts.jpg", kDamage},
  };
  for (const auto& [name, make] : files) {
    const std::string path = fixtures_.File(name);
    Run(make, path);
    const std::string djpegs = PnmPayload(Shell("djpeg -pnm " + Quoted(path) + " 2>/dev/null"));
    ASSERT_FALSE(djpegs.empty()) << name;
    const bool greyFile = std::string(name) == "grey.jpg";
    OnBothRoutes(path, [&](const std::string& route, int32_t) {
      const std::string bmp = fixtures_.File("decoded.bmp");
      ASSERT_EQ(engine_->SaveAsBmp(bmp), vexiro::OK) << route;
      const std::string ours = PnmPayload(Shell("convert " + Quoted(bmp) + (greyFile ? " pgm:-" : " ppm:-")));
      EXPECT_TRUE(ours == djpegs) << route << ": the pixels are not djpeg's";
    });
  }
}

}  // namespace
}  // namespace vx::engine
