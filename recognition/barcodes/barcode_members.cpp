// The engine's barcode-reading members: each forwards to the engine's reader of its kind. The
// scans return their status to the caller only; the last status is what reading the region
// left there.
#include "engine/enumeration_values.h"
#include "engine/image_access.h"
#include "recognition/barcodes/barcode_readers.h"
#include "vexiro/imaging.h"

namespace vexiro {

// Reads the processing region with the 1D reader on a fresh scanner, which replaces the previous
// results. When nothing is found and ScanMode is 1, the reader tries once more on a copy enlarged
// 3 times below 75 dpi and 2 times otherwise. For the whole image this happens only under 360000
// pixels: 500 by 600 is 300000, so it is retried. For a smaller region it happens only when the
// region covers under a quarter of the image at under 150 dpi.
VexiroStatus cImaging::Barcode1DReaderDoScan(EnumArg<Barcode1DReaderScanMode> ScanMode) {
  // Off the engine's thread every member here leaves its reader untouched; those with a result
  // answer ForeignThreadAnswer() instead.
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (!vx::engine::IsNamed(ScanMode)) return InvalidParameter;  // as every scan, without a last status
  // The reader reads a region of all zeros, or one equal to the image's bounds, straight from the
  // image; any other region is cloned first.
  InitROI();
  return oBarcode1DReader->ReadBarcodes(nNativeImage, ROIArea.X, ROIArea.Y, ROIArea.Width, ROIArea.Height, ScanMode,
                                        false);
}
// The number found by the last scan of this reader; Clear sets it back to 0.
int32_t cImaging::Barcode1DReaderGetBarcodeCount() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcode1DReader->GetBarcodeCount();
}
// Barcode numbers start at 1; for 0, a negative number or one above the count this answers 0, and
// the value, skew angle and checksum getters answer an empty string, 0 and false.
Barcode1DReaderType cImaging::Barcode1DReaderGetBarcodeType(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return static_cast<Barcode1DReaderType>(oBarcode1DReader->GetBarcodeType(BarCodeNo));
}
std::string cImaging::Barcode1DReaderGetBarcodeValue(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcode1DReader->GetBarcodeValue(BarCodeNo);
}
// The reader answers 360 minus the plug-in's angle, with 360 folded to 0: a plug-in angle of 30
// comes back as 330, and 0 stays 0.
double cImaging::Barcode1DReaderGetBarcodeSkewAngle(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcode1DReader->GetBarcodeSkewAngle(BarCodeNo);
}
// True only when the plug-in answers exactly 1 for that barcode.
bool cImaging::Barcode1DReaderBarcodeHasChecksum(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcode1DReader->HasCheckSum(BarCodeNo);
}
int32_t cImaging::Barcode1DReaderGetBarcodeX1(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcode1DReader->GetBarcodeX1(BarCodeNo);
}
int32_t cImaging::Barcode1DReaderGetBarcodeY1(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcode1DReader->GetBarcodeY1(BarCodeNo);
}
int32_t cImaging::Barcode1DReaderGetBarcodeX2(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcode1DReader->GetBarcodeX2(BarCodeNo);
}
int32_t cImaging::Barcode1DReaderGetBarcodeY2(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcode1DReader->GetBarcodeY2(BarCodeNo);
}
int32_t cImaging::Barcode1DReaderGetBarcodeX3(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcode1DReader->GetBarcodeX3(BarCodeNo);
}
int32_t cImaging::Barcode1DReaderGetBarcodeY3(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcode1DReader->GetBarcodeY3(BarCodeNo);
}
int32_t cImaging::Barcode1DReaderGetBarcodeX4(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcode1DReader->GetBarcodeX4(BarCodeNo);
}
int32_t cImaging::Barcode1DReaderGetBarcodeY4(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcode1DReader->GetBarcodeY4(BarCodeNo);
}
// Frees the plug-in's scanner and resets the scale factor to 1 and the count to 0, so the count
// answers 0 and the value, type, skew and checksum getters answer as for a missing number.
void cImaging::Barcode1DReaderClear() {
  if (!OnItsThread()) return;
  oBarcode1DReader->ClearScanner();
}

// Same region handling as the 1D scan, and the same enlarged second attempt when ScanMode is 1 and
// nothing was found, with the DataMatrix reader's own scanner.
VexiroStatus cImaging::BarcodeDataMatrixReaderDoScan(EnumArg<BarcodeDataMatrixReaderScanMode> ScanMode) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  if (!vx::engine::IsNamed(ScanMode)) return InvalidParameter;  // as every scan, without a last status
  InitROI();
  return oBarcodeDMReader->ReadBarcodes(nNativeImage, ROIArea.X, ROIArea.Y, ROIArea.Width, ROIArea.Height, ScanMode,
                                        false);
}
int32_t cImaging::BarcodeDataMatrixReaderGetBarcodeCount() {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcodeDMReader->GetBarcodeCount();
}
// Empty for a number outside 1 to the count; the rows and columns getters answer 0 then.
std::string cImaging::BarcodeDataMatrixReaderGetBarcodeValue(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcodeDMReader->GetBarcodeValue(BarCodeNo);
}
int32_t cImaging::BarcodeDataMatrixReaderGetBarcodeX1(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcodeDMReader->GetBarcodeX1(BarCodeNo);
}
int32_t cImaging::BarcodeDataMatrixReaderGetBarcodeY1(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcodeDMReader->GetBarcodeY1(BarCodeNo);
}
int32_t cImaging::BarcodeDataMatrixReaderGetBarcodeX2(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcodeDMReader->GetBarcodeX2(BarCodeNo);
}
int32_t cImaging::BarcodeDataMatrixReaderGetBarcodeY2(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcodeDMReader->GetBarcodeY2(BarCodeNo);
}
int32_t cImaging::BarcodeDataMatrixReaderGetBarcodeX3(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcodeDMReader->GetBarcodeX3(BarCodeNo);
}
int32_t cImaging::BarcodeDataMatrixReaderGetBarcodeY3(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcodeDMReader->GetBarcodeY3(BarCodeNo);
}
int32_t cImaging::BarcodeDataMatrixReaderGetBarcodeX4(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcodeDMReader->GetBarcodeX4(BarCodeNo);
}
int32_t cImaging::BarcodeDataMatrixReaderGetBarcodeY4(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcodeDMReader->GetBarcodeY4(BarCodeNo);
}
int32_t cImaging::BarcodeDataMatrixReaderGetBarcodeRows(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcodeDMReader->GetBarcodeRows(BarCodeNo);
}
int32_t cImaging::BarcodeDataMatrixReaderGetBarcodeColumns(int32_t BarCodeNo) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  return oBarcodeDMReader->GetBarcodeColumns(BarCodeNo);
}
// Releases only this reader's scanner; the 1D reader's results stay readable.
void cImaging::BarcodeDataMatrixReaderClear() {
  if (!OnItsThread()) return;
  oBarcodeDMReader->ClearScanner();
}

}  // namespace vexiro
