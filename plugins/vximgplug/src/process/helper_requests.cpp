/*
 * Turns a helper request into the bytes that cross the socket and back, and in the helper finds a
 * name for the source file and hands the request to the server for its kind. EncodeRequest, on the
 * host, writes the HelperRequest's raw bytes followed by the absolute source name. ServeRequest,
 * in the helper, decodes them, then checks the kind and the name. A malformed packet, a negative
 * descriptor or an unreachable file gives false.
 */
#include "process/helper_requests.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "helper/helper_setup.h"
#include "process/child_process.h"

namespace vximgplug {
namespace {

struct DecodedRequest {
  HelperRequest request;
  std::string sourceName;
};

// Both ends run the one plug-in file (the helper loads the one its host loaded), so the record
// crosses as its own bytes, the name after it.
std::optional<DecodedRequest> DecodeRequest(const std::vector<uint8_t>& bytes) {
  DecodedRequest decoded;
  if (bytes.size() < sizeof decoded.request) return std::nullopt;
  std::memcpy(&decoded.request, bytes.data(), sizeof decoded.request);
  const RequestKind kind = decoded.request.kind;
  // The kind byte must lie in 1..5; a copied 0 or 6 is refused here, before the switch can see it.
  if (kind < RequestKind::kFile || kind > RequestKind::kDetect) return std::nullopt;
  decoded.sourceName.assign(bytes.begin() + sizeof decoded.request, bytes.end());
  // A name holding NUL would be cut short by c_str() and could lead to another file, so it is
  // refused.
  if (decoded.sourceName.find('\0') != std::string::npos) return std::nullopt;
  return decoded;
}

std::string Absolute(const std::string& name) {
  if (name.empty() || name.front() == '/') return name;
  char folder[PATH_MAX];
  // If getcwd fails, the relative name goes unchanged, and SameFile may still reject it in the
  // helper.
  return getcwd(folder, sizeof folder) ? std::string(folder) + "/" + name : name;
}

bool SameFile(const std::string& name, const struct stat& file) {
  struct stat named {};
  // Device and inode together identify the file, so a name replaced since the host opened it
  // fails.
  return !name.empty() && stat(name.c_str(), &named) == 0 && named.st_dev == file.st_dev && named.st_ino == file.st_ino;
}

// A name the decoders can open the source by; empty when none leads to it.
std::string OpenableName(int source, const std::string& hostName) {
  struct stat file {};
  if (fstat(source, &file) != 0) return "";
  // The /proc name is tried first; the host's name only serves where /proc is absent.
  for (const std::string& name : {ProcFdPath(source), hostName})
    if (SameFile(name, file)) return name;
  return "";
}

}  // namespace

std::vector<uint8_t> EncodeRequest(const HelperRequest& request, const std::string& sourceName) {
  const std::string name = Absolute(sourceName);
  std::vector<uint8_t> bytes(sizeof request);
  std::memcpy(bytes.data(), &request, sizeof request);
  bytes.insert(bytes.end(), name.begin(), name.end());
  return bytes;
}

std::string ProcFdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool ServeRequest(const std::vector<uint8_t>& bytes, int reply, int source) {
  const std::optional<DecodedRequest> decoded = DecodeRequest(bytes);
  if (!decoded || reply < 0 || source < 0) return false;
  const HelperRequest& request = decoded->request;
  // A TIFF save reads its source by descriptor, so it needs no name and is dispatched before any
  // name is sought.
  if (request.kind == RequestKind::kTiffSave) return ServeTiffSave(request, source, reply);
  const std::string path = OpenableName(source, decoded->sourceName);
  if (path.empty()) return false;
  // The directory offset only means something for a kPage request; every other kind passes 0.
  const TiffTagDefaults defaults(path, request.kind == RequestKind::kPage ? request.tiffDirectory : 0);
  switch (request.kind) {
    case RequestKind::kFile: return ServeFileLoad(request, path, reply);
    case RequestKind::kPage: return ServePageDecode(request, path, reply);
    case RequestKind::kPageTrial: return ServePageTrial(request, path, reply);
    case RequestKind::kDetect: return ServeDetection(request, path, reply);
    case RequestKind::kTiffSave: break;
  }
  return false;
}

}  // namespace vximgplug
