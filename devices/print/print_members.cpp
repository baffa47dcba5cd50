// The engine's Print members: those of the component's fields and jobs make it at first use and
// forward to it; the device-mode settings are the thread's current printer's and go there
// directly. None of them touches the last status.
#include "devices/print/printer.h"
#include "devices/print/printer_calls.h"
#include "engine/escaped_errors.h"

namespace vexiro {

namespace {

using vx::printing::Setting;

// Reads go through print_calls::OrDefault, unlike PrintGetPaperBin, which reads through Untrapped.
int32_t ReadSetting(Setting setting) {
  return print_calls::OrDefault<int32_t>([&] { return vx::printing::GetSetting(setting); });
}

// Settings pass to the printer as 16-bit device-mode values.
void WriteSetting(Setting setting, int32_t value) {
  // Only the low 16 bits pass: 0x10002 is written as 2, and 0xFFFF becomes -1 once cast to
  // int16_t. Ignoring drops any failure of the write.
  print_calls::Ignoring([&] { vx::printing::SetSetting(setting, static_cast<int16_t>(value & 0xFFFF)); });
}

// A request at the image's natural size; PrintImageFit and the Fit dialog members pass fit as
// true.
PrintRequest Natural(int32_t image, bool fit) {
  PrintRequest request;
  request.imageId = image;
  request.naturalSize = true;
  request.fit = fit;
  return request;
}

// A request at explicit left, top, width and height for the BySize members, with naturalSize left
// at its default.
PrintRequest Placed(int32_t image, float left, float top, float width, float height) {
  PrintRequest request;
  request.imageId = image;
  request.left = left;
  request.top = top;
  request.width = width;
  request.height = height;
  return request;
}

}  // namespace

// Creates the printer object on first use and keeps it in oPrinter, so every member below shares
// its document name, alignment, rotation and status.
cPrinter& cImaging::Printer() {
  if (!oPrinter) oPrinter = std::make_unique<cPrinter>();
  return *oPrinter;
}

int32_t cImaging::PrintGetPrintersCount() {
  // Like the members below, this answers ForeignThreadAnswer() to a call from another thread
  // before any printer work; void members just return.
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t { return Printer().PrintersCount(); });
}
std::string cImaging::PrintGetPrinterName(int32_t nPrinterNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(std::string(), [&]() -> std::string { return Printer().PrinterName(nPrinterNo); });
}
std::string cImaging::PrintGetActivePrinter() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(std::string(), [&]() -> std::string { return Printer().ActivePrinter(); });
}
bool cImaging::PrintSetActivePrinter(const std::string& sPrinterName) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    return Printer().SetActivePrinter(sPrinterName);
  });
}

int32_t cImaging::PrintGetColorMode() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t { return ReadSetting(Setting::ColorMode); });
}
void cImaging::PrintSetColorMode(int32_t nColorMode) {
  if (!OnItsThread()) return;
  AnswerRuntimeErrors([&] {
    // Only modes 1 and 2 are written; any other value, 3 for instance, is dropped without a status
    // and the printer keeps its setting.
    if (nColorMode == 1 || nColorMode == 2) WriteSetting(Setting::ColorMode, nColorMode);
  });
}
int32_t cImaging::PrintGetCopies() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t { return ReadSetting(Setting::Copies); });
}
void cImaging::PrintSetCopies(int32_t nCopies) {
  if (!OnItsThread()) return;
  // Copies are not checked here: 70000 is masked to 70000 & 0xFFFF, which is 4464.
  AnswerRuntimeErrors([&] { WriteSetting(Setting::Copies, nCopies); });
}
int32_t cImaging::PrintGetDuplexMode() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t { return ReadSetting(Setting::Duplex); });
}
void cImaging::PrintSetDuplexMode(int32_t nDuplexMode) {
  if (!OnItsThread()) return;
  AnswerRuntimeErrors([&] { WriteSetting(Setting::Duplex, nDuplexMode); });
}
int16_t cImaging::PrintGetOrientation() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The setting is read as 32 bits and narrowed to the int16_t this member answers with.
  return AnswerRuntimeErrors(int16_t{0}, [&]() -> int16_t { return static_cast<int16_t>(ReadSetting(Setting::Orientation)); });
}
void cImaging::PrintSetOrientation(int16_t nOrientation) {
  if (!OnItsThread()) return;
  AnswerRuntimeErrors([&] { WriteSetting(Setting::Orientation, nOrientation); });
}
PrintQuality cImaging::PrintGetQuality() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // Unlike its neighbours this read has no AnswerRuntimeErrors, and the raw setting is cast to
  // PrintQuality without checking that it is one of its values.
  return static_cast<PrintQuality>(ReadSetting(Setting::PrintQuality));
}
void cImaging::PrintSetQuality(EnumArg<PrintQuality> nQuality) {
  if (!OnItsThread()) return;
  AnswerRuntimeErrors([&] { WriteSetting(Setting::PrintQuality, nQuality); });
}
int32_t cImaging::PrintGetPaperSize() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t { return ReadSetting(Setting::PaperSize); });
}
void cImaging::PrintSetStdPaperSize(int32_t nPaperSize) {
  if (!OnItsThread()) return;
  AnswerRuntimeErrors([&] { WriteSetting(Setting::PaperSize, nPaperSize); });
}
void cImaging::PrintSetUserPaperSize(float nPaperWidth, float nPaperHeight) {
  if (!OnItsThread()) return;
  AnswerRuntimeErrors([&] {
    // The user paper size goes to the printer object, not to the device-mode settings.
    Printer().SetUserPaperSize(nPaperWidth, nPaperHeight);
  });
}
float cImaging::PrintGetPaperWidth() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(0.0f, [&]() -> float { return Printer().PaperWidth(); });
}
float cImaging::PrintGetPaperHeight() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(0.0f, [&]() -> float { return Printer().PaperHeight(); });
}
int32_t cImaging::PrintGetPaperBin() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t {
    // Read through print_calls::Untrapped rather than ReadSetting's OrDefault, inside
    // AnswerRuntimeErrors.
    return print_calls::Untrapped([] { return vx::printing::GetSetting(Setting::PaperBin); });
  });
}
bool cImaging::PrintSetPaperBin(int32_t nPaperBin) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // Answers true once SetSetting returns; otherwise OrDefault<bool> gives the answer.
    return print_calls::OrDefault<bool>([&] {
      vx::printing::SetSetting(Setting::PaperBin, static_cast<int16_t>(nPaperBin & 0xFFFF));
      return true;
    });
  });
}
// A call from another thread leaves both out-parameters as the caller passed them.
void cImaging::PrintGetMargins(float& nLeftMargin, float& nTopMargin) {
  if (!OnItsThread()) return;
  AnswerRuntimeErrors([&] { Printer().Margins(nLeftMargin, nTopMargin); });
}
void cImaging::PrintSetFromToPage(int32_t nFrom, int32_t nTo) {
  if (!OnItsThread()) return;
  // The page range goes to the printer object as given; this member does not reject nFrom greater
  // than nTo.
  AnswerRuntimeErrors([&] { Printer().SetFromToPage(nFrom, nTo); });
}
std::string cImaging::PrintGetDocumentName() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(std::string(), [&]() -> std::string { return Printer().DocumentName; });
}
void cImaging::PrintSetDocumentName(const std::string& sDocumentName) {
  if (!OnItsThread()) return;
  // The document name, alignment and auto-rotation are plain fields stored on the shared printer
  // object.
  AnswerRuntimeErrors([&] { Printer().DocumentName = sDocumentName; });
}
int32_t cImaging::PrintGetImageAlignment() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(int32_t{0}, [&]() -> int32_t { return Printer().ImageAlignment; });
}
void cImaging::PrintSetImageAlignment(int32_t nImageAlignment) {
  if (!OnItsThread()) return;
  AnswerRuntimeErrors([&] { Printer().ImageAlignment = nImageAlignment; });
}
void cImaging::PrintSetAutoRotation(bool bAutoRotation) {
  if (!OnItsThread()) return;
  AnswerRuntimeErrors([&] { Printer().AutoRotation = bAutoRotation; });
}
PrinterStatus cImaging::PrintGetStat() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // Returned straight from the printer object, outside AnswerRuntimeErrors, creating that object
  // if none exists yet.
  return Printer().PrintStatus;
}

void cImaging::PrintImage() {
  if (!OnItsThread()) return;
  // Prints the current image nNativeImage; nothing here checks that an image is loaded.
  AnswerRuntimeErrors([&] { Printer().Print(Natural(nNativeImage, false)); });
}
void cImaging::PrintImageFit() {
  if (!OnItsThread()) return;
  AnswerRuntimeErrors([&] { Printer().Print(Natural(nNativeImage, true)); });
}

bool cImaging::PrintImage2Printer(const std::string& sPrinterName) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // The new active printer stays active after the call; if the switch fails, nothing is printed.
    if (!Printer().SetActivePrinter(sPrinterName)) return false;
    // PrintImage repeats the thread check, which passes, because this member has already passed
    // it.
    PrintImage();
    // A zero image answers false, although the print was still requested with image 0.
    return nNativeImage != 0;
  });
}

void cImaging::PrintImageBySize(float nDstLeft, float nDstTop, float nWidth, float nHeight) {
  if (!OnItsThread()) return;
  AnswerRuntimeErrors([&] {
    Printer().Print(Placed(nNativeImage, nDstLeft, nDstTop, nWidth, nHeight));
  });
}

bool cImaging::PrintImageBySize2Printer(const std::string& sPrinterName, float nDstLeft, float nDstTop, float nWidth,
                                        float nHeight) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    if (!Printer().SetActivePrinter(sPrinterName)) return false;
    // As with PrintImage2Printer, the switched printer stays active and a zero nNativeImage
    // answers false after the request.
    PrintImageBySize(nDstLeft, nDstTop, nWidth, nHeight);
    return nNativeImage != 0;
  });
}

bool cImaging::PrintImageDialog() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // The dialog members without a window pass hwnd 0 to their HWND forms.
  return AnswerRuntimeErrors(false, [&]() -> bool { return PrintImageDialogHWND(0); });
}
bool cImaging::PrintImageDialogHWND(int32_t hwnd) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // The answer of PrintWithDialog is this member's answer; the request is the same natural-size
    // one that PrintImage sends.
    return Printer().PrintWithDialog(Natural(nNativeImage, false), hwnd);
  });
}
bool cImaging::PrintImageDialogFit() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool { return PrintImageDialogFitHWND(0); });
}
bool cImaging::PrintImageDialogFitHWND(int32_t hwnd) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    return Printer().PrintWithDialog(Natural(nNativeImage, true), hwnd);
  });
}
bool cImaging::PrintImageDialogBySize(float nDstLeft, float nDstTop, float nWidth, float nHeight) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    return PrintImageDialogBySizeHWND(0, nDstLeft, nDstTop, nWidth, nHeight);
  });
}
bool cImaging::PrintImageDialogBySizeHWND(int32_t hwnd, float nDstLeft, float nDstTop, float nWidth, float nHeight) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return AnswerRuntimeErrors(false, [&]() -> bool {
    // The placed request is the same one PrintImageBySize sends, shown through the dialog owned by
    // hwnd.
    return Printer().PrintWithDialog(Placed(nNativeImage, nDstLeft, nDstTop, nWidth, nHeight), hwnd);
  });
}

}  // namespace vexiro
