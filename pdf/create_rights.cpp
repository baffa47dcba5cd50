/*
 * Turns eight yes/no answers into one PDF rights value, after checking that the call comes on the
 * engine's own thread.
 */
#include "vexiro/imaging.h"

namespace vexiro {

PdfRight cImaging::PdfCreateRights(bool bCanPrint, bool bCanModify, bool bCanCopy, bool bCanAddNotes,
                                   bool bCanFillFields, bool bCanCopyAccess, bool bCanAssemble, bool bCanprintFull) {
  if (!OnItsThread()) return ForeignThreadAnswer();
  // View is always granted and each true argument adds its own flag, so all false gives
  // PdfRightCanView alone.
  int32_t rights = PdfRightCanView;
  if (bCanPrint) rights += PdfRightCanPrint;
  if (bCanModify) rights += PdfRightCanModify;
  if (bCanCopy) rights += PdfRightCanCopy;
  if (bCanAddNotes) rights += PdfRightCanAddNotes;
  if (bCanFillFields) rights += PdfRightCanFillFields;
  if (bCanCopyAccess) rights += PdfRightCanCopyAccess;
  if (bCanAssemble) rights += PdfRightCanAssemble;
  if (bCanprintFull) rights += PdfRightCanPrintFull;
  return static_cast<PdfRight>(rights);
}

}  // namespace vexiro
