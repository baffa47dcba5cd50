/*
 * Registry functions over one text file, whose path comes from VEXIRO_REGISTRY or else from the
 * user's home folder. Each call resolves its key handle to a key path, then runs its change on a
 * RegDocument parsed from the file under an exclusive lock on the file's folder. Writing calls
 * serialise the document and replace the file through UnfinishedFile, and only when the text
 * changed. A RegistryBatch installs one session for its thread, so calls made while it lives share
 * one lock, one read and one parse, and write nothing until its Commit. Key handles are numbers
 * mapped to key paths in a process-wide table.
 */
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/input_limits.h"
#include "platform/kernel/environment.h"
#include "platform/kernel/files.h"
#include "platform/kernel/regular_file.h"
#include "platform/kernel/unfinished_files.h"
#include "platform/registry/reg_document.h"

namespace vx {

namespace {

// Opened handles run from here up to just below HKEY_CLASSES_ROOT.
constexpr HKEY kFirstOpenedKey = 0x1000;
// Indexed by key − HKEY_CLASSES_ROOT, so the three roots must be consecutive values in this order.
constexpr const char* kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};

// Any other errno, ENOSPC among them, becomes ERROR_CANTWRITE.
LSTATUS StatusOfErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    default: return ERROR_CANTWRITE;
  }
}

// Open key handles name their key's path; the predefined roots need none.
class KeyHandles {
 public:
  static KeyHandles& Instance() {
    static KeyHandles handles;
    return handles;
  }
  bool PathOf(HKEY key, std::string& path) {
    // The predefined roots are answered without taking the lock.
    if (key >= HKEY_CLASSES_ROOT && key <= HKEY_LOCAL_MACHINE) {
      path = kRootNames[key - HKEY_CLASSES_ROOT];
      return true;
    }
    std::lock_guard lock(mutex_);
    auto found = open_.find(key);
    if (found == open_.end()) return false;
    path = found->second;
    return true;
  }
  HKEY Open(std::string path) {
    std::lock_guard lock(mutex_);
    // Handles stay below the predefined roots and skip those still open after a wrap.
    while (open_.count(next_) || next_ < kFirstOpenedKey || next_ >= HKEY_CLASSES_ROOT)
      next_ = next_ >= HKEY_CLASSES_ROOT ? kFirstOpenedKey : next_ + 1;
    open_[next_] = std::move(path);
    return next_++;
  }
  bool Close(HKEY key) {
    std::lock_guard lock(mutex_);
    // The roots are never in the map, so closing one gives ERROR_INVALID_HANDLE.
    return open_.erase(key) == 1;
  }

 private:
  std::mutex mutex_;
  std::map<HKEY, std::string> open_;
  HKEY next_ = kFirstOpenedKey;
};

// The full path of a subkey; false for a closed handle or a malformed subkey name.
LSTATUS ResolvePath(HKEY key, const char* subKey, std::string& path) {
  if (!KeyHandles::Instance().PathOf(key, path)) return ERROR_INVALID_HANDLE;
  // A null or empty subkey names the handle's own key.
  if (!subKey || !*subKey) return ERROR_SUCCESS;
  const std::string sub(subKey);
  // Refused: a leading or trailing backslash, an empty segment such as "a\\\\b", and any bracket
  // or line break.
  if (sub.front() == '\\' || sub.back() == '\\' || sub.find("\\\\") != std::string::npos ||
      sub.find_first_of("[]\r\n") != std::string::npos)
    return ERROR_INVALID_PARAMETER;
  // HKEY_CURRENT_USER with "Software\\App" gives "HKEY_CURRENT_USER\\Software\\App".
  path += "\\" + sub;
  return ERROR_SUCCESS;
}

// Holds an exclusive advisory lock on the file's folder while it lives. The folder is locked, not
// the file: the file is replaced by a rename, and a lock on the replaced file would guard nothing.
class FolderLock {
 public:
  // flock blocks until every other holder lets go. Its lock belongs to the open file description,
  // so another thread's FolderLock, opened separately, waits as well. `error_` keeps the errno of
  // whichever step failed.
  explicit FolderLock(const std::string& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      error_ = errno;
      ::close(fd_);
      fd_ = -1;
    } else if (fd_ < 0) {
      error_ = errno;
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Held() const { return fd_ >= 0; }
  int Error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

// The file's bytes; a missing file is an empty registry.
LSTATUS ReadRegistryText(const std::string& path, std::string& text, bool& exists) {
  text.clear();
  // `exists` becomes true as soon as the file opens, even when a read then fails.
  exists = false;
  const int fd = kernel::OpenRegularFileForReading(path.c_str());
  // A missing file is success with `exists` false; any other failure to open is ERROR_CANTREAD.
  if (fd < 0) return errno == ENOENT ? ERROR_SUCCESS : ERROR_CANTREAD;
  exists = true;
  char buffer[65536];
  ssize_t n = 0;
  // Reading stops just past the limit: the text is then refused as a whole, not read whole.
  while (text.size() <= limits::kMaxRegistryFileBytes &&
         ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  // `n` holds the last read's result: 0 at end of file, positive when the limit ended the loop,
  // and negative only after a failed read.
  return n < 0 ? ERROR_CANTREAD : ERROR_SUCCESS;
}

// Writes the text to a new file beside `path` and renames it over `path` (the file keeps what
// unfinished_files.h says a replaced file keeps); on any failure the new file is removed and
// `path` stays as it was.
LSTATUS ReplaceRegistryFile(const std::string& path, const std::string& text) {
  kernel::UnfinishedFile file;
  // errno comes from whichever step failed; a failed Write or Commit leaves no new file behind.
  if (!file.Create(path)) return StatusOfErrno(errno);
  if (file.Write(text.data(), text.size()) && file.Commit(kernel::UnfinishedFile::Existing::Replace, true))
    return ERROR_SUCCESS;
  return StatusOfErrno(errno);
}

}  // namespace

// Empty when neither variable is set, which Session reports as ERROR_PATH_NOT_FOUND.
std::string RegistryFilePath() {
  const std::string chosen = GetEnvironmentVariable("VEXIRO_REGISTRY");
  if (!chosen.empty()) return chosen;
  const std::string home = GetEnvironmentVariable("HOME");
  return home.empty() ? "" : home + "/.local/share/vexiro/registry.reg";
}

// The constructor does all the work, and `status` keeps its first failure, which every later use
// returns. The lock lives as long as the session, so the read, the changes and the write all
// happen under it.
struct RegistryBatch::Session {
  std::string path;
  std::unique_ptr<FolderLock> lock;
  registry::RegDocument document;
  std::string original;
  bool existed = false;
  LSTATUS status = ERROR_SUCCESS;

  Session() {
    path = RegistryFilePath();
    if (path.empty()) {
      status = ERROR_PATH_NOT_FOUND;
      return;
    }
    std::error_code ec;
    // Made absolute so that a bare name such as "registry.reg" still has a folder, the working
    // one, to lock.
    const std::filesystem::path folder = std::filesystem::absolute(path, ec).parent_path();
    if (ec) {
      status = ERROR_PATH_NOT_FOUND;
      return;
    }
    // Errors are ignored here: a folder that could not be made shows up as the lock's failure.
    std::filesystem::create_directories(folder, ec);  // the default folder of a new user
    lock = std::make_unique<FolderLock>(folder.string());
    if (!lock->Held()) {
      status = StatusOfErrno(lock->Error());
      return;
    }
    status = ReadRegistryText(path, original, existed);
    // A file that does not parse is ERROR_BADDB, and since the status stays failed, Commit never
    // overwrites it.
    if (status == ERROR_SUCCESS && existed && !document.Parse(original)) status = ERROR_BADDB;
  }

  LSTATUS Commit() {
    if (status != ERROR_SUCCESS) return status;
    const std::string text = document.Serialise();
    // Unchanged text is not written again, but a new file is written even when its text is empty,
    // because `existed` is false.
    if (existed && text == original) return ERROR_SUCCESS;
    LSTATUS written = ReplaceRegistryFile(path, text);
    if (written == ERROR_SUCCESS) {
      // Updated so a second Commit of the same batch writes only what changed since the first.
      original = text;
      existed = true;
    }
    return written;
  }
};

namespace {

// The innermost live RegistryBatch of this thread, or null.
thread_local RegistryBatch::Session* activeBatch = nullptr;

// Runs `change` on the thread's batch, or on a batch of its own that is committed when the
// change succeeded and `writes` is set.
template <class Change>
LSTATUS WithRegistry(bool writes, Change change) {
  // Inside a batch nothing is committed here, whatever `writes` says, and a failed session's
  // status is returned for every call.
  if (activeBatch) return activeBatch->status != ERROR_SUCCESS ? activeBatch->status : change(activeBatch->document);
  RegistryBatch::Session session;
  if (session.status != ERROR_SUCCESS) return session.status;
  const LSTATUS status = change(session.document);
  // A reading call or a failed change never writes, and the lock goes when `session` does.
  return status == ERROR_SUCCESS && writes ? session.Commit() : status;
}

}  // namespace

// Batches nest: each saves the outer one and restores it when destroyed, so they must end in the
// reverse of the order they began. The destructor does not commit, so uncommitted changes are
// dropped.
RegistryBatch::RegistryBatch() : session_(std::make_unique<Session>()), outer_(activeBatch) { activeBatch = session_.get(); }
RegistryBatch::~RegistryBatch() { activeBatch = outer_; }
LSTATUS RegistryBatch::Status() const { return session_->status; }
LSTATUS RegistryBatch::Commit() { return session_->Commit(); }

LSTATUS RegCreateKeyEx(HKEY key, const char* subKey, DWORD, char*, DWORD, REGSAM, void*, HKEY* result,
                       DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  std::string path;
  if (LSTATUS s = ResolvePath(key, subKey, path); s != ERROR_SUCCESS) return s;
  bool existed = false;
  // `existed` is read before the key is created, so the disposition tells whether this call made
  // it.
  const LSTATUS status = WithRegistry(true, [&](registry::RegDocument& doc) {
    existed = doc.HasKey(path);
    doc.CreateKey(path);
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
  if (status != ERROR_SUCCESS) return status;
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = KeyHandles::Instance().Open(path);
  return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyEx(HKEY key, const char* subKey, DWORD, REGSAM, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  std::string path;
  if (LSTATUS s = ResolvePath(key, subKey, path); s != ERROR_SUCCESS) return s;
  // A reading call: a missing key gives ERROR_FILE_NOT_FOUND and no handle.
  const LSTATUS status = WithRegistry(false, [&](registry::RegDocument& doc) {
    return static_cast<LSTATUS>(doc.HasKey(path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  });
  if (status == ERROR_SUCCESS) *result = KeyHandles::Instance().Open(path);
  return status;
}

LSTATUS RegCloseKey(HKEY key) { return KeyHandles::Instance().Close(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; }

LSTATUS RegSetValueEx(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (type != REG_SZ) return ERROR_UNSUPPORTED_TYPE;
  if (!data && size) return ERROR_INVALID_PARAMETER;
  std::string path;
  if (LSTATUS s = ResolvePath(key, nullptr, path); s != ERROR_SUCCESS) return s;
  std::string text(reinterpret_cast<const char*>(data), size);
  // Data are cut at their first NUL, so a size that counts the terminator, "hi\0" with 3, stores
  // "hi".
  if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  if (text.find_first_of("\r\n") != std::string::npos) return ERROR_INVALID_PARAMETER;  // one line a value
  return WithRegistry(true, [&](registry::RegDocument& doc) {
    return static_cast<LSTATUS>(doc.SetString(path, valueName ? valueName : "", text) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  });
}

LSTATUS RegQueryValueEx(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  std::string path;
  if (LSTATUS s = ResolvePath(key, nullptr, path); s != ERROR_SUCCESS) return s;
  std::string text;
  const LSTATUS status = WithRegistry(false, [&](registry::RegDocument& doc) {
    if (!doc.HasKey(path)) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    return static_cast<LSTATUS>(doc.QueryString(path, valueName ? valueName : "", text) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  });
  if (status != ERROR_SUCCESS) return status;
  if (type) *type = REG_SZ;
  // The size counts the terminator: "abc" needs 4, so a room of 3 sets *size to 4 and returns
  // ERROR_MORE_DATA.
  const DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (!size) return ERROR_SUCCESS;
  const DWORD room = *size;
  *size = needed;
  // With no buffer, only the needed size is reported.
  if (!data) return ERROR_SUCCESS;
  if (room < needed) return ERROR_MORE_DATA;
  std::memcpy(data, text.c_str(), needed);
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteTree(HKEY key, const char* subKey) {
  std::string path;
  if (LSTATUS s = ResolvePath(key, subKey, path); s != ERROR_SUCCESS) return s;
  // With a subkey, the tree at that path goes through DeleteTree; without one, the handle's own
  // key goes through ClearKey instead.
  const bool whole = subKey && *subKey;
  return WithRegistry(true, [&](registry::RegDocument& doc) {
    if (!doc.HasKey(path)) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    if (whole) doc.DeleteTree(path);
    else doc.ClearKey(path);
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

}  // namespace vx
