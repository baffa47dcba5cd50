// The engine's image-creating members: each runs one loader or creator, keeps its status and
// hands back the new identifier.
#include <cstring>
#include <vector>

#include "engine/image_access.h"
#include "engine/image_store.h"
#include "engine/handles/images_from_handles.h"
#include "engine/load/from_memory.h"
#include "engine/load/loader.h"
#include "engine/load/new_image_fill.h"
#include "engine/load/from_servers.h"
#include "devices/network/inet_session.h"
#include "engine/services.h"
#include "engine/handles/window_capture.h"
#include "platform/ole/stream_handles.h"
#include "vexiro/imaging.h"

namespace vexiro {

using namespace vx::engine;

// Like TakeDerivedImage, but a successful load also becomes the current image the query members
// read; a failure leaves nNativeImage as it was.
int32_t cImaging::TakeLoadedImage(VexiroStatus status, const int32_t& id) {
  const int32_t taken = TakeDerivedImage(status, id);
  if (status == OK) nNativeImage = taken;
  return taken;
}

// The guard is built before the status is looked at, so a record left by a failed creator goes to
// ScopedImage, not the caller; only on OK does Keep hand back the identifier, otherwise 0 returns
// with the status in nStat. Derived images do not change the current image.
int32_t cImaging::TakeDerivedImage(VexiroStatus status, const int32_t& id) {
  // The clone creators register a record even when the platform failed.
  ScopedImage made(id);
  nStat = status;
  return status == OK ? made.Keep() : 0;
}

int32_t cImaging::CreateImageFromFile(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // A path RefusesCutPath turns down returns 0 before any load, leaving nStat untouched.
  if (RefusesCutPath(sFilePath)) return 0;
  int32_t id = 0;
  const LoadOptions options{.UseColorManagement = false, .DisablePlugin = bDisableVximgplugCodecs,
                            .TiffReadOnly = bTiffOpenReadOnly, .GifReadOnly = bGifOpenReadOnly,
                            .AskForBlankPath = true};
  // With colour management off and the plug-in enabled, the loader tries the plug-in, then the
  // platform decoders, then the picture loader; a blank path first opens a file dialog.
  return TakeLoadedImage(LoadImageFromFile(id, sFilePath, options), id);
}

int32_t cImaging::CreateImageFromFileICM(const std::string& sFilePath) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return 0;
  int32_t id = 0;
  const LoadOptions options{.UseColorManagement = true, .DisablePlugin = bDisableVximgplugCodecs,
                            .TiffReadOnly = bTiffOpenReadOnly, .GifReadOnly = bGifOpenReadOnly,
                            .AskForBlankPath = true};
  // Colour management sends the file to the platform decoders first, which here also refuse pixel
  // format 0; the plug-in follows only when not disabled.
  return TakeLoadedImage(LoadImageFromFile(id, sFilePath, options), id);
}

int32_t cImaging::CreateImageFromByteArray(BasicArray<uint8_t>& arBytes) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t id = 0;
  const LoadOptions options{
      .UseColorManagement = false, .TiffReadOnly = bTiffOpenReadOnly, .GifReadOnly = bGifOpenReadOnly};
  // The bytes go to a temporary file loaded like a file but without a dialog; on success it is
  // recorded as the image's source, on failure deleted. bDisableVximgplugCodecs is not passed
  // here.
  return TakeLoadedImage(LoadImageFromByteArray(id, arBytes, options), id);
}

int32_t cImaging::CreateImageFromByteArrayICM(BasicArray<uint8_t>& arBytes) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t id = 0;
  const LoadOptions options{
      .UseColorManagement = true, .TiffReadOnly = bTiffOpenReadOnly, .GifReadOnly = bGifOpenReadOnly};
  return TakeLoadedImage(LoadImageFromByteArray(id, arBytes, options), id);
}

int32_t cImaging::CreateImageFromString(const std::string& sImageString) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t id = 0;
  const LoadOptions options{
      .UseColorManagement = false, .TiffReadOnly = bTiffOpenReadOnly, .GifReadOnly = bGifOpenReadOnly};
  // Empty text gives GenericError; the text is converted from UTF-8 to the ANSI code page, and
  // fewer than two resulting bytes give ProfileNotFound.
  return TakeLoadedImage(LoadImageFromString(id, sImageString, options), id);
}

int32_t cImaging::CreateImageFromStringICM(const std::string& sImageString) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t id = 0;
  const LoadOptions options{
      .UseColorManagement = true, .TiffReadOnly = bTiffOpenReadOnly, .GifReadOnly = bGifOpenReadOnly};
  return TakeLoadedImage(LoadImageFromString(id, sImageString, options), id);
}

int32_t cImaging::CreateImageFromStream(uint32_t oStream) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t id = 0;
  // A null stream gives InvalidParameter; the loaded image is then split by SplitMultiPageImage,
  // whose status is what returns.
  return TakeLoadedImage(LoadImageFromStream(id, vx::ole::LookupStream(oStream).get(), false), id);
}

int32_t cImaging::CreateImageFromStreamICM(uint32_t oStream) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t id = 0;
  return TakeLoadedImage(LoadImageFromStream(id, vx::ole::LookupStream(oStream).get(), true), id);
}

int32_t cImaging::CreateImageFromClipboard() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t id = 0;
  return TakeLoadedImage(LoadImageFromClipboard(id), id);
}

int32_t cImaging::CreateImageFromPicture(vx::ole::IPicture* oPicture) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t id = 0;
  return TakeLoadedImage(LoadImageFromPicture(id, oPicture), id);
}

int32_t cImaging::CreateImageFromDIB(int32_t nDib) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t id = 0;
  return TakeLoadedImage(CreateImageFromPackedDIB(id, static_cast<vx::HGLOBAL>(nDib), false, false), id);
}

int32_t cImaging::CreateImageFromGdiPlusImage(intptr_t nGdiPlusImage) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t id = 0;
  // The store takes the pointer over: null, or an image the store already holds, gives
  // InvalidParameter, and the image must pass GdipImageForceValidation before it is registered
  // with no file or name and of the generic kind.
  return TakeLoadedImage(AdoptGdiPlusImage(id, reinterpret_cast<vx::gdiplus::GpImage*>(nGdiPlusImage)), id);
}

int32_t cImaging::CreateImageFromMetaFile(const std::string& sFilePath, float nScaleBy) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sFilePath)) return 0;
  int32_t id = 0;
  return TakeLoadedImage(LoadImageFromMetafile(id, sFilePath, nScaleBy), id);
}

int32_t cImaging::CreateImageFromHBitmap(int32_t hBitmap) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t id = 0;
  return TakeLoadedImage(CreateImageFromBitmapHandle(static_cast<vx::HBITMAP>(hBitmap), 0, id), id);
}

int32_t cImaging::CreateImageFromHICON(int32_t hicon) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t id = 0;
  return TakeLoadedImage(CreateImageFromIconHandle(static_cast<vx::HICON>(hicon), id), id);
}

int32_t cImaging::CreateImageFromRawBits(int32_t nWidth, int32_t nHeight, int32_t nStride,
                                         EnumArg<PixelFormats> nPixelFormat,
                                         intptr_t nBits) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t id = 0;
  const VexiroStatus s = CreateImageFromScan0(nWidth, nHeight, nStride,
                                              static_cast<vx::gdiplus::PixelFormat>(nPixelFormat), nBits, id, false);
  return TakeLoadedImage(s, id);
}

int32_t cImaging::CreateImageFromHwnd(int32_t hwnd) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t id = 0;
  return TakeLoadedImage(CaptureWindowImage(static_cast<uint32_t>(hwnd), id), id);
}

int32_t cImaging::CreateNewImage(int32_t nWidth, int32_t nHeight, int16_t nBitDepth, EnumArg<Colors> nBackColor) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  const vx::gdiplus::PixelFormat format = PixelFormatOfBitDepth(nBitDepth);
  // A bit depth PixelFormatOfBitDepth does not map gives format 0, so no image is made.
  if (format == 0) {
    nStat = InvalidParameter;
    return 0;
  }
  int32_t id = 0;
  // Stride 0 and bits 0 go to the creator, unlike CreateImageFromRawBits; on success the new image
  // is already current before any fill.
  if (TakeLoadedImage(CreateImageFromScan0(nWidth, nHeight, 0, format, 0, id, false), id) == 0) return 0;
  const auto colour = static_cast<vx::gdiplus::ARGB>(nBackColor);
  // New pixels start at 0: black below 32 bits, transparent black from 32 bits on. A fill that
  // fails leaves a usable image in that colour.
  if (colour != 0xFF000000u || nBitDepth >= 32) FillNewImage(id, colour);
  // The fill's status is not kept, so nStat stays OK from the creation.
  return id;
}

int32_t cImaging::CreateImageFromFTP(const std::string& sHost, const std::string& sPath, const std::string& sLogin,
                                     const std::string& sPassword, int32_t nFTPPort) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sPath)) return 0;
  // Each call makes its own session and drops it once the load returns, before the result is
  // taken.
  oInet = std::make_unique<cInet>();
  int32_t id = 0;
  const LoadOptions options{
      .DisablePlugin = bDisableVximgplugCodecs, .TiffReadOnly = bTiffOpenReadOnly, .GifReadOnly = bGifOpenReadOnly};
  const VexiroStatus s =
      LoadImageFromFTP(id, *oInet, sHost, sPath, sLogin, sPassword, nFTPPort, bFtpPassiveMode, options);
  oInet.reset();
  return TakeLoadedImage(s, id);
}

int32_t cImaging::CreateImageFromURL(const std::string& sHost, const std::string& sPath, int32_t nHTTPPort) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (RefusesCutPath(sPath)) return 0;
  // A call made while another URL load runs, such as from a host callback in its read loop,
  // returns 0 and leaves nStat as it was.
  if (bInetBusy) return 0;
  bInetBusy = true;
  int32_t id = 0;
  VexiroStatus s = OK;
  try {
    oInet = std::make_unique<cInet>();
    const LoadOptions options{.TiffReadOnly = bTiffOpenReadOnly, .GifReadOnly = bGifOpenReadOnly};
    s = LoadImageFromURL(id, *oInet, sHost, sPath, nHTTPPort, nHttpTransferBufferSize, options);
  } catch (...) {
    // A host callback run by the read loop may throw; the flag must not stay set.
    oInet.reset();
    bInetBusy = false;
    throw;
  }
  oInet.reset();
  bInetBusy = false;
  return TakeLoadedImage(s, id);
}

int32_t cImaging::CreateClonedImage(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t id = 0;
  // An identifier the store lacks gives InvalidParameter and 0 before any properties are saved.
  if (GetImageIndex(nImageID) < 0) return TakeDerivedImage(InvalidParameter, 0);
  SaveImageProperties(nImageID);
  const VexiroStatus s = CloneImage(id, nImageID);
  // Properties saved from the source go onto the copy only when the clone succeeded.
  if (s == OK) RestoreImageProperties(id);
  return TakeDerivedImage(s, id);
}

int32_t cImaging::CreateClonedImageI(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t id = 0;
  return TakeDerivedImage(CopyImageToOwnMemory(nImageID, id), id);
}

int32_t cImaging::CreateClonedImageARGB(int32_t nImageID) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  int32_t id = 0;
  return TakeDerivedImage(ConvertImagePixelFormat(nImageID, vx::gdiplus::PixelFormat32bppARGB, true, id), id);
}

int32_t cImaging::CreateClonedImageArea(int32_t nImageID, int32_t nSrcLeft, int32_t nSrcTop, int32_t nWidth,
                                        int32_t nHeight) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // Only identifier 0 is caught here; any other goes to CloneImageArea with the source's pixel
  // format, so the area keeps it.
  if (nImageID == 0) return TakeDerivedImage(GenericError, 0);
  int32_t id = 0;
  const VexiroStatus s =
      CloneImageArea(nSrcLeft, nSrcTop, nWidth, nHeight, GetImagePixelFormatValue(nImageID), nImageID, id);
  return TakeDerivedImage(s, id);
}

// Copies Length bytes from the caller's address and loads them as CreateImageFromByteArray does;
// the status comes back, not the identifier, which on success is the current image.
VexiroStatus cImaging::CreateImageFromMemory(intptr_t hMem, int32_t Length) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (Length < 1 || hMem == 0) {
    nStat = InvalidParameter;
    return nStat;
  }
  auto bytes = BasicArray<uint8_t>({ArrayBound{0, Length}});
  std::memcpy(bytes.Data().data(), reinterpret_cast<const void*>(hMem), static_cast<size_t>(Length));
  CreateImageFromByteArray(bytes);
  return nStat;
}

// The identifier is stored without a store lookup, so later queries report what the store says of
// it; on a foreign thread nothing changes.
void cImaging::SetNativeImage(int32_t nImageID) {
  if (!OnItsThread()) return;
  nNativeImage = nImageID;
}

}  // namespace vexiro
