// The plug-in tells formats by name and by content without FreeImage in the host: by its own copy
// of FreeImage's extension lists, by the signatures of the common formats, and through the decoding
// helper for any other file. Each answer must be FreeImage's own, which this test asks directly.
#include <FreeImage.h>

#include <random>
#include <sstream>

#include "vximgplug_support.h"

using namespace vximgplug_test;

namespace {

// The plug-in's number for a format FreeImage found; WebP and JPEG-XR have none.
int32_t PluginNumber(FREE_IMAGE_FORMAT fif) { return fif >= FIF_UNKNOWN && fif <= FIF_RAW ? fif : -1; }

// Every name FreeImage knows a format by, with the file names that carry it.
std::vector<std::string> NamesFreeImageKnows() {
  std::vector<std::string> names;
  for (int fif = 0; fif < FreeImage_GetFIFCount(); ++fif) {
    const auto format = static_cast<FREE_IMAGE_FORMAT>(fif);
    std::stringstream list(FreeImage_GetFIFExtensionList(format));
    std::vector<std::string> extensions{FreeImage_GetFormatFromFIF(format)};
    for (std::string extension; std::getline(list, extension, ',');) extensions.push_back(extension);
    for (const std::string& extension : extensions) {
      std::string upper = extension;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      names.insert(names.end(), {"a." + extension, "/some/folder/b." + upper, extension});
    }
  }
  return names;
}

TEST(FormatDetection, ByNameAnswersAsFreeImageDoes) {
  std::vector<std::string> names = NamesFreeImageKnows();
  names.insert(names.end(), {"noextension", "/a.tif/b", "c.", ".tif", "d.tif.", "e.unknown", "/tmp/jpeg"});
  // Formats FreeImage does not read by these names, which the plug-in reads itself.
  const std::map<std::string, int32_t> own{{"jbg", 35}, {"jbig", 35}, {"bie", 35}, {"g3", 27}, {"fax", 27}};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto ours = own.find(extension);
    const int32_t expected = ours != own.end() ? ours->second : PluginNumber(FreeImage_GetFIFFromFilename(name.c_str()));
    EXPECT_EQ(Api().GetFIFFromFilenameU(name.c_str()), expected);
  }
}

// Files that begin as the common formats do, with tails of random bytes, some of them ending as a
// TARGA 2.0 file does (FreeImage then calls a GIF or TIFF a TARGA, and so must the plug-in).
TEST(FormatDetection, ByContentAnswersAsFreeImageDoes) {
  const std::vector<std::string> starts{"\xFF\xD8",  "\xFF\xD8\xFF", "\x89PNG\r\n\x1A\n", "GIF87a", "GIF89a",
                                        "BM",        "BA",           std::string("II*\0", 4),
                                        std::string("MM\0*", 4),     std::string("II+\0", 4),
                                        std::string("MM\0+", 4),     "GIF8",
                                        "\x89PNG"};
  const std::string targaEnding = std::string(8, '\0') + std::string("TRUEVISION-XFILE.\0", 18);
  TempFolder folder;
  const std::string path = folder / "file";
  std::mt19937 random(57);
  for (const std::string& start : starts) {
    for (int variant = 0; variant < 8; ++variant) {
      std::string bytes = start;
      for (size_t i = random() % 200; i > 0; --i) bytes.push_back(static_cast<char>(random()));
      if (variant % 4 == 3) bytes += targaEnding;
      WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
      SCOPED_TRACE(::testing::PrintToString(start) + " variant " + std::to_string(variant));
      EXPECT_EQ(Api().GetFileTypeU(path.c_str(), 0), PluginNumber(FreeImage_GetFileType(path.c_str(), 0)));
    }
  }
}

}  // namespace
