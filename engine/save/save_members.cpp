// The engine's members that close images, save the current image to a file, and encode it into
// memory. Each keeps its outcome as the last status.
#include "engine/enumeration_values.h"
#include "engine/save/gdiplus_savers.h"
#include "engine/save/gif89a_writer.h"
#include "engine/image_store.h"
#include "engine/save/in_memory_encoding.h"
#include "engine/plugin/savers.h"
#include "engine/save/pnm_writer.h"
#include "platform/kernel/exit_gate.h"
#include "platform/ole/stream_handles.h"
#include "vexiro/imaging.h"

namespace vexiro {

namespace engine = vx::engine;

// Zero is refused outright, and the image held as the native multi-page TIFF is refused with
// Aborted and stays open; every other id is handed to the engine's release and its status kept in
// nStat.
VexiroStatus cImaging::CloseImage(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (nImageID == 0) return nStat = InvalidParameter;
  if (nImageID == nNativeTiffMultiPage) return nStat = Aborted;
  nStat = engine::ReleaseImage(nImageID);
  // The current image is forgotten only when its release succeeded, so a failed close leaves
  // nNativeImage pointing at it.
  if (nStat == OK && nImageID == nNativeImage) nNativeImage = 0;
  return nStat;
}

VexiroStatus cImaging::CloseNativeImage() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // With no current image the last status is returned as it is, neither reset nor replaced.
  if (nNativeImage == 0) return nStat;
  return CloseImage(nNativeImage);
}

namespace {

// Runs a saver on the current image, or answers GenericError without one. The save passes the
// exit gate for as long as it runs: one asked for once the process is exiting answers Aborted.
template <class Saver>
VexiroStatus SaveCurrent(int32_t current, VexiroStatus& stat, Saver saver) {
  // The pass is held until the function returns, so the saver runs entirely inside the gate; a
  // pass that tests false means the process is already exiting.
  const vx::kernel::ExitGatePass writing;
  // Exit is checked before a missing image, so a save asked for during exit answers Aborted even
  // with no current image; whatever is chosen is stored in stat and also returned.
  stat = !writing ? Aborted : current == 0 ? GenericError : saver(current);
  return stat;
}

}  // namespace

VexiroStatus cImaging::SaveAsBmp(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The path is checked before SaveCurrent, so a refused path returns InvalidParameter without
  // storing it in nStat; the same holds for every SaveAs member below.
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  return SaveCurrent(nNativeImage, nStat, [&](int32_t id) { return engine::SaveAsBmpFile(id, sFilePath); });
}

VexiroStatus cImaging::SaveAsGIF(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  return SaveCurrent(nNativeImage, nStat, [&](int32_t id) { return engine::SaveAsGIFFile(id, sFilePath); });
}

VexiroStatus cImaging::SaveAsPNG(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  return SaveCurrent(nNativeImage, nStat, [&](int32_t id) { return engine::SaveAsPNGFile(id, sFilePath); });
}

VexiroStatus cImaging::SaveAsJPEG(const std::string& sFilePath, int32_t nQuality) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  return SaveCurrent(nNativeImage, nStat, [&](int32_t id) {
    // The flag that disables the plug-in codecs is passed on to the JPEG saver, unlike the other
    // file savers here.
    return engine::SaveAsJPEGFile(id, sFilePath, nQuality, bDisableVximgplugCodecs);
  });
}

VexiroStatus cImaging::SaveAsTIFF(const std::string& sFilePath, EnumArg<TifCompression> nModeCompression) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The compression value is checked before the path; either refusal returns InvalidParameter and
  // leaves nStat untouched.
  if (RefusesValueOutside(nModeCompression)) return InvalidParameter;
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  // The trailing 0 is passed to the TIFF saver as its last argument; the compression goes through
  // as given once it has passed the range check.
  return SaveCurrent(nNativeImage, nStat,
                     [&](int32_t id) { return engine::SaveAsTIFFFile(id, sFilePath, nModeCompression, 0); });
}

VexiroStatus cImaging::SaveAsGIFi(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  return SaveCurrent(nNativeImage, nStat, [&](int32_t id) { return engine::SaveAsGIFiFile(id, sFilePath); });
}

VexiroStatus cImaging::SaveAsPNM(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  return SaveCurrent(nNativeImage, nStat, [&](int32_t id) { return engine::SaveAsPNMFile(id, sFilePath); });
}

VexiroStatus cImaging::SaveAsWBMP(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  return SaveCurrent(nNativeImage, nStat, [&](int32_t id) { return engine::SaveAsWBMPFile(id, sFilePath); });
}

VexiroStatus cImaging::SaveAsXPM(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  return SaveCurrent(nNativeImage, nStat, [&](int32_t id) { return engine::SaveAsXPMFile(id, sFilePath); });
}

VexiroStatus cImaging::SaveAsTGA(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  return SaveCurrent(nNativeImage, nStat, [&](int32_t id) { return engine::SaveAsTGAFile(id, sFilePath); });
}

VexiroStatus cImaging::SaveAsPBM(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  return SaveCurrent(nNativeImage, nStat, [&](int32_t id) { return engine::SaveAsPBMFile(id, sFilePath); });
}

VexiroStatus cImaging::SaveAsJ2K(const std::string& sFilePath, int32_t nRate) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  return SaveCurrent(nNativeImage, nStat, [&](int32_t id) { return engine::SaveAsJ2KFile(id, sFilePath, nRate); });
}

VexiroStatus cImaging::SaveAsJP2(const std::string& sFilePath, int32_t nRate) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  return SaveCurrent(nNativeImage, nStat, [&](int32_t id) { return engine::SaveAsJP2File(id, sFilePath, nRate); });
}

VexiroStatus cImaging::SaveAsEXR(const std::string& sFilePath, EnumArg<ExrCompression> nCompression) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  return SaveCurrent(nNativeImage, nStat,
                     [&](int32_t id) { return engine::SaveAsEXRFile(id, sFilePath, nCompression); });
}

VexiroStatus cImaging::SaveAsTIFFjpg(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  // Quality 75 is used when none is given; the delegate repeats the thread and path checks and
  // does the save itself.
  return SaveAsTIFFjpgEx(sFilePath, 75);
}

VexiroStatus cImaging::SaveAsTIFFjpgEx(const std::string& sFilePath, int32_t nQuality) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return InvalidParameter;
  return SaveCurrent(nNativeImage, nStat,
                     [&](int32_t id) { return engine::SaveAsTIFFJPEGFile(id, sFilePath, nQuality); });
}

VexiroStatus cImaging::SaveAsByteArray(BasicArray<uint8_t>& arBytes, int32_t& nBytesRead, const std::string& sImageFormat,
                                       int32_t nEncoderParameter) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // There is no path to check here: the format name and encoder parameter go straight to the
  // engine.
  return SaveCurrent(nNativeImage, nStat, [&](int32_t id) {
    std::vector<uint8_t> bytes;
    int32_t length = 0;
    const VexiroStatus s = engine::SaveImageToByteArray(id, length, bytes, sImageFormat, nEncoderParameter);
    // arBytes and nBytesRead change only on success, so on any failure the caller's array and
    // count keep their earlier contents.
    if (s == OK) {
      // The encoded bytes are moved into the caller's array rather than copied element by element.
      arBytes = BasicArray<uint8_t>::FromVector(std::move(bytes));
      nBytesRead = length;
    }
    return s;
  });
}

VexiroStatus cImaging::SaveAsStream(uint32_t& oStream, const std::string& sImageFormat, int32_t nEncoderParameter) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return SaveCurrent(nNativeImage, nStat, [&](int32_t id) {
    vx::ole::ComPtr<vx::ole::IStream> stream;
    VexiroStatus s = engine::SaveToStream(id, stream, sImageFormat, nEncoderParameter);
    if (s != OK) return s;
    // A handle of zero means the stream could not be registered, which is reported as
    // GenericError.
    const vx::HANDLE32 handle = vx::ole::RegisterStream(stream.get());
    if (handle == 0) return GenericError;
    // The caller's earlier handle is released only once the new one exists, so a failed encode or
    // registration leaves oStream and what it refers to unchanged.
    if (oStream != 0) vx::ole::ReleaseStreamHandle(oStream);
    oStream = handle;
    return s;
  });
}

// The text is returned whatever the outcome and the status is kept only in nStat, so callers must
// read nStat to tell a failed encode from its result.
std::string cImaging::SaveAsString(const std::string& sImageFormat, int32_t nEncoderParameter) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  std::string text;
  // The saver's own status is ignored here because SaveCurrent already stores it in nStat; text
  // stays empty when the gate or a missing image stops the save before the saver runs.
  SaveCurrent(nNativeImage, nStat,
              [&](int32_t id) { return engine::SaveImageToString(id, text, sImageFormat, nEncoderParameter); });
  return text;
}

}  // namespace vexiro
