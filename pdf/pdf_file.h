// The output file of one document: written beside its target (platform/kernel/unfinished_files.h)
// through a buffer, with the byte offset of the next byte known at every moment (the cross-reference
// table needs it) and every failed write remembered. Only a document closed whole takes the
// target's name, and never where a file of that name exists; one that cannot be finished, or is
// given up, or whose process is killed on the way, leaves the target as it was.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/unfinished_files.h"

namespace vx::pdf {

class PdfFile {
 public:
  PdfFile() = default;
  PdfFile(const PdfFile&) = delete;
  PdfFile& operator=(const PdfFile&) = delete;
  // A document neither closed nor given up is given up.
  ~PdfFile() = default;

  // False, making nothing, where `path` names an existing file (or link) or no file can be made
  // beside it.
  bool Create(const std::string& path);
  bool IsOpen() const { return file_.IsOpen(); }
  // The open file's native handle; 0 means no file.
  int32_t Handle() const { return file_.Descriptor() + 1; }
  uint64_t Position() const { return position_; }
  void Write(std::string_view bytes);
  // Hands the buffered bytes to the file; true when every write so far reached it.
  bool Flush();
  // Flushes and puts the file at its target; true when no write failed and the target was free.
  bool Close();
  // Drops the document: nothing of it stays.
  void Abandon() { file_.Abandon(); }
  // A write that did not reach the file (a full disk): the file is cut short.
  bool Failed() const { return failed_; }
  // Close found a file at the target, made there while the document was written.
  bool TargetTaken() const { return targetTaken_; }

 private:
  vx::kernel::UnfinishedFile file_;
  uint64_t position_ = 0;
  bool failed_ = false;
  bool targetTaken_ = false;
  std::string buffer_;
};

}  // namespace vx::pdf
