// Writing a file so that a failure leaves nothing behind: the data goes to a file of its own
// beside the target, under the library's rules for such files (platform/kernel/unfinished_files.h),
// which replaces the target only when everything was written. A target that is itself a
// document's unfinished file, handed over by the engine to be filled, is written where it is.
#pragma once
#include <cstdio>
#include <string>

#include "platform/kernel/unfinished_files.h"

namespace vximgplug {

class ReplacingFile {
 public:
  explicit ReplacingFile(const std::string& target);
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile();  // removes the file written beside the target unless committed

  bool IsOpen() const { return file_ != nullptr; }
  FILE* Stream() const { return file_; }
  // Where the data goes, for writers that open it themselves.
  const std::string& TemporaryPath() const { return path_; }
  // Closes the stream (when still open) and puts the file in the target's place.
  bool Commit();
  // For writers that open the temporary path themselves: closes the stream, keeps the file.
  void CloseStream();
  // Empties the file for a writer that starts over; false when the stream is closed.
  bool Restart();

 private:
  vx::kernel::UnfinishedFile beside_;
  std::string path_;
  FILE* file_ = nullptr;
};

}  // namespace vximgplug
