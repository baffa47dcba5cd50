// The built tree installed as `make install` installs it, once for the whole suite, into a prefix of
// its own that no loader searches; every test of the suite reads that one prefix and writes nothing
// into it.
#pragma once
#include <string>

#include "support/test_servers.h"

namespace vxtest {

inline std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Runs a shell command and gives its output followed by "exit N".
inline std::string RunShell(const std::string& command) { return CommandOutput(command + " 2>&1; echo \"exit $?\""); }

inline bool Succeeded(const std::string& output) {
  return output.size() >= 7 && output.substr(output.size() - 7) == "exit 0\n";
}

struct InstalledPrefix {
  std::string path;
  std::string log;  // what the install said when it failed
};

// The prefix, installed at the first call; its path is empty when the install failed.
inline const InstalledPrefix& TheInstalledPrefix() {
  static const TempFolder folder;
  static const InstalledPrefix prefix = [] {
    const std::string path = (folder.path() / "prefix").string();
    const std::string log = RunShell("cmake --install " + Quoted(VEXIRO_BINARY_DIR) + " --prefix " + Quoted(path) + " >/dev/null");
    return Succeeded(log) ? InstalledPrefix{path, ""} : InstalledPrefix{"", log};
  }();
  return prefix;
}

}  // namespace vxtest
