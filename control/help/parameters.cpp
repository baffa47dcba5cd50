// What each text parameter names: a file read or written, a folder, a language, a server, a
// name or a value, and what "" means where it means something. A member's help page shows every
// sentence whose entry names it under the parameter, in the order of this table, so a sentence
// that many parameters share (a file that is replaced, a file that must not exist yet) is
// written once and named by each family that takes it.
#include "control/member_help.h"

namespace vx::control::help {

namespace {

// ---- Families of members, by what a parameter of theirs names ----

constexpr std::string_view kImageFileReaders =
    "CreateImageFromFile CreateImageFromFileICM ADRCreateTemplateFromFile ADRCreateTemplateFromFileICM "
    "ADRGetCloserTemplateForFile ADRGetCloserTemplateForFileICM TiffCreateMultiPageFromFile "
    "TiffCreateMultiPageFromFileICM GifCreateMultiPageFromFile";
// A subset of kImageFileReaders without the TIFF and GIF multi-page creators, so only these six
// members get the open-file-dialog sentence. Their sFilePath shows three sentences in table order:
// the file read, the dialog, then the relative path.
constexpr std::string_view kAskingReaders =
    "CreateImageFromFile CreateImageFromFileICM ADRCreateTemplateFromFile ADRCreateTemplateFromFileICM "
    "ADRGetCloserTemplateForFile ADRGetCloserTemplateForFileICM";
// TIFF page adders take every page of the file, while the GIF frame adders below take only the
// first frame. They are separate families because each gets a different sentence.
constexpr std::string_view kPageAdders = "TiffAppendPageFromFile TiffInsertPageFromFile";
constexpr std::string_view kFrameAdders = "GifAppendPageFromFile GifInsertPageFromFile";
// Each saver gets the write sentence followed by kReplacedFile, because those two entries come in
// that order in the table.
constexpr std::string_view kImageSavers =
    "SaveAsBmp SaveAsWBMP SaveAsXPM SaveAsPNM SaveAsICO SaveAsGIF SaveAsGIFi SaveAsPNG SaveAsJPEG SaveAsTGA "
    "SaveAsJ2K SaveAsTIFF SaveAsPBM SaveAsJP2 SaveAsTIFFjpg SaveAsTIFFjpgEx SaveAsEXR";
// Gets the same two-sentence pattern as kImageSavers, with its own first sentence naming TIFF or
// GIF.
constexpr std::string_view kDocumentSavers = "TiffSaveMultiPageToFile TiffSaveAsNativeMultiPage GifSaveMultiPageToFile";
// Only their sFileDest is described by family. Each merge's input parameters have their own
// entries, named by a single member.
constexpr std::string_view kMerges = "TiffMerge2Files TiffMergeFiles TiffMergeFileList";
// The members that start a PDF document, by the name they give its path.
constexpr std::string_view kNewPdfByFilePath =
    "PdfNewPdf PdfNewPdfEx SaveAsPDF SaveAsPDFEx SaveAsPDFA SaveAsPDFAEx SaveAsPDFOCR SaveAsPDFOCREx TwainPdfStart "
    "TwainPdfStartEx TwainPdfOCRStart TwainPdfOCRStartEx PdfOCRCreateFromMultipageTIFF PdfOCRCreateFromMultipageTIFFEx";
// Gets the same kNewPdfFile sentence, but under sPdfFileDest instead of sFilePath. Entries match
// on parameter name as well as member, so the two lists cannot share one entry.
constexpr std::string_view kNewPdfByDestination =
    "PdfCreateFromMultipageTIFF PdfCreateFromMultipageTIFFEx PdfACreateFromMultipageTIFF PdfACreateFromMultipageTIFFEx";
// The PDF members with the short list of document information, and those with the long one.
constexpr std::string_view kShortInformation =
    "PdfNewPdf SaveAsPDF SaveAsPDFA SaveAsPDFOCR TwainPdfStart TwainPdfOCRStart PdfCreateFromMultipageTIFF "
    "PdfACreateFromMultipageTIFF PdfOCRCreateFromMultipageTIFF";
// Both lists get title, author and creator. Only the short list gets sProducer, and only the long
// list gets sSubject and sKeywords.
constexpr std::string_view kLongInformation =
    "PdfNewPdfEx SaveAsPDFEx SaveAsPDFAEx SaveAsPDFOCREx TwainPdfStartEx TwainPdfOCRStartEx "
    "PdfCreateFromMultipageTIFFEx PdfACreateFromMultipageTIFFEx PdfOCRCreateFromMultipageTIFFEx";
// SaveAsPDFAEx and PdfACreateFromMultipageTIFFEx are in kLongInformation but not here, so their
// pages show no password sentences.
constexpr std::string_view kEncryptingPdf =
    "PdfNewPdfEx PdfCreateFromMultipageTIFFEx PdfOCRCreateFromMultipageTIFFEx SaveAsPDFEx SaveAsPDFOCREx "
    "TwainPdfStartEx TwainPdfOCRStartEx";
// These get both the dictionary folder and the whitelist. The orientation readers below get only
// the dictionary folder, through a second entry with the same sentence.
constexpr std::string_view kRecognisers =
    "OCRTesseractDoOCR SaveAsPDFOCR SaveAsPDFOCREx PdfOCRCreateFromMultipageTIFF PdfOCRCreateFromMultipageTIFFEx "
    "TwainAddVexiroImageToPdfOCR";
constexpr std::string_view kOrientationReaders = "OCRTesseractGetOrientation OCRTesseractGetOrientationEx";
// Every member here is also in kFontUsers, which adds DrawTextBox, the measures,
// FontIsStyleAvailable and PdfAddFont. The FontFamilyNotFound entry spells out kFontUsers without
// those last two, since each has its own sentence for an unknown family.
constexpr std::string_view kTextDrawers =
    "DrawText DrawTextBackColor DrawRotatedText DrawRotatedTextBackColor DrawTextGradient DrawTextTexture "
    "DrawTextTextureFromVexiroImage";
constexpr std::string_view kTextMeasures = "GetTextWidth GetTextHeight";
constexpr std::string_view kFontUsers =
    "DrawText DrawTextBackColor DrawRotatedText DrawRotatedTextBackColor DrawTextGradient DrawTextTexture "
    "DrawTextTextureFromVexiroImage DrawTextBox GetTextWidth GetTextHeight FontIsStyleAvailable PdfAddFont";
// Each of these three gets the same sPrinterName sentence.
constexpr std::string_view kPrintingToPrinter = "PrintImage2Printer PrintImageBySize2Printer PrintSetActivePrinter";
// The upload members below also get a sentence saying the remote file is replaced.
// CreateImageFromFTP reads the file, so it does not get that sentence.
constexpr std::string_view kFtpMembers = "CreateImageFromFTP SaveToFTP UploadFileToFTP";
constexpr std::string_view kFtpUploads = "SaveToFTP UploadFileToFTP";
// A separate constant from the array of the same name in limits.cpp. Both live in unnamed
// namespaces, so changing one list does not change the other, though the sImageFormat sentence
// here relies on that note being shown.
constexpr std::string_view kInMemorySavers = "SaveAsByteArray SaveAsString SaveAsStream";
// CreateImageFromString is the counterpart of SaveAsString, whose text this loader's entry says it
// takes.
constexpr std::string_view kStringLoaders = "CreateImageFromString CreateImageFromStringICM";
// Shared by two members whose texture parameter has the same name and the same meaning.
constexpr std::string_view kTexturedDrawing = "DrawTexturedLine DrawTextTexture";

// ---- Sentences that several families share ----

constexpr std::string_view kRelativePath =
    "A relative path counts from the working folder; blanks around it are ignored and \"\\\" reads as \"/\".";
// Shown first for every image file reader, ahead of the dialog and relative-path sentences.
constexpr std::string_view kImageFileRead =
    "The image file to read: JPEG, PNG, TIFF, GIF, BMP, ICO, EMF, WMF or a format of the format plug-in, told "
    "by its contents, not its name. A missing file answers FileNotFound (10).";
// Used for image savers, document savers, merges, GetIcon, TransformJPEG, template saving, ICC
// export and TwainAcquireToFile. Changing it changes every one of those pages.
constexpr std::string_view kReplacedFile =
    "A file of that name is replaced, but only once the new one is whole: it is written beside it as "
    "NAME.vexiro-unfinished first, so a write that fails or is interrupted leaves the old file as it was.";
// Every member shown this sentence is also in limits.cpp's kPdfFileStarts, so "the note below" is
// on the same page. A member added to one list needs adding to the other.
constexpr std::string_view kNewPdfFile =
    "The PDF file to make. It must not exist yet: a file of that name answers CanNotCreateFile (41) and is "
    "left as it was (see the note below).";
// Two entries show this sentence, one per information list, since each entry names a single
// family.
constexpr std::string_view kDocumentTitle = "The document's title, as viewers show it; any letters; \"\" leaves it out.";
constexpr std::string_view kDocumentAuthor = "The document's author; any letters; \"\" leaves it out.";
// Unlike title, author and subject, it gives no meaning for "".
constexpr std::string_view kDocumentCreator =
    "The program that made the document's content, as viewers show it (its Creator); any letters.";
// Shown only for the short-information members, because no entry names sProducer for the long
// list.
constexpr std::string_view kDocumentProducer =
    "Not used: the document names the library as its producer, whatever is passed.";
constexpr std::string_view kDocumentSubject = "The document's subject; any letters; \"\" leaves it out.";
constexpr std::string_view kDocumentKeywords =
    "The document's keywords, one text as viewers show it (\"invoice, 2024\"); \"\" leaves them out.";
// The "\"\" opens it without asking" case pairs with the owner password sentence below, where ""
// lets the user password serve as well.
constexpr std::string_view kUserPassword =
    "With nPdfEncryption other than none, the password that opens the document; \"\" opens it without asking. "
    "Letters outside Windows-1252 make the member fail, writing nothing.";
constexpr std::string_view kOwnerPassword =
    "With nPdfEncryption other than none, the password that lifts the limits nPDFRight sets; \"\" makes the "
    "user password serve as well. Letters outside Windows-1252 make the member fail, writing nothing.";
// Shared by recognisers and orientation readers through two entries. The fallback folder named in
// the text is the one a user sees when the parameter is "".
constexpr std::string_view kDictionaryFolder =
    "The folder of the OCR language data: the file named by nDictionary's language code with \".traineddata\" "
    "(eng.traineddata for English, deu for German, frk for German Fraktur, fra, ita, nld, por, spa, vie, pol). "
    "\"\" looks in the folder TESSDATA_PREFIX names, else in /usr/share/tesseract-ocr/5/tessdata/, where "
    "Debian's tesseract-ocr-LANG packages (tesseract-ocr-eng ...) put them. Without the file the member answers "
    "OCRDictionaryNotFound (500).";
// Named only by the recogniser family, not the orientation readers.
constexpr std::string_view kCharWhiteList =
    "The only characters the recogniser may read, as one text (\"0123456789\" for figures only); \"\" lets it "
    "read every character of the language.";
// Shown for every font user, including PdfAddFont. PdfAddFont's own sFontName entry comes later in
// the table and adds what its zero result means.
constexpr std::string_view kFontFamily =
    "A font family by name, letters in either case (\"Arial\", \"DejaVu Sans\"; FontGetName lists the installed "
    "ones); Arial, Times New Roman and Courier New are drawn with their metric twins Liberation Sans, Serif and "
    "Mono.";
// DrawTextBox does not get this sentence. It has its own entry, which adds wrapping at the box
// edges.
constexpr std::string_view kDrawnText =
    "The text to draw, in any letters the font holds; a line break starts a new line.";
// The wording ties measurement to drawing, so any change to how text is drawn should keep this
// sentence true.
constexpr std::string_view kMeasuredText = "The text to measure, as the drawing members would draw it.";
// "The note below" is limits.cpp's kPdfDrawnText note, which names the same two members.
constexpr std::string_view kPdfText =
    "The text to write on the page in the font nFontID; written in Windows-1252 (see the note below).";
// The example host and address are reserved for documentation use.
constexpr std::string_view kFtpHost = "The FTP server's name or address (\"ftp.example.com\", \"192.0.2.7\").";
// Paired with kFtpPassword, which says the password is ignored when this is "".
constexpr std::string_view kFtpLogin = "The user name to log in with; \"\" logs in as anonymous.";
constexpr std::string_view kFtpPassword = "The password of sLogin; not used when sLogin is \"\".";
constexpr std::string_view kRemoteFile =
    "The file's path on the server, from the folder the log-in starts in (leading \"/\" dropped, \"\\\" read as "
    "\"/\").";
// Uses the same "any format the loaders read" wording as the page-adder and merge entries.
constexpr std::string_view kTextureFile =
    "The image file whose picture is tiled as the paint: any format the loaders read; a missing file answers "
    "FileNotFound (10).";

// Shown for each of the four identity parameters of TwainSetApplicationInfo.
constexpr std::string_view kApplicationIdentity =
    "Taken and not used: SANE asks no application for its name or version.";
// Shown for sParamString2 and sParamString3 of SupportFunc; sParamString1 has its own
// service-specific entry.
constexpr std::string_view kUnusedServiceText = "Not used by any service; kept for services to come.";

// Order matters: a member whose parameter matches several entries shows their sentences in this
// order, so kImageFileRead stays before kRelativePath. One parameter name means different things
// per family (sFilePath is read, written or a new PDF), and the family string decides. Each family
// string lists member names separated by spaces, whether it is a constant or a literal.
constexpr ParameterHelp kEntries[] = {
    // image files read
    {"sFilePath", kImageFileRead, kImageFileReaders},
    {"sFilePath", "\"\" asks for the file through the open-file dialog, which a host installs; without one it is "
                  "cancelled and the member answers FileNotFound (10).", kAskingReaders},
    {"sFilePath", kRelativePath, kImageFileReaders},
    {"sFilePath", "The image file whose pages are added (every page of a multi-page file), any format the "
                  "loaders read; a missing file answers FileNotFound (10).", kPageAdders},
    {"sFilePath", "The image file added as a frame (the first frame of a multi-frame file), any format the "
                  "loaders read; a missing file answers FileNotFound (10).", kFrameAdders},
    {"sFilePath", "The file the format plug-in opens to tell whether it stores CMYK (or YCCK) samples; False "
                  "for a missing file, another colour space, or without the plug-in.", "IsCMYKFile"},
    {"sFilePath", "The EMF or WMF file to draw onto the new bitmap; a missing file answers FileNotFound (10).",
     "CreateImageFromMetaFile"},
    {"sImagePath", "The image file whose picture (the first page of a multi-page file) becomes an image object of "
                   "the open PDF document; any format the loaders read; 0 when it cannot be read.",
     "PdfAddImageFromFile"},
    {"sImageString", "The bytes of an image file carried as a text, one character a byte (Windows-1252), as "
                     "SaveAsString gives them; \"\" answers GenericError (1), a single byte ProfileNotFound (21).", kStringLoaders},
    {"sTextureFilePath", kTextureFile, kTexturedDrawing},
    // image files and documents written
    {"sFilePath", "The file to write the current image to, in the member's format whatever its extension; a "
                  "relative path counts from the working folder.", kImageSavers},
    {"sFilePath", kReplacedFile, kImageSavers},
    {"sFilePath", "The TIFF or GIF file to write the document to; a relative path counts from the working folder.",
     kDocumentSavers},
    {"sFilePath", kReplacedFile, kDocumentSavers},
    {"sFilePath1", "The first file whose pages are merged: every page of a multi-page TIFF or frame of a GIF, or "
                   "a single picture; any format the loaders read; a missing file answers FileNotFound (10).",
     "TiffMerge2Files"},
    {"sFilePath2", "The second file, whose pages follow those of sFilePath1; any format the loaders read.",
     "TiffMerge2Files"},
    {"sFilesPath", "The files whose pages are merged, in their order, each any format the loaders read; an empty "
                   "element ends the list, a missing file answers FileNotFound (10).", "TiffMergeFiles"},
    {"sFilesList", "The files whose pages are merged, in their order, their paths separated by commas "
                   "(\"a.tif, b.png\"; blanks around each ignored); an empty entry ends the list, a missing file "
                   "answers FileNotFound (10).", "TiffMergeFileList"},
    {"sFileDest", "The multi-page TIFF file to write.", kMerges},
    {"sFileDest", kReplacedFile, kMerges},
    {"sFileDest", "An icon file to write the icon to as well; \"\" writes none.", "GetIcon"},
    {"sFileDest", kReplacedFile, "GetIcon"},
    {"sParamString1", "For service 58203741 (JBIG saving), the JBIG file to write the current image to, replaced "
                      "when it exists; for the other services not used.", "SupportFunc"},
    {"sParamString2", kUnusedServiceText, "SupportFunc"},
    {"sParamString3", kUnusedServiceText, "SupportFunc"},
    {"sInputFile", "The JPEG file to turn or flip; its compressed data is moved, never decoded again.",
     "TransformJPEG"},
    {"sOutputFile", "The JPEG file to write the result to (it may be sInputFile itself).", "TransformJPEG"},
    {"sOutputFile", kReplacedFile, "TransformJPEG"},
    // PDF documents
    {"sFilePath", kNewPdfFile, kNewPdfByFilePath},
    {"sPdfFileDest", kNewPdfFile, kNewPdfByDestination},
    {"sTitle", kDocumentTitle, kShortInformation},
    {"sTitle", kDocumentTitle, kLongInformation},
    {"sAuthor", kDocumentAuthor, kShortInformation},
    {"sAuthor", kDocumentAuthor, kLongInformation},
    {"sCreator", kDocumentCreator, kShortInformation},
    {"sCreator", kDocumentCreator, kLongInformation},
    {"sProducer", kDocumentProducer, kShortInformation},
    {"sSubject", kDocumentSubject, kLongInformation},
    {"sKeywords", kDocumentKeywords, kLongInformation},
    {"sUserpassWord", kUserPassword, kEncryptingPdf},
    {"sOwnerPassword", kOwnerPassword, kEncryptingPdf},
    {"sXMP", "An XMP packet (UTF-8 XML, written as it stands) to be the document's metadata; taken only before "
             "anything of the document is written (False after). A PDF/A document writes its own instead.",
     "PdfSetMetadata"},
    {"sFontName", "A font family of the installed fonts, letters in either case (\"Arial\" is found as Liberation "
                  "Sans, its metric twin); 0 when none has the name. The PDF names the font without embedding it.",
     "PdfAddFont"},
    {"sText", kPdfText, "PdfDrawText PdfDrawTextAlign"},
    {"sText", "The text to measure with the font nFontID's widths; letters outside Windows-1252 count as \"?\", "
              "as they would be written.", "PdfGetTextWidth"},
    // recognition
    {"sDictionaryPath", kDictionaryFolder, kRecognisers},
    {"sDictionaryPath", kDictionaryFolder, kOrientationReaders},
    {"sCharWhiteList", kCharWhiteList, kRecognisers},
    {"sTemplateTag", "A text of your own kept with the template (and in the template file), such as the kind of "
                     "document it stands for; up to 65535 bytes in Windows-1252 (a longer one answers False).", "ADRSetTemplateTag"},
    {"sFileConfig", "The template file to read, as ADRSaveTemplateConfig wrote it; its templates replace those "
                    "held. False, and nothing changes, when it is missing or is no template file.",
     "ADRLoadTemplateConfig"},
    {"sFileConfig", "The file to write every template held to (False when there is none).", "ADRSaveTemplateConfig"},
    {"sFileConfig", kReplacedFile, "ADRSaveTemplateConfig"},
    // drawing, text and barcodes
    {"sText", kDrawnText, kTextDrawers},
    {"sText", "The text to draw inside the box, wrapped at its edges between words; a line break starts a new line.",
     "DrawTextBox"},
    {"sText", kMeasuredText, kTextMeasures},
    {"sFontName", kFontFamily, kFontUsers},
    {"sFontName", "A family no installed font has answers FontFamilyNotFound (14).",
     "DrawText DrawTextBackColor DrawRotatedText DrawRotatedTextBackColor DrawTextGradient DrawTextTexture "
     "DrawTextTextureFromVexiroImage DrawTextBox GetTextWidth GetTextHeight"},
    {"sFontName", "False when no installed font has the family.", "FontIsStyleAvailable"},
    {"sCode", "The text to encode, of printable ASCII characters (space to \"~\", Code 128 set B); any other "
              "character answers InvalidBarCode (50). Blanks around it are dropped.",
     "BarCodeDraw128 BarCodeGetWidth128"},
    {"sCode", "Up to 39 characters of 0-9, A-Z, space and - . $ / + %; any other character (lower-case letters "
              "too) is drawn as a space. Blanks around it are dropped; \"\" or more than 39 characters "
              "answer InvalidBarCode (50).", "BarCodeDraw39 BarCodeGetWidth39"},
    {"sCode", "The Code 39 text whose modulo-43 check character is answered.", "BarCodeGetChecksum39"},
    {"sCode", "Digits only, an even count or one more (a leading 0 is added); anything else answers "
              "InvalidBarCode (50).", "BarCodeDraw25i BarCodeGetWidth25i"},
    {"sCode", "The digits whose interleaved 2 of 5 check digit is answered.", "BarCodeGetChecksum25i"},
    {"sCode", "12 digits, to which the check digit is added, or 13 whose last digit is the right check digit; "
              "anything else answers InvalidBarCode (50).", "BarCodeDrawEAN13 BarCodeGetWidthEAN13"},
    {"sCode", "12 digits, whose check digit is answered, or 13, whose last digit is; \"\" for any other length.",
     "BarCodeGetChecksumEAN13"},
    {"sCode", "13 digits, blanks around them ignored: True when the last is the check digit of the others.",
     "BarCodeIsValidEAN13"},
    // colour profiles
    {"sFilePath", "The file the current image's embedded ICC profile is written to.", "ICCExportToFile"},
    {"sFilePath", kReplacedFile, "ICCExportToFile"},
    {"sFilePath", "The ICC profile file (.icc, .icm) to embed in the current image in place of its own; a missing "
                  "file answers FileNotFound (10).", "ICCAddFromFile"},
    {"sFilePath", "The TIFF file whose embedded profile is taken off every page; the file is rewritten beside "
                  "itself and put in its place.", "ICCRemoveProfileToFile"},
    {"sImagePath", "The TIFF file that gets the profile on every page; the file is rewritten beside itself and put "
                   "in its place. Another format answers UnsupportedImageFormat (22).", "ICCAddProfileToFile"},
    {"sProfilePath", "The ICC profile file (.icc, .icm) to embed; one that cannot be read answers GenericError (1).",
     "ICCAddProfileToFile"},
    {"sProfilePath", "An RGB ICC profile file: the current image's pixels are converted from sRGB into it. \"\" or a "
                     "missing file changes nothing; a profile that is not RGB answers ProfileNotFound (21).",
     "ICCSetRGBProfile"},
    // metadata and text utilities
    {"sTagData", "The value as text, read by nTagType: ASCII, the text itself (any letters, stored in "
                 "Windows-1252); Byte, Short, Long, SLONG, whole numbers separated by commas (\"1, 2, 3\"); "
                 "Rational and SRational, fractions separated by commas (\"72/1, 300/1\"; a whole number is over "
                 "1). \"\" answers InvalidParameter (2).", "ExifTagSetValueString"},
    {"sStringToEncode", "The text to encode; its letters are taken as Windows-1252 bytes, one each.",
     "Encode64String"},
    {"sStringToDecode", "Base64 text; characters outside the Base64 alphabet (line breaks, blanks) are skipped and "
                        "the bytes are read as Windows-1252 letters.", "Decode64String"},
    {"sImageFormat", "The encoding, named as the note below says.", kInMemorySavers},
    // printing
    {"sPrinterName", "A printer's name as the print system lists it (PrintGetPrinterName, lpstat -p); False when no "
                     "printer has it.", kPrintingToPrinter},
    {"sDocumentName", "The title print jobs are sent under, as print queues list them.", "PrintSetDocumentName"},
    // network
    {"sHost", kFtpHost, kFtpMembers},
    {"sPath", kRemoteFile, kFtpMembers},
    {"sPath", "A file there is replaced.", kFtpUploads},
    {"sLogin", kFtpLogin, kFtpMembers},
    {"sPassword", kFtpPassword, kFtpMembers},
    {"sFilePath", "The local file to upload, sent byte for byte.", "UploadFileToFTP"},
    {"sImageFormat", "The format the current image is sent in, in either case: \"BMP\", \"JPG\" (nEncoderParameter "
                     "the quality), \"TIF\" (nEncoderParameter a TifCompression), \"PNG\", \"GIF\", \"PDF\"; any "
                     "other name sends JPEG at quality 75.", "SaveToFTP"},
    {"sHost", "The web server's name or address; an \"http://\" or \"https://\" in front is dropped (nHTTPPort 443 "
              "asks for HTTPS).", "CreateImageFromURL"},
    {"sPath", "The file's path on the server, from its root (\"/images/a.jpg\" or \"images/a.jpg\", a query after "
              "\"?\" too); \"\\\" reads as \"/\".", "CreateImageFromURL"},
    // scanning
    {"sFilePath", "The file the scanned page is written to, in the format TwainSetCurrentImageFileFormat chose "
                  "(BMP, PNG or TIFF) whatever its extension.", "TwainAcquireToFile"},
    {"sFilePath", kReplacedFile, "TwainAcquireToFile"},
    {"sSourceName", "A scanner's name as TwainGetSourceName lists it (SANE's device name, \"test:0\"); blanks around "
                    "it are ignored. False when no scanner has it.", "TwainOpenSource"},
    {"sLogPath", "The file the scanning plug-in appends its log to (made when missing); False when it cannot be "
                 "opened.", "TwainLogStart"},
    {"sDSMPath", "The scanning library to load in place of the system's libsane.so.1 (a path, or a name the loader "
                 "searches); \"\" the system's. Taken only while no source manager is open.", "TwainSetDSMPath"},
    {"sVersionInfo", kApplicationIdentity, "TwainSetApplicationInfo"},
    {"sCompanyName", kApplicationIdentity, "TwainSetApplicationInfo"},
    {"sProductFamily", kApplicationIdentity, "TwainSetApplicationInfo"},
    {"sProductName", kApplicationIdentity, "TwainSetApplicationInfo"},
    {"arValues", "Receives the values the scanner offers for the capability, as texts.",
     "TwainGetAvailableCapValuesString"},
    {"sCurrentValue", "Receives the capability's current value as text.", "TwainGetCapCurrentString"},
    {"sNewValue", "The value to set, as text of the item type nItemType (a number for the numeric types).",
     "TwainSetCapCurrentString"},
};

}  // namespace

// Returns a view over the whole static table, valid for the whole run; nothing is copied.
std::span<const ParameterHelp> ParameterEntries() { return kEntries; }

}  // namespace vx::control::help
