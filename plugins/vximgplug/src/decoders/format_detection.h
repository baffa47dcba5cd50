// Which format a file holds: by its content, and by its name. Neither asks FreeImage in the host:
// the name is matched against FreeImage's own lists, kept here; the common formats are told by
// their signatures, and for any other file the decoding helper asks FreeImage. A file the helper
// could not be asked about is unknown, with the reason left for LastHelperFailure.
#pragma once
#include <cstdint>
#include <string>

namespace vximgplug {

int32_t DetectFormatByContent(const std::string& path, int32_t size);
int32_t DetectFormatByName(const std::string& path);

}  // namespace vximgplug
