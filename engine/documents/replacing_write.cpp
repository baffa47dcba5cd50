/*
 * Binds a ReplacingWrite to its target's unfinished file and turns the kernel's commit result into
 * an engine status.
 */
#include "engine/documents/replacing_write.h"

namespace vx::engine {

ReplacingWrite::ReplacingWrite(const std::string& target) { file_.Create(target); }

VexiroStatus ReplacingWrite::Commit() {
  return file_.Commit(kernel::UnfinishedFile::Existing::Replace, true) ? vexiro::OK : vexiro::CanNotCreateFile;
}

}  // namespace vx::engine
