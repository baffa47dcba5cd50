// Construction and destruction of the engine.
#include "vexiro/imaging.h"

#include "engine/gdiplus_lifetime.h"
#include "devices/network/inet_session.h"
#include "engine/services.h"
#include "engine/thread_state.h"
#include "platform/ole/class_factory.h"
#include "pdf/pdf_writer.h"

namespace vexiro {

cImaging::cImaging() : homeThread_(vx::engine::ThisThreadKey()) {
  vx::engine::WireSubsystems();
  vx::engine::RunMainOnce();
  oARD = std::make_unique<cARD>();
  // The engine exists whatever the platform start gave; its members then answer with the
  // platform's own status.
  vx::engine::StartGdiPlus();
  oBarcode1DReader = std::make_unique<cBarcode1DReader>();
  oBarcodeDMReader = std::make_unique<cBarcodeDMReader>();
  // Last, so that a construction that throws leaves no count behind.
  vx::ole::AddModuleReference();
}

cImaging::~cImaging() {
  vx::ole::ReleaseModuleReference();
  try {
    FinishOpenPdf();  // a document the host left open is finished rather than dropped
    // Scan documents still open when the engine ends were never stopped: they are dropped.
    AbandonScanPdf(oTwainPDF, nTwainPdfHandle);
    AbandonScanPdf(oTwainPDFOCR, nTwainPdfOCRHandle);
    // The count belongs to the thread that made the engine: ended on another thread, it would
    // count that thread's engines down and could release that thread's images. The home
    // thread's state ends with the thread instead.
    if (OnItsThread()) vx::engine::StopGdiPlus();
  } catch (...) {
    // Destruction ignores every error.
  }
}

bool cImaging::OnItsThread() const { return vx::engine::ThisThreadKey() == homeThread_; }

// Images, the platform's start and the encoders all belong to the thread that made the engine:
// on any other thread its members would find another thread's store, half of them working, so
// the last status says at once that the engine was called on the wrong thread.
VexiroStatus cImaging::GetStat() const { return OnItsThread() ? nStat : ObjectBusy; }

}  // namespace vexiro
