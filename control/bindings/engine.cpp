// The engine's members bound to their rows of the member table, grouped by subject, and the engine's
// run-time error type made known to dispatch.
#include <utility>

#include "control/binding.h"
#include "control/dispatch.h"
#include "control/path_arguments.h"
#include "control/thread_affinity.h"
#include "engine/runtime_error.h"
#include "vexiro/imaging.h"

namespace vx::control {

// A call that dispatch refuses before the member runs (a path cut by a NUL) leaves
// InvalidParameter as the last status, as the member's own refusal would.
// A run-time error a member stopped at its boundary is taken here and raised by dispatch.
// An engine called on another thread than the one that made it refuses the call.
struct EngineRefusals {
  // Casts the untyped object back to cImaging, which is right only because the hook is registered
  // under typeid(vexiro::cImaging) below. It writes nStat alone, so GetStat afterwards reads
  // InvalidParameter and nothing else in the engine changes.
  static void MarkInvalid(void* engine) { static_cast<vexiro::cImaging*>(engine)->nStat = vexiro::InvalidParameter; }
  // Dispatch::Invoke asks this before it arranges any argument. A true answer makes the call
  // return S_OK with an ObjectBusy refused result, and nStat is left as it was, so the owning
  // thread's status survives a call from elsewhere.
  static bool CalledOffItsThread(const void* engine) {
    return !static_cast<const vexiro::cImaging*>(engine)->OnItsThread();
  }
  // std::exchange returns the stored error and leaves null in its place, so each error is taken at
  // most once. Invoke calls this before the member runs, to drop an error an earlier C++ caller
  // left behind, and again after, to fetch the call's own error and rethrow it.
  static std::exception_ptr TakeEscapedError(void* engine) {
    return std::exchange(static_cast<vexiro::cImaging*>(engine)->escapedError, nullptr);
  }
};
// The comma expression runs the three registrations in order during static initialisation and then
// yields true; the flag exists only to carry those calls. All three are keyed on
// typeid(vexiro::cImaging), the key dispatch uses to look them up for this class.
[[maybe_unused]] const bool pathsRefused =
    (AddPathRefusal(typeid(vexiro::cImaging), &EngineRefusals::MarkInvalid),
     AddEscapedErrorSource(typeid(vexiro::cImaging), &EngineRefusals::TakeEscapedError),
     AddForeignThreadTest(typeid(vexiro::cImaging), &EngineRefusals::CalledOffItsThread), true);

// Each VX_BIND ties a member-table name to a cImaging member pointer. A table row that no binding
// reaches answers E_NOTIMPL from Dispatch::Invoke, so dropping a line here disables that member
// for dispatch callers.
VX_BIND(GetStat, &vexiro::cImaging::GetStat);

// Image information
VX_BIND(GetWidth, &vexiro::cImaging::GetWidth);
VX_BIND(GetHeight, &vexiro::cImaging::GetHeight);
VX_BIND(GetWidthMM, &vexiro::cImaging::GetWidthMM);
VX_BIND(GetHeightMM, &vexiro::cImaging::GetHeightMM);
VX_BIND(GetImageFormat, &vexiro::cImaging::GetImageFormat);
VX_BIND(GetPixelFormat, &vexiro::cImaging::GetPixelFormat);
VX_BIND(GetPixelFormatString, &vexiro::cImaging::GetPixelFormatString);
VX_BIND(GetImageColorSpace, &vexiro::cImaging::GetImageColorSpace);
VX_BIND(GetPixelDepth, &vexiro::cImaging::GetPixelDepth);
VX_BIND(IsPixelFormatIndexed, &vexiro::cImaging::IsPixelFormatIndexed);
VX_BIND(IsPixelFormatHasAlpha, &vexiro::cImaging::IsPixelFormatHasAlpha);
VX_BIND(GetHorizontalResolution, &vexiro::cImaging::GetHorizontalResolution);
VX_BIND(GetVerticalResolution, &vexiro::cImaging::GetVerticalResolution);
// The resizing members scale each resolution with its pixel count, for example 72 dpi becomes 36
// after a half-width resize. These setters are how a caller puts the dots per inch back
// afterwards.
VX_BIND(SetHorizontalResolution, &vexiro::cImaging::SetHorizontalResolution);
VX_BIND(SetVerticalResolution, &vexiro::cImaging::SetVerticalResolution);
VX_BIND(IsCMYKFile, &vexiro::cImaging::IsCMYKFile);

// Creating images
VX_BIND(CreateImageFromFile, &vexiro::cImaging::CreateImageFromFile);
VX_BIND(CreateImageFromFileICM, &vexiro::cImaging::CreateImageFromFileICM);
VX_BIND(CreateImageFromByteArray, &vexiro::cImaging::CreateImageFromByteArray);
VX_BIND(CreateImageFromByteArrayICM, &vexiro::cImaging::CreateImageFromByteArrayICM);
VX_BIND(CreateImageFromString, &vexiro::cImaging::CreateImageFromString);
VX_BIND(CreateImageFromStringICM, &vexiro::cImaging::CreateImageFromStringICM);
VX_BIND(CreateImageFromStream, &vexiro::cImaging::CreateImageFromStream);
VX_BIND(CreateImageFromStreamICM, &vexiro::cImaging::CreateImageFromStreamICM);
VX_BIND(CreateImageFromClipboard, &vexiro::cImaging::CreateImageFromClipboard);
VX_BIND(CreateImageFromDIB, &vexiro::cImaging::CreateImageFromDIB);
VX_BIND(CreateImageFromMetaFile, &vexiro::cImaging::CreateImageFromMetaFile);
VX_BIND(CreateImageFromHBitmap, &vexiro::cImaging::CreateImageFromHBitmap);
VX_BIND(CreateImageFromHICON, &vexiro::cImaging::CreateImageFromHICON);
VX_BIND(CreateImageFromHwnd, &vexiro::cImaging::CreateImageFromHwnd);
VX_BIND(CreateNewImage, &vexiro::cImaging::CreateNewImage);
VX_BIND(CreateImageFromFTP, &vexiro::cImaging::CreateImageFromFTP);
VX_BIND(CreateImageFromURL, &vexiro::cImaging::CreateImageFromURL);
VX_BIND(CreateClonedImage, &vexiro::cImaging::CreateClonedImage);
VX_BIND(CreateClonedImageI, &vexiro::cImaging::CreateClonedImageI);
VX_BIND(CreateClonedImageARGB, &vexiro::cImaging::CreateClonedImageARGB);
// Per the help notes, the resolution of the new picture from CreateThumbnail and CreateThumbnailHQ
// follows the pixel count. CreateThumbnailHQEx instead draws into a new box at 96 dpi.
VX_BIND(CreateThumbnail, &vexiro::cImaging::CreateThumbnail);
VX_BIND(CreateThumbnailHQ, &vexiro::cImaging::CreateThumbnailHQ);
VX_BIND(CreateThumbnailHQEx, &vexiro::cImaging::CreateThumbnailHQEx);
VX_BIND(CreateClonedImageArea, &vexiro::cImaging::CreateClonedImageArea);
VX_BIND(SetNativeImage, &vexiro::cImaging::SetNativeImage);

// Saving and closing images
VX_BIND(CloseImage, &vexiro::cImaging::CloseImage);
VX_BIND(CloseNativeImage, &vexiro::cImaging::CloseNativeImage);
VX_BIND(SaveAsBmp, &vexiro::cImaging::SaveAsBmp);
VX_BIND(SaveAsGIF, &vexiro::cImaging::SaveAsGIF);
VX_BIND(SaveAsPNG, &vexiro::cImaging::SaveAsPNG);
VX_BIND(SaveAsJPEG, &vexiro::cImaging::SaveAsJPEG);
VX_BIND(SaveAsTIFF, &vexiro::cImaging::SaveAsTIFF);
VX_BIND(SaveAsGIFi, &vexiro::cImaging::SaveAsGIFi);
VX_BIND(SaveAsPNM, &vexiro::cImaging::SaveAsPNM);
VX_BIND(SaveAsWBMP, &vexiro::cImaging::SaveAsWBMP);
VX_BIND(SaveAsXPM, &vexiro::cImaging::SaveAsXPM);
VX_BIND(SaveAsTGA, &vexiro::cImaging::SaveAsTGA);
VX_BIND(SaveAsPBM, &vexiro::cImaging::SaveAsPBM);
VX_BIND(SaveAsJ2K, &vexiro::cImaging::SaveAsJ2K);
VX_BIND(SaveAsJP2, &vexiro::cImaging::SaveAsJP2);
VX_BIND(SaveAsEXR, &vexiro::cImaging::SaveAsEXR);
VX_BIND(SaveAsTIFFjpg, &vexiro::cImaging::SaveAsTIFFjpg);
VX_BIND(SaveAsTIFFjpgEx, &vexiro::cImaging::SaveAsTIFFjpgEx);
// These in-memory savers take their encoding from sImageFormat. An unrecognised name gives BMP
// bytes with status OK, per the limits note.
VX_BIND(SaveAsByteArray, &vexiro::cImaging::SaveAsByteArray);
VX_BIND(SaveAsStream, &vexiro::cImaging::SaveAsStream);
VX_BIND(SaveAsString, &vexiro::cImaging::SaveAsString);

// Clipboard
VX_BIND(CopyToClipboard, &vexiro::cImaging::CopyToClipboard);
VX_BIND(CopyRegionToClipboard, &vexiro::cImaging::CopyRegionToClipboard);
VX_BIND(DeleteClipboardData, &vexiro::cImaging::DeleteClipboardData);

// The lambda is invoked immediately, once, during static initialisation. The static flag only
// holds that call, so the registration happens in the same unit that binds the engine's members.
[[maybe_unused]] static const bool kEngineErrorsKnown = [] {
  RegisterRuntimeErrorType<vx::engine::RuntimeError>();
  return true;
}();

}  // namespace vx::control
