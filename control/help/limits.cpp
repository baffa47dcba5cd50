// What families of members do not do, which a user would otherwise find out by trying: each note
// is shown on the help page of every member it names (README's "What vexiro does not do" says
// the same).
#include <algorithm>
#include <iterator>

#include "control/member_help.h"

namespace vx::control::help {

namespace {

// Each array lists member names that are matched exactly. A member that appears in several arrays
// gets every note it is named in; for example, SaveAsTIFFjpg shows both the CMYK note and the
// 16-bit note.
constexpr std::string_view kLoaders[] = {
    "CreateImageFromFile", "CreateImageFromFileICM", "CreateImageFromByteArray",
    "CreateImageFromByteArrayICM", "CreateImageFromStream", "CreateImageFromStreamICM",
    "CreateImageFromString", "CreateImageFromStringICM", "CreateImageFromURL", "CreateImageFromFTP",
    "CreateImageFromMemory"};
constexpr std::string_view kSavers[] = {
    "SaveAsJPEG", "SaveAsTIFF", "SaveAsTIFFjpg", "SaveAsTIFFjpgEx", "SaveAsJ2K", "SaveAsJP2", "SaveAsPNG",
    "SaveAsBmp", "SaveAsTGA", "SaveAsPDF", "SaveAsPDFEx", "SaveAsPDFA", "SaveAsPDFAEx"};
// Overlaps kSavers in five members (the two TIFFjpg savers, J2K, JP2 and TGA), so those show both
// notes. SaveAsWBMP and SaveAsXPM show only this note.
constexpr std::string_view kNarrowSavers[] = {"SaveAsTIFFjpg", "SaveAsTIFFjpgEx", "SaveAsJ2K", "SaveAsJP2",
                                               "SaveAsTGA", "SaveAsWBMP", "SaveAsXPM"};
// Worked example of this note's rule: 1000 pixels at 72 dpi resized to 500 pixels gives 36 dpi on
// that side.
constexpr std::string_view kResizers[] = {"ResizeImage",      "GetResizedImage", "ResizeHeightRatio", "ResizeWidthRatio",
                                          "ScaleImage",       "CreateThumbnail", "CreateThumbnailHQ"};
// A one-name array, because each kNotes entry takes a list of names rather than a single name.
constexpr std::string_view kBoxedThumbnail[] = {"CreateThumbnailHQEx"};
// NeverOverwrites also reads this array, so a name added here changes both the help page and that
// function's answer.
constexpr std::string_view kPdfFileStarts[] = {
    "PdfNewPdf", "PdfNewPdfEx", "SaveAsPDF", "SaveAsPDFEx", "SaveAsPDFA", "SaveAsPDFAEx", "SaveAsPDFOCR",
    "SaveAsPDFOCREx", "PdfCreateFromMultipageTIFF", "PdfCreateFromMultipageTIFFEx",
    "PdfACreateFromMultipageTIFF", "PdfACreateFromMultipageTIFFEx", "PdfOCRCreateFromMultipageTIFF",
    "PdfOCRCreateFromMultipageTIFFEx", "TwainPdfStart", "TwainPdfStartEx", "TwainPdfOCRStart",
    "TwainPdfOCRStartEx"};
constexpr std::string_view kPdfDrawnText[] = {"PdfDrawText", "PdfDrawTextAlign"};
// The OCR starters here also appear in kPdfFileStarts, so they show both notes.
// TwainAddVexiroImageToPdfOCR shows only this note.
constexpr std::string_view kPdfTextLayer[] = {
    "SaveAsPDFOCR", "SaveAsPDFOCREx", "PdfOCRCreateFromMultipageTIFF", "PdfOCRCreateFromMultipageTIFFEx",
    "TwainPdfOCRStart", "TwainPdfOCRStartEx", "TwainAddVexiroImageToPdfOCR"};
// The sImageFormat help entry for these same three members points here as "the note below". By
// this note, a quality of -5 reads as 75 and 150 answers InvalidParameter.
constexpr std::string_view kInMemorySavers[] = {"SaveAsByteArray", "SaveAsString", "SaveAsStream"};
constexpr std::string_view kReader1D[] = {"Barcode1DReaderDoScan"};
constexpr std::string_view kReaderDataMatrix[] = {"BarcodeDataMatrixReaderDoScan"};

// Each entry pairs one name list with one sentence. The sentences quote status numbers such as 13,
// 41 and 62, so they must change if those status values change.
constexpr HelpNote kNotes[] = {
    {kLoaders,
     "WebP, HEIC/HEIF, AVIF and other formats outside the format plug-in's table are not read: "
     "UnknownImageFormat (13). A truncated JPEG loads at its full size with status OK (0): the rows "
     "past the cut are grey."},
    {kSavers,
     "No saver writes CMYK: a CMYK file is read as RGB, and RGB (or grey, or a palette) is what is "
     "written."},
    {kNarrowSavers,
     "Takes no 16-bit samples: a 16-bit TIFF loads as 48bppRGB (grey ones too), which answers "
     "UnsupportedPixelFormat (62); ConvertTo24BppRGB first."},
    {kResizers,
     "Keeps the physical size: each side's resolution changes with its pixel count (new dpi = old "
     "dpi x new pixels / old pixels: half the width, half the dots per inch). A size that does not "
     "keep the proportions exactly gives two uneven values (72 dpi to 26.947 x 26.941); set them "
     "afterwards with SetHorizontalResolution and SetVerticalResolution where the dots per inch must "
     "stay."},
    {kBoxedThumbnail,
     "The box is a new picture at 96 dpi both ways, whatever the resolution of the picture drawn "
     "into it; set it afterwards with SetHorizontalResolution and SetVerticalResolution."},
    {kPdfFileStarts,
     "Never overwrites a file: where the file exists it answers CanNotCreateFile (41) and leaves "
     "the file as it was. The document is written beside the path (NAME.vexiro-unfinished) and takes "
     "it only when finished whole, so one given up or interrupted leaves the path as it was."},
    {kPdfDrawnText,
     "Page text is written in WinAnsi (Windows-1252): letters outside it (Polish, Czech, Greek, "
     "Cyrillic ...) become \"?\" in the PDF."},
    {kPdfTextLayer,
     "The invisible text layer is written in WinAnsi (Windows-1252): letters outside it (Polish, "
     "Czech, Greek, Cyrillic ...) become \"?\" in the searchable text, though the recogniser read "
     "them."},
    {kInMemorySavers,
     "sImageFormat names the encoding, in any case, blanks around it ignored: bmp, dib or rle (BMP); "
     "jpg, jpeg, jpe or jfif (JPEG); gif; png; tif or tiff (TIFF). Any other name (\"\", \"webp\", "
     "\"image/jpeg\" ...) gives BMP bytes with status OK (0). nEncoderParameter is, for \"jpg\" and "
     "\"jpeg\", the JPEG quality from 1 to 100 (0 the encoder's default, 75; below 0 also 75; above "
     "100 InvalidParameter); for \"tif\" and \"tiff\", a TifCompression (0 LZW; CCITT and RLE become "
     "LZW for an image deeper than 1 bit); for the other names it is not used."},
    {kReader1D,
     "Reads the symbologies of Barcode1DReaderType only: QR, PDF417, Aztec, DataMatrix and other "
     "symbologies are not read (nothing is found, status OK)."},
    {kReaderDataMatrix,
     "Reads DataMatrix only: QR, PDF417, Aztec and 1D symbologies are not read (nothing is found, "
     "status OK)."},
};

}  // namespace

// Returns a view of the static table, which stays valid for the whole run; nothing is copied.
std::span<const HelpNote> LimitNotes() { return kNotes; }

// Compares with exact, case-sensitive string_view equality, unlike dispatch's case-folded
// parameter lookup, so "saveaspdf" answers false.
bool NeverOverwrites(std::string_view member) {
  return std::find(std::begin(kPdfFileStarts), std::end(kPdfFileStarts), member) != std::end(kPdfFileStarts);
}

}  // namespace vx::control::help
