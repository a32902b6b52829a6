// The printer kit: the graphics kernel (display type) and the printer side
// (driver library, drivers, port, palette, page) that the print program
// drives to put a rectangle of the 640x480 display on paper.
//
// Every operation returns a status: 0 for success, a negative kit error
// otherwise. The kit never raises a DOS error: not for its own files, and
// not for the port the page is sent to (a failing port is a status too).
//
// A driver describes one printer language at one resolution:
//   PostScript  level 2: setpagedevice, the picture as filled rectangles
//               (one run of pixels of one ink each, runs of equal rows
//               joined), the footer line in Helvetica, showpage
//   PDF         version 1.4, one page: the picture as filled rectangles in
//               a deflated content stream, the footer line as text in
//               Helvetica (so that it can be searched)
//               Rectangles stay sharp at any size and in any viewer, which
//               an enlarged bitmap does not (viewers smooth it).
//   PCL         HP PCL raster graphics (ESC*t#R, ESC*r1A, ESC*b#W, ESC*rB),
//               rows plain (mode 0), in PackBits runs (mode 2), or each in
//               mode 2 or delta rows (mode 3), whichever is shorter
//   ESC/P 9     Epson 9-pin bit image (ESC * m with 8 dots a column)
//   ESC/P 24    Epson 24-pin bit image (ESC * m with 24 dots a column)
//   PNG         a 1-bit greyscale picture of the image alone, no paper
//               around it (WIDTH dots across, XDPI noted in the file); a
//               colour driver's is an 8-bit palette picture
//
// PRINTDRV.LIB, the driver library (all numbers little-endian):
//   bytes 0-15   "SCALEPAD PRDLIB1"
//   bytes 16-17  n, the number of drivers (1..512)
//   then n directory entries of 32 bytes:
//     0-11   the driver file name ("PCL300.PRD"), upper case, padded with NUL
//     12-15  offset of the driver's body from the start of the library
//     16-19  length of the body in bytes (at most 4096)
//     20-31  zero
//   then the bodies. A body is the .PRD driver file: text lines "KEY=VALUE"
//   ending in CR LF, first line "PRD=1". Keys:
//     LANGUAGE  POSTSCRIPT, PDF, PCL, ESCP9, ESCP24 or PNG
//     XDPI YDPI the driver's dots per inch across and down (PostScript and
//               PDF count in a nominal grid, the page being resolution-free)
//     PAGEW PAGEH  the paper in points (1/72 inch); PostScript and PDF only
//     WIDTH HEIGHT the printable area in dots across (the height counted
//               in the same dots, so that a picture keeps its proportions)
//     LEFT TOP  where the printable area starts, in dots across and down
//               from the paper's (PCL: the logical page's; ESC/P: the print
//               head's) top left
//     MODE      the ESC/P bit-image density m of ESC * m
//     COMPRESSION  PCL only: the raster modes the printer takes: 0 (or
//               none) plain rows only, 2 also PackBits runs, 3 also delta
//               rows (PCL 5 printers)
//   Unknown keys are ignored; a missing or out-of-range value makes the
//   driver unusable (the load fails).
//
// Drivers are found by name in the library only: a driver name never
// reaches the file system.
//
// Ink: the printer palette gives each display attribute a tone, light
// (at least half intensity) or dark, and the two-state print option says
// which tone is ink. Option 0 (the default) prints the light tones as ink
// and leaves the dark ones as blank paper, so that light marks on a dark
// screen come out as dark marks on white paper; option 1 prints the dark
// tones as ink, as the screen shows them. A colour driver prints each ink
// in its palette colour, a grey turned over (white marks black, light grey
// dark grey), so that the fills of a dark screen stay white paper and the
// coloured marks keep their colours.
//
// The footer: a line of text that PostScript and PDF pages print under the
// picture, left-aligned with it; the other languages leave it out.
#pragma once

#include <string>
#include <string_view>

namespace printkit {

enum Status {
  kOk = 0,
  kNotInitialised = -1,
  kBadDisplayType = -2,
  kLibraryMissing = -3,
  kLibraryDamaged = -4,
  kDriverNotInLibrary = -5,
  kDriverDamaged = -6,
  kNoDriver = -7,
  kBadPort = -8,
  kBadArgument = -9,
  kNothingToPrint = -10,
};

enum class Language { None, PostScript, Pdf, Pcl, EscP9, EscP24, Png };

// A driver loaded from the library.
struct PrinterDriver {
  int loaded = 0;
  std::string fileName;  // as found in the library, upper case
  Language language = Language::None;
  int xDpi = 0, yDpi = 0;
  int pageWidth = 0, pageHeight = 0;  // points
  int width = 0, height = 0;          // printable area, dots
  int left = 0, top = 0;              // dots
  int mode = 0;                       // ESC/P bit-image density
  int compression = 0;                // PCL raster compression, 0, 2 or 3
  int colour = 0;                     // 1: a colour page
};

// The display types the graphics kernel knows; 7 is the one the programs use.
constexpr int kDisplayVga640x480x16 = 7;

// Graphics kernel.
int InitGraphicsKernel();
int SelectDisplayType(int type);

// Printer side. The library type is 1 (a library file); the two further
// arguments are reserved and must be 0.
int OpenDriverLibrary(std::string_view dosPath, int libraryType, int reserved1, int reserved2);
int LoadDriver(std::string_view fileName, PrinterDriver& driver);
int SelectDriver(const PrinterDriver& driver);
int SelectPort(int port);  // 0..2 LPT1..LPT3, 3..4 COM1..COM2
// Printer palette: the tone of each display attribute (0..63 each; see
// Ink above).
int SetPrinterPalette(int index, int red, int green, int blue);
// The two-state option: 0 light tones are ink, 1 dark tones are ink.
int SetPrintOption(int state);
int GetPrintableSize(int& width, int& height);  // dots of the current driver
int SetImageSize(int width, int height);        // dots, at most the printable area
// Puts the display rectangle (x1,y1)-(x2,y2) on the page at the image size;
// each further rectangle goes below the previous one.
int PrintRectangle(int x1, int y1, int x2, int y2, int reserved);
// The footer line of the page being built (text of the screen's code page,
// at most 200 characters); the page's end forgets it.
int SetPageFooter(std::string_view text);
// Sends the page in the driver's language to the port and ends the job.
// A port that fails is reported as kBadPort, never as a DOS error.
int FinishPage(int reserved);

// Forgets everything (for tests): as before InitGraphicsKernel.
void Reset();

}  // namespace printkit
