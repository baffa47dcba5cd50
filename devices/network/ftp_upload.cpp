// Uploads by FTP: a local file as it is, or the current image saved in a chosen format first.
// Each member opens its own internet session for the length of the call.
#include <algorithm>
#include <cctype>
#include <memory>

#include "devices/network/inet_session.h"
#include "engine/routines/shared_routines.h"
#include "platform/inet/wininet.h"
#include "platform/kernel/files.h"
#include "vexiro/imaging.h"

namespace vexiro {

namespace {

// A folder of its own for the saved image: the save finds no file of that name there (the PDF
// writer refuses to replace one), and the folder goes with whatever the save left in it.
class PrivateSaveFolder {
 public:
  // The folder is made under the temp folder with the given prefix; an empty result means no
  // folder, which Made() reports and the destructor checks before deleting anything.
  PrivateSaveFolder() : folder_(vx::CreateUniqueFolder(vx::engine::GetTempFolder() + "vxftp.")) {}
  // The save's one file is deleted first, then the folder that held it.
  ~PrivateSaveFolder() {
    if (folder_.empty()) return;
    vx::engine::DeleteFileQuietly(File());
    vx::RemoveDirectory(folder_);
  }
  PrivateSaveFolder(const PrivateSaveFolder&) = delete;
  PrivateSaveFolder& operator=(const PrivateSaveFolder&) = delete;

  bool Made() const { return !folder_.empty(); }
  // Every save in this folder uses this one name, so the destructor knows the only file it has to
  // delete.
  std::string File() const { return folder_ + "/upload"; }

 private:
  std::string folder_;
};

// The connection arrives as an int32_t and is cast back to the internet handle; any failed put
// becomes InternetFtpWriteFileError, whatever the cause.
VexiroStatus PutFile(int32_t connection, const std::string& localFile, const std::string& remotePath) {
  return vx::FtpPutFile(static_cast<vx::HINTERNET>(connection), localFile, remotePath, 0, 0) ? OK
                                                                                             : InternetFtpWriteFileError;
}

}  // namespace

VexiroStatus cImaging::SaveToFTP(const std::string& sImageFormat, int32_t nEncoderParameter, const std::string& sHost,
                                 const std::string& sPath, const std::string& sLogin, const std::string& sPassword,
                                 int32_t nFTPPort) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The path is checked before any session opens, so a refused path returns InvalidParameter and
  // leaves nStat as it was.
  if (RefusesCutPath(sPath)) return InvalidParameter;
  const std::string remote = RemoteFtpPath(sPath);
  // A fresh session replaces any earlier one and is reset at the end of the call, whether the
  // upload succeeded or not.
  oInet = std::make_unique<cInet>();
  int32_t connection = 0;
  VexiroStatus status = OpenFtpConnection(*oInet, bFtpPassiveMode, sHost, nFTPPort, sLogin, sPassword, connection);
  if (status == OK) {
    // The folder lives only for this block: the upload at its end reads the file before the
    // destructor deletes it.
    PrivateSaveFolder folder;
    const std::string file = folder.File();
    // Format names are compared after trimming and upper-casing, so "jpg" selects the JPEG save as
    // well.
    const std::string format = vx::engine::TrimmedUpperCase(sImageFormat);
    if (!folder.Made()) {
      status = CanNotCreateFile;
    } else if (format == "BMP") {
      status = SaveAsBmp(file);
    } else if (format == "JPG") {
      status = SaveAsJPEG(file, nEncoderParameter);
    } else if (format == "TIF") {
      status = SaveAsTIFF(file, nEncoderParameter);
    } else if (format == "PNG") {
      status = SaveAsPNG(file);
    } else if (format == "PDF") {
      // The PDF save answers only yes or no, so any failure becomes GenericError.
      status = SaveAsPDF(file, "", "Vexiro ZedeDud", "Vexiro ZedeDud", "") ? OK : GenericError;
    } else if (format == "GIF") {
      status = SaveAsGIF(file);
    } else {
      // Any other format name, an empty one included, falls back to JPEG with a fixed encoder
      // parameter of 75, and nEncoderParameter is not used.
      status = SaveAsJPEG(file, 75);
    }
    // The upload runs only after a successful save, so a failed save never sends a file.
    if (status == OK) status = PutFile(connection, file, remote);
  }
  oInet.reset();
  // Every path past the thread and path checks leaves its outcome as the last status.
  nStat = status;
  return status;
}

// Uploads the local file unchanged; both the local and remote paths are checked before a session
// is opened.
VexiroStatus cImaging::UploadFileToFTP(const std::string& sFilePath, const std::string& sHost, const std::string& sPath,
                                       const std::string& sLogin, const std::string& sPassword, int32_t nFTPPort) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath) || RefusesCutPath(sPath)) return InvalidParameter;
  const std::string remote = RemoteFtpPath(sPath);
  oInet = std::make_unique<cInet>();
  int32_t connection = 0;
  VexiroStatus status = OpenFtpConnection(*oInet, bFtpPassiveMode, sHost, nFTPPort, sLogin, sPassword, connection);
  if (status == OK) status = PutFile(connection, sFilePath, remote);
  oInet.reset();
  nStat = status;
  return status;
}

// A call from another thread is dropped without a status, since a void member has no way to answer
// it.
void cImaging::SetHttpTransfertBufferSize(int32_t nBuffersize) {
  if (!OnItsThread()) return;
  nHttpTransferBufferSize = nBuffersize;
}

// Read by OpenFtpConnection in the next upload from either member.
void cImaging::SetFtpPassiveMode(bool bPassiveMode) {
  if (!OnItsThread()) return;
  bFtpPassiveMode = bPassiveMode;
}

}  // namespace vexiro
