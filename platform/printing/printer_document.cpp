// The printer's device context and its document: pages drawn through cairo's PDF (or PostScript)
// surface into memory, in device pixels from the printable corner, and submitted as one job at
// the end of the document.
#include <cairo-pdf.h>
#include <cairo-ps.h>

#include <cmath>
#include <memory>

#include "platform/gdi/drawing_libraries.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/printing/cups_library.h"
#include "platform/printing/printer_state.h"

namespace vx::printing {

namespace {

// 2540 hundredths of a millimetre make one inch of 72 points, so an A4 width of 21000 becomes
// about 595.3 points.
constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;

// cairo's write callback: every chunk is appended to the Document's string and the callback never
// reports a failure, so the whole output stays in memory until Submit sends it.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// One document: the surface writes into `bytes`, which goes out whole at the end.
struct Document {
  std::string printer;
  bool postscript = false;
  std::string bytes;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;

  // Runs its cairo calls while a gdi::DrawingLibraries guard lives, like every cairo call in this
  // file, and destroys the context before its surface. A document dropped here is never sent.
  ~Document() {
    const gdi::DrawingLibraries inCairo;
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }

  // The sheet's size and the device space of the page about to be drawn.
  void PreparePage(const PrinterState& state) {
    // The size is set again for each page, so a sheet changed between pages takes effect from the
    // next page on.
    const double width = SheetWidth(state) * kPointsPerHundredthMm;
    const double height = SheetLength(state) * kPointsPerHundredthMm;
    if (postscript) {
      cairo_ps_surface_set_size(surface, width, height);
    } else {
      cairo_pdf_surface_set_size(surface, width, height);
    }
    // The origin moves to the printable corner, and the scale makes one unit one device pixel: at
    // 300 dpi, 300 units make 72 points, one inch.
    cairo_identity_matrix(cr);
    cairo_translate(cr, MarginLeft() * kPointsPerHundredthMm, MarginTop() * kPointsPerHundredthMm);
    cairo_scale(cr, 72.0 / state.resolution, 72.0 / state.resolution);
  }
};

// PDF is preferred; PostScript is used only when the printer takes no PDF, and a printer taking
// neither raises an error.
std::unique_ptr<Document> BeginDocument() {
  const PrinterState& state = CurrentPrinter();
  if (!state.takesPdf && !state.takesPostScript)
    RaisePrinterError(kErrPrinterError, "The printer takes neither PDF nor PostScript");
  const gdi::DrawingLibraries inCairo;
  auto doc = std::make_unique<Document>();
  doc->printer = state.name;
  doc->postscript = !state.takesPdf;
  const double width = SheetWidth(state) * kPointsPerHundredthMm;
  const double height = SheetLength(state) * kPointsPerHundredthMm;
  doc->surface = doc->postscript
                     ? cairo_ps_surface_create_for_stream(&AppendBytes, &doc->bytes, width, height)
                     : cairo_pdf_surface_create_for_stream(&AppendBytes, &doc->bytes, width, height);
  doc->cr = cairo_create(doc->surface);
  // An error status on the new context, including one carried over from a surface that failed, is
  // raised as out of memory.
  if (cairo_status(doc->cr) != CAIRO_STATUS_SUCCESS) RaisePrinterError(7, "Out of memory");
  // The title metadata is set only for PDF.
  if (!doc->postscript) cairo_pdf_surface_set_metadata(doc->surface, CAIRO_PDF_METADATA_TITLE, ApplicationTitle().c_str());
  doc->PreparePage(state);
  return doc;
}

struct ThreadJob {
  std::unique_ptr<Document> document;
  HDC dc = 0;
};

// One job per thread, so each thread has its own document and device context.
ThreadJob& Job() {
  thread_local ThreadJob job;
  return job;
}

// Rounds to the nearest pixel: 21000 hundredths of a millimetre at 300 dpi give 2480.3, so 2480.
int32_t DevicePixels(int32_t hundredthsMm, int32_t dpi) {
  return static_cast<int32_t>(std::nearbyint(hundredthsMm / 2540.0 * dpi));
}

// The printer as GDI sees it: capabilities read from the current printer at each call, and a
// document that begins when something is first drawn.
class PrinterDevice : public gdi::DeviceSurface {
 public:
  int DeviceCaps(int index) const override {
    const PrinterState& state = CurrentPrinter();
    const int32_t dpi = state.resolution;
    // The printable area is the sheet less the left and top margins taken twice, as if each were
    // also the margin on the opposite side.
    const int32_t printableWidth = SheetWidth(state) - 2 * MarginLeft();
    const int32_t printableLength = SheetLength(state) - 2 * MarginTop();
    switch (index) {
      case HORZRES: return DevicePixels(printableWidth, dpi);
      case VERTRES: return DevicePixels(printableLength, dpi);
      case LOGPIXELSX:
      case LOGPIXELSY: return dpi;
      case PHYSICALWIDTH: return DevicePixels(SheetWidth(state), dpi);
      case PHYSICALHEIGHT: return DevicePixels(SheetLength(state), dpi);
      case PHYSICALOFFSETX: return DevicePixels(MarginLeft(), dpi);
      case PHYSICALOFFSETY: return DevicePixels(MarginTop(), dpi);
      case BITSPIXEL: return 24;
      case PLANES: return 1;
      default: return 0;
    }
  }
  // The document begins at the first drawing, so a device context that never draws leaves EndDoc
  // nothing to send.
  cairo_t* Context() override {
    auto& job = Job();
    if (!job.document) job.document = BeginDocument();
    return job.document->cr;
  }
};

// Creates the job, then starts the document, writes all bytes and finishes it. If any of the three
// later steps fails, the error text is read before the job is cancelled, so the cancel cannot
// replace it.
void Submit(const Document& doc, cups_option_t* options, int optionCount) {
  const std::string title = ApplicationTitle();
  const char* format = doc.postscript ? CUPS_FORMAT_POSTSCRIPT : CUPS_FORMAT_PDF;
  const int job = Cups().createJob(CUPS_HTTP_DEFAULT, doc.printer.c_str(), title.c_str(), optionCount, options);
  if (job == 0) RaisePrinterError(kErrPrinterError, Cups().lastErrorString());
  const bool sent =
      Cups().startDocument(CUPS_HTTP_DEFAULT, doc.printer.c_str(), job, title.c_str(), format, 1) == HTTP_STATUS_CONTINUE &&
      Cups().writeRequestData(CUPS_HTTP_DEFAULT, doc.bytes.data(), doc.bytes.size()) == HTTP_STATUS_CONTINUE &&
      Cups().finishDocument(CUPS_HTTP_DEFAULT, doc.printer.c_str()) == IPP_STATUS_OK;
  if (!sent) {
    const std::string reason = Cups().lastErrorString();
    Cups().cancelJob2(CUPS_HTTP_DEFAULT, doc.printer.c_str(), job, 0);
    RaisePrinterError(kErrPrinterError, reason);
  }
}

}  // namespace

HDC PrinterDC() {
  // Called for its check on the current printer alone.
  CurrentPrinter();  // no printer, no device context
  auto& job = Job();
  // The thread's device context is reused while it is still in the table; once it has been
  // deleted, a new one is made.
  if (!gdi::DeviceContexts().Contains(job.dc)) {
    gdi::DeviceContext context;
    context.device = std::make_shared<PrinterDevice>();
    job.dc = gdi::DeviceContexts().Insert(std::move(context));
  }
  return job.dc;
}

// A page break before anything is drawn still begins the document, so it yields an empty first
// page.
void NewPage() {
  auto& job = Job();
  if (!job.document) job.document = BeginDocument();
  const PrinterState& printer = CurrentPrinter();
  const gdi::DrawingLibraries inCairo;
  cairo_show_page(job.document->cr);
  job.document->PreparePage(printer);
}

void EndDoc() {
  auto& job = Job();
  if (!job.document) return;
  // The document leaves the thread's job first, so an error raised below leaves no document behind
  // and the next drawing starts a new one.
  std::unique_ptr<Document> doc = std::move(job.document);
  cairo_status_t finished = CAIRO_STATUS_SUCCESS;
  {
    const gdi::DrawingLibraries inCairo;
    // Destroying the context and finishing the surface flushes all output into `doc->bytes` before
    // it is sent.
    cairo_destroy(doc->cr);
    doc->cr = nullptr;
    cairo_surface_finish(doc->surface);
    finished = cairo_surface_status(doc->surface);
  }
  if (finished != CAIRO_STATUS_SUCCESS) RaisePrinterError(kErrPrinterError, cairo_status_to_string(finished));
  cups_option_t* options = nullptr;
  const int count = AddJobOptions(CurrentPrinter(), &options);
  // Frees the options however EndDoc leaves, by return or by unwinding out of Submit.
  struct OptionsOwner {
    int count;
    cups_option_t* options;
    ~OptionsOwner() { Cups().freeOptions(count, options); }
  } owner{count, options};
  Submit(*doc, options, count);
}

// Drops the document unsent, its surface and bytes with it.
void KillDoc() { Job().document.reset(); }

}  // namespace vx::printing
