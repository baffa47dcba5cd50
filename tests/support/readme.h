// The README's fenced blocks, which tests run as they stand: what a newcomer copies must work.
#pragma once
#include <filesystem>
#include <string>

#include "support/test_servers.h"

namespace vxtest {

// The first block of `language` ("cpp", "sh" ...) in the README that follows the text `after`;
// "" when there is none.
inline std::string ReadmeBlock(const std::string& after, const std::string& language) {
  const std::string readme = ReadFile(std::filesystem::path(VEXIRO_SOURCE_DIR) / "README.md");
  const size_t anchor = readme.find(after);
  if (anchor == std::string::npos) return "";
  const std::string fence = "```" + language + "\n";
  const size_t start = readme.find(fence, anchor);
  if (start == std::string::npos) return "";
  const size_t end = readme.find("```\n", start + fence.size());
  return end == std::string::npos ? "" : readme.substr(start + fence.size(), end - start - fence.size());
}

}  // namespace vxtest
