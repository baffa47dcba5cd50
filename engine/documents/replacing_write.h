// A document file is written to a file of its own beside its target (platform/kernel/
// unfinished_files.h) and renamed over the target only when the whole write succeeded, so a
// failed or interrupted write never destroys the file already there. The writers the document is
// handed to write into that file where it is.
#pragma once
#include <string>

#include "engine/vexiro_status.h"
#include "platform/kernel/unfinished_files.h"

namespace vx::engine {

class ReplacingWrite {
 public:
  explicit ReplacingWrite(const std::string& target);
  ReplacingWrite(const ReplacingWrite&) = delete;
  ReplacingWrite& operator=(const ReplacingWrite&) = delete;
  // A write that was not committed leaves nothing of itself behind.
  ~ReplacingWrite() = default;

  // Where the writer writes; "" when no file could be made beside the target.
  const std::string& Path() const { return file_.Path(); }
  const std::string& Target() const { return file_.Target(); }
  // Puts the written file in the target's place; CanNotCreateFile when that is refused.
  VexiroStatus Commit();
  // Drops what was written.
  void Abandon() { file_.Abandon(); }

 private:
  kernel::UnfinishedFile file_;
};

}  // namespace vx::engine
