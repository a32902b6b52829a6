// The printer kit's output in every driver of PRINTDRV.LIB: PostScript and
// PDF rendered by Ghostscript, PCL, ESC/P and PNG decoded back to dots, each
// compared with the screen it was given, its light marks printed as ink.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/dos_errors.h"
#include "platform/printer_kit.h"
#include "platform/printer_port.h"
#include "platform/vga.h"
#include "tests/fixtures/print/decoders.h"
#include "tests/support/run_program.h"

namespace {

using print_test::Dots;
using testing_support::TempDir;

// A colourful screen with one-pixel detail in every attribute.
void DrawTestScreen() {
  ASSERT_TRUE(vga::SetMode(0x12));
  // The fixed seed repeats the same numbers in another run, so a mismatch can be reproduced.
  std::mt19937 random(7);
  for (int i = 0; i < 60; ++i) {
    int x = random() % 640, y = random() % 480;
    // Corners may lie beyond the screen, up to x = 758 and y = 568, so the drawing also depends on
    // clipping at the edges.
    vga::FillRectangle(x, y, x + random() % 120, y + random() % 90, random() % 16);
  }
  for (int i = 0; i < 40; ++i)
    vga::Line(random() % 640, random() % 480, random() % 640, random() % 480, random() % 16);
  // Single dots on every third column, the attribute going up by one each time: x = 3 gets 1, x =
  // 45 gets 15 and x = 48 starts again at 0.
  for (int x = 0; x < 640; x += 3) vga::PutPixel(x, 5, (x / 3) % 16);
  // The frame follows the edge of the printed area, 464 of the 480 rows. It is ink, so an image
  // shifted or cut by a row or column shows up as a mismatch.
  vga::Rectangle(0, 0, 639, 463, 15);
}

// Where the paper gets ink: attributes 7-15, the marks (white in the
// print program's preview); 0-6 are the fills, left blank.
bool ScreenInk(int x, int y) { return vga::GetPixel(x, y) >= 7; }

// One finished print: the driver as loaded, the image size in printer dots and the bytes that
// reached the port. The checks need the driver's resolution and margins to find the image again.
struct Job {
  printkit::PrinterDriver driver;
  int width = 0, height = 0;  // image size
  std::string bytes;
};

// The calls the print program makes, in its order.
Job PrintWith(const std::string& driverName, const std::string& portFile) {
  Job job;
  // The tests print with several drivers in a loop; the reset makes each job start without the
  // state of the one before.
  printkit::Reset();
  EXPECT_EQ(printkit::InitGraphicsKernel(), 0);
  EXPECT_EQ(printkit::SelectDisplayType(7), 0);
  // Drive A: is the distribution folder, set in the fixture's SetUp.
  EXPECT_EQ(printkit::OpenDriverLibrary("A:\\PRINTDRV.LIB", 1, 0, 0), 0);
  EXPECT_EQ(printkit::LoadDriver(driverName, job.driver), 0) << driverName;
  EXPECT_EQ(printkit::SelectDriver(job.driver), 0);
  EXPECT_EQ(printkit::SelectPort(0), 0);
  // Together with option 0, which inks the light tones, this split at attribute 7 is the rule
  // ScreenInk applies. Change one and the other has to follow.
  for (int i = 0; i <= 6; ++i) printkit::SetPrinterPalette(i, 0, 0, 0);
  for (int i = 7; i <= 15; ++i) printkit::SetPrinterPalette(i, 63, 63, 63);
  EXPECT_EQ(printkit::SetPrintOption(0), 0);
  int w = 0, h = 0;
  EXPECT_EQ(printkit::GetPrintableSize(w, h), 0);
  job.width = w;
  // 29/40 is the proportion of the printed area, 464/640. The full printable width is taken and
  // the height follows: 1280 dots wide gives 928 high.
  job.height = static_cast<int>(std::lround(29.0 * w / 40.0));
  EXPECT_EQ(printkit::SetImageSize(job.width, job.height), 0);
  EXPECT_EQ(printkit::PrintRectangle(0, 0, 639, 463, 0), 0);
  // Output of an earlier driver is removed before the page is finished, so the bytes read back
  // belong to this job.
  std::remove(portFile.c_str());
  EXPECT_EQ(printkit::FinishPage(0), 0);
  job.bytes = testing_support::ReadFile(portFile);
  return job;
}

class PrinterKitTest : public ::testing::Test {
 protected:
  // Sets up the environment first and then reloads the ports, so that LPT1 goes to this test's own
  // file. The screen is drawn afresh for each test.
  void SetUp() override {
    setenv("SCALEPAD_VIDEO", "headless", 1);
    setenv("SCALEPAD_DRIVE_A", SCALEPAD_DIST, 1);
    portFile = dir / "LPT1.OUT";
    setenv("SCALEPAD_LPT1", portFile.c_str(), 1);
    ports::Reload();
    DrawTestScreen();
  }
  TempDir dir;
  std::string portFile;
};

// Counts the dots of `got` that differ from the screen resampled to
// columns x rows dots (nearest pixel), the image starting at (left, top).
int Mismatches(const Dots& got, int left, int top, int columns, int rows) {
  int wrong = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      // Whole-number division picks the source pixel: at 1280 columns, dots 2 and 3 both read
      // screen column 1. The product is taken in long long so that a very wide image cannot
      // overflow it.
      bool expected = ScreenInk(static_cast<int>(static_cast<long long>(x) * 640 / columns),
                                  static_cast<int>(static_cast<long long>(y) * 464 / rows));
      if (got.At(left + x, top + y) != expected) ++wrong;
    }
  return wrong;
}

// Dots hold 0 or 1, so their sum is the number of black ones.
int BlackDots(const Dots& d) {
  int n = 0;
  for (const auto& row : d.rows)
    for (auto v : row) n += v;
  return n;
}

// Ghostscript's rendering at one device pixel per screen pixel; the
// screen pixel (x, y) is read at its centre.
void CheckRendered(const std::string& document, const Job& job, const std::string& folder) {
  // The skip returns from this helper, not from the calling test, whose loop goes on with the next
  // driver. The caller's checks of the document's text have already run by then.
  if (std::system("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  std::string in = folder + "/page.doc", out = folder + "/page.pbm";
  testing_support::WriteFile(in, document);
  // Example: 2400 dots at 300 dpi are 576 points, so a screen pixel is 0.9 points. Rendering at 72
  // / 0.9 = 80 dpi then gives one device pixel for it.
  double point = job.width * 72.0 / job.driver.xDpi / 640.0;  // a screen pixel, in points
  char resolution[32];
  std::snprintf(resolution, sizeof resolution, "%.6f", 72.0 / point);
  std::string command = std::string("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pbmraw -r") + resolution +
                        " -sOutputFile=" + out + " " + in + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  Dots page;
  ASSERT_TRUE(print_test::ReadPbm(testing_support::ReadFile(out), page));
  // This comes to 1 / point. With 0.9 points a pixel, a page 612 points wide is expected to be 680
  // pixels wide; one pixel of rounding is allowed.
  double scale = 72.0 / point / 72.0;  // device pixels per point
  EXPECT_NEAR(page.width, job.driver.pageWidth * scale, 1.0);
  EXPECT_NEAR(page.height, job.driver.pageHeight * scale, 1.0);
  // The margins are in printer dots and go through points to device pixels: 75 dots at 300 dpi are
  // 18 points, or 20 pixels at 0.9 points each.
  double left = job.driver.left * 72.0 / job.driver.xDpi * scale;
  double top = job.driver.top * 72.0 / job.driver.yDpi * scale;
  int wrong = 0;
  // The margin can be a fraction of a pixel. Adding 0.5 before rounding down samples the middle of
  // a screen pixel, away from the borders where rounding would decide the colour.
  for (int y = 0; y < 464; ++y)
    for (int x = 0; x < 640; ++x)
      if (page.At(static_cast<int>(std::floor(left + x + 0.5)), static_cast<int>(std::floor(top + y + 0.5))) !=
          ScreenInk(x, y))
        ++wrong;
  EXPECT_EQ(wrong, 0) << "pixels that differ";
  // Nothing is drawn outside the image.
  int outside = BlackDots(page);
  // Takes the ink the screen accounts for off the page's total. Once no pixel inside differs, what
  // remains must lie outside the image.
  for (int y = 0; y < 464; ++y)
    for (int x = 0; x < 640; ++x) outside -= ScreenInk(x, y);
  EXPECT_EQ(outside, 0);
}

// Checks first that the document names its language level and both decoding filters, then that
// Ghostscript draws the right picture from it.
TEST_F(PrinterKitTest, PostScriptRendersAsTheScreen) {
  for (const char* name : {"PSLTR.PRD", "PSA4.PRD"}) {
    SCOPED_TRACE(name);
    Job job = PrintWith(name, portFile);
    EXPECT_EQ(job.bytes.rfind("%!PS-Adobe-3.0\n", 0), 0u);
    EXPECT_NE(job.bytes.find("%%LanguageLevel: 2"), std::string::npos);
    EXPECT_NE(job.bytes.find("/ASCII85Decode filter"), std::string::npos);
    EXPECT_NE(job.bytes.find("/RunLengthDecode filter"), std::string::npos);
    EXPECT_NE(job.bytes.find("\nshowpage\n"), std::string::npos);
    CheckRendered(job.bytes, job, dir.path());
  }
}

TEST_F(PrinterKitTest, PdfRendersAsTheScreen) {
  for (const char* name : {"PDFLTR.PRD", "PDFA4.PRD"}) {
    SCOPED_TRACE(name);
    Job job = PrintWith(name, portFile);
    EXPECT_EQ(job.bytes.rfind("%PDF-1.4\n", 0), 0u);
    EXPECT_NE(job.bytes.find("/BitsPerComponent 1 /Filter /FlateDecode"), std::string::npos);
    // The cross-reference table points at each object.
    std::size_t xref = std::stoul(job.bytes.substr(job.bytes.rfind("startxref\n") + 10));
    // The number after the last "startxref" must lead to the table itself; the entry positions
    // below are all counted from it.
    ASSERT_EQ(job.bytes.compare(xref, 4, "xref"), 0);
    for (int object = 1; object <= 5; ++object) {
      // Entries are 20 bytes long and begin after 9 bytes of heading. Entry 0 comes first, so
      // object 1 is read at xref + 29 and object 5 at xref + 109; the first ten digits are the
      // offset.
      std::size_t offset = std::stoul(job.bytes.substr(xref + 9 + 20 * object + (object > 9), 10));
      EXPECT_EQ(job.bytes.compare(offset, std::to_string(object).size() + 6, std::to_string(object) + " 0 obj"), 0)
          << "object " << object;
    }
    CheckRendered(job.bytes, job, dir.path());
  }
}

TEST_F(PrinterKitTest, PclRasterDecodesToTheScreen) {
  // The compact drivers send PackBits runs (mode 2) and delta rows (mode 3),
  // the plain ones rows as they are.
  for (const char* family : {"PCLC", "PCL"})
  for (int dpi : {75, 100, 150, 300}) {
    // Two families at four resolutions make eight drivers, from PCLC75.PRD to PCL300.PRD.
    std::string name = family + std::to_string(dpi) + ".PRD";
    SCOPED_TRACE(name);
    Job job = PrintWith(name, portFile);
    print_test::PclResult pcl;
    std::string why;
    ASSERT_TRUE(print_test::DecodePcl(job.bytes, pcl, why)) << why;
    bool pcl5 = std::string(family) == "PCLC";
    // The compact family must use both of its modes and no plain rows, the other plain rows alone.
    // The test screen therefore needs content that brings out both kinds of compression.
    EXPECT_EQ(pcl.usedModes[0], !pcl5);
    EXPECT_EQ(pcl.usedModes[2], pcl5);
    EXPECT_EQ(pcl.usedModes[3], pcl5);
    EXPECT_EQ(pcl.resolution, dpi);
    // The cursor is counted in 300ths of an inch whatever the raster resolution: a top margin of
    // 25 dots at 75 dpi is expected as 100.
    EXPECT_EQ(pcl.cursorY, job.driver.top * 300 / dpi);
    // The width is bounded from above only; the comparison that follows is what proves the
    // content.
    EXPECT_LE(pcl.dots.width, job.width);
    // The offsets are 0 because the decoded dots begin at the image, unlike Ghostscript's page,
    // which includes the margins.
    EXPECT_EQ(Mismatches(pcl.dots, 0, 0, job.width, job.height), 0);
    // The whole page is the image: nothing below it.
    EXPECT_LE(pcl.dots.height, job.height);
  }
}

TEST_F(PrinterKitTest, EscPBitImagesDecodeToTheScreen) {
  // What each driver must send. The spacing equals the height of a band, 8/72 inch for ESC A and
  // 24/180 inch for ESC 3, so bands follow one another without gap or overlap.
  struct Case {
    const char* name;
    int pins, mode, xDpi, yDpi;
    char spacing;
    int spacingValue;
  } cases[] = {{"EP9LO.PRD", 9, 0, 60, 72, 'A', 8},       {"EP9MED.PRD", 9, 1, 120, 72, 'A', 8},
               {"EP9HI.PRD", 9, 3, 240, 72, 'A', 8},      {"EP24LO.PRD", 24, 38, 90, 180, '3', 24},
               {"EP24MED.PRD", 24, 39, 180, 180, '3', 24}, {"EP24HI.PRD", 24, 40, 360, 180, '3', 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job job = PrintWith(c.name, portFile);
    print_test::EscPResult escp;
    std::string why;
    // The 9-pin drivers are decoded as bands of 8 dots, one byte a column; the 24-pin ones take
    // three bytes a column.
    ASSERT_TRUE(print_test::DecodeEscP(job.bytes, c.pins == 9 ? 8 : 24, escp, why)) << why;
    EXPECT_EQ(escp.mode, c.mode);
    EXPECT_EQ(escp.spacingCommand, c.spacing);
    EXPECT_EQ(escp.lineSpacing, c.spacingValue);
    // job.height is in dots of the horizontal resolution, and the vertical one can differ. An
    // image 1920 by 1392 at 240 by 72 dpi has 417.6 rows, rounded to 418.
    int rows = static_cast<int>(std::lround(static_cast<double>(job.height) * c.yDpi / c.xDpi));
    EXPECT_EQ(Mismatches(escp.dots, 0, 0, job.width, rows), 0);
    EXPECT_LE(escp.dots.width, job.width);
    // The last band may be partly empty, so the limit is the row count rounded up to whole bands:
    // 418 rows in bands of 8 allow 424.
    EXPECT_LE(escp.dots.height, (rows + (c.pins == 9 ? 7 : 23)) / (c.pins == 9 ? 8 : 24) * (c.pins == 9 ? 8 : 24));
  }
}

// Reads a PNG into dots (dark pixels are ink); false when libpng cannot.
bool ReadPng(const std::string& bytes, Dots& out) {
  png_image image{};
  // libpng checks the version before it reads, so it is set first.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  // Asks for one grey byte a pixel whatever the file's bit depth. It must be set before the buffer
  // is allocated, because PNG_IMAGE_SIZE depends on the format.
  image.format = PNG_FORMAT_GRAY;
  std::vector<png_byte> grey(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) return false;
  out = Dots{};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rows.assign(image.height, std::vector<std::uint8_t>(image.width, 0));
  for (png_uint_32 y = 0; y < image.height; ++y)
    for (png_uint_32 x = 0; x < image.width; ++x) out.rows[y][x] = grey[y * image.width + x] < 128;
  return true;
}

TEST_F(PrinterKitTest, PngPicturesDecodeToTheScreen) {
  for (const char* name : {"PNG1280.PRD", "PNG2560.PRD"}) {
    SCOPED_TRACE(name);
    Job job = PrintWith(name, portFile);
    // Stops here if the signature is wrong, since the bytes below are read at fixed places behind
    // it.
    ASSERT_EQ(job.bytes.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    // Byte 24 follows the signature (8), the chunk's length and type (8), and the width and height
    // (4 each): it is the bit depth, and the colour type comes next.
    EXPECT_EQ(static_cast<unsigned char>(job.bytes[24]), 1) << "one bit a pixel";
    EXPECT_EQ(static_cast<unsigned char>(job.bytes[25]), 0) << "greyscale";
    Dots picture;
    ASSERT_TRUE(ReadPng(job.bytes, picture));
    EXPECT_EQ(picture.width, job.width);
    EXPECT_EQ(picture.height, job.height);
    // Multiplied crosswise so that no rounding hides a difference: 1280 by 928 gives 37120 on both
    // sides.
    EXPECT_EQ(picture.width * 29, picture.height * 40) << "the print area's proportions";
    EXPECT_EQ(Mismatches(picture, 0, 0, job.width, job.height), 0);
  }
}

// Takes the steps of a print job in order and tries them before the step they depend on has
// succeeded: kernel, display type, library, driver, selection.
TEST_F(PrinterKitTest, TheFirstOperationsReportTheirFailures) {
  printkit::Reset();
  printkit::PrinterDriver driver;
  EXPECT_NE(printkit::SelectDisplayType(7), 0) << "before the kit is initialised";
  ASSERT_EQ(printkit::InitGraphicsKernel(), 0);
  EXPECT_NE(printkit::SelectDisplayType(3), 0);
  EXPECT_EQ(printkit::SelectDisplayType(7), 0);
  EXPECT_NE(printkit::OpenDriverLibrary("A:\\NOSUCH.LIB", 1, 0, 0), 0);
  EXPECT_NE(printkit::LoadDriver("PCL300.PRD", driver), 0) << "no library open";
  EXPECT_NE(printkit::SelectDriver(driver), 0);

  // A damaged library: a directory entry pointing past the end.
  std::string library = testing_support::ReadFile(std::string(SCALEPAD_DIST) + "/PRINTDRV.LIB");
  ASSERT_GT(library.size(), 40u);
  std::string damaged = library;
  // The size check above keeps index 33 inside the string. One byte is changed and the rest of the
  // library stays intact.
  damaged[18 + 12 + 3] = '\x7f';
  testing_support::WriteFile(dir / "BAD.LIB", damaged);
  // The broken libraries are reached through a drive of their own, while the good one stays on A:.
  setenv("SCALEPAD_DRIVE_D", dir.path().c_str(), 1);
  EXPECT_NE(printkit::OpenDriverLibrary("D:\\BAD.LIB", 1, 0, 0), 0);
  // Cut off before the byte damaged above, so the directory cannot be read in full.
  testing_support::WriteFile(dir / "SHORT.LIB", library.substr(0, 17));
  EXPECT_NE(printkit::OpenDriverLibrary("D:\\SHORT.LIB", 1, 0, 0), 0);

  // The good library must still open after the failed attempts.
  ASSERT_EQ(printkit::OpenDriverLibrary("A:\\PRINTDRV.LIB", 1, 0, 0), 0);
  // Names are looked up in the library only, whatever they look like.
  testing_support::WriteFile(dir / "LOOSE.PRD", "PRD=1\r\nLANGUAGE=PCL\r\n");
  // An unknown name, an empty one, the full path of a file that exists, a relative path, and a
  // real name with one letter too many, which a comparison by prefix would accept.
  for (const char* name : {"NOSUCH.PRD", "", "D:\\LOOSE.PRD", "../PCL300.PRD", "PCL300.PRDX"})
    EXPECT_NE(printkit::LoadDriver(name, driver), 0) << name;
  // The failed loads must leave the driver marked as not loaded, and selecting it is refused.
  EXPECT_FALSE(driver.loaded);
  EXPECT_NE(printkit::SelectDriver(driver), 0);
  EXPECT_EQ(printkit::LoadDriver("pcl300.prd", driver), 0) << "names are matched without regard to case";
  EXPECT_EQ(printkit::SelectDriver(driver), 0);
}

TEST_F(PrinterKitTest, ThePrinterPaletteAndTheOptionDecideTheInk) {
  // Attribute 3 given a light tone and 12 a dark one, against the usual mapping.
  vga::FillRectangle(0, 0, 639, 463, 3);
  // The square covers 100 to 199 both ways; the rest of the printed area keeps attribute 3.
  vga::FillRectangle(100, 100, 199, 199, 12);
  printkit::Reset();
  printkit::PrinterDriver driver;
  printkit::InitGraphicsKernel();
  printkit::SelectDisplayType(7);
  printkit::OpenDriverLibrary("A:\\PRINTDRV.LIB", 1, 0, 0);
  ASSERT_EQ(printkit::LoadDriver("PCL75.PRD", driver), 0);
  printkit::SelectDriver(driver);
  printkit::SetPrinterPalette(3, 63, 63, 63);
  printkit::SetPrinterPalette(12, 0, 0, 0);
  // One past the limit in each direction: attributes go up to 15 and tones up to 63.
  EXPECT_NE(printkit::SetPrinterPalette(16, 0, 0, 0), 0);
  EXPECT_NE(printkit::SetPrinterPalette(1, 64, 0, 0), 0);
  printkit::SetImageSize(640, 464);  // wider than the page: refused, the default stays
  EXPECT_NE(printkit::SetPrintOption(2), 0);
  // Option 0 inks the light tone (all but the square), option 1 the dark one.
  for (int option : {0, 1}) {
    SCOPED_TRACE(option);
    ASSERT_EQ(printkit::SetPrintOption(option), 0);
    // Finishing a page ends it, so the second pass gives the rectangle again before its own
    // FinishPage.
    printkit::PrintRectangle(0, 0, 639, 463, 0);
    std::remove(portFile.c_str());
    ASSERT_EQ(printkit::FinishPage(0), 0);
    print_test::PclResult pcl;
    std::string why;
    ASSERT_TRUE(print_test::DecodePcl(testing_support::ReadFile(portFile), pcl, why)) << why;
    // 585 is the width expected of the default, as the 640 was refused; the height follows as
    // 424.125, rounded to 424.
    int columns = 585, rows = static_cast<int>(std::lround(29.0 * 585 / 40));
    int ink = 0, misplaced = 0;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x) {
        // The same nearest-pixel rule as in Mismatches. Column 91 reads screen column 99, outside
        // the square, and column 92 reads 100, the first inside.
        int sx = x * 640 / columns, sy = y * 464 / rows;
        bool inside = sx >= 100 && sx <= 199 && sy >= 100 && sy <= 199;
        ink += pcl.dots.At(x, y);
        // Ink is expected outside the square with option 0 and inside it with option 1; the
        // comparison of the two conditions covers both.
        misplaced += pcl.dots.At(x, y) != (inside == (option == 1));
      }
    EXPECT_GT(ink, 0);
    EXPECT_EQ(misplaced, 0);
  }
}

// A port that fails is the kit's status, never a run-time error.
TEST_F(PrinterKitTest, AFailingPortIsReportedAsAStatus) {
  // Two kinds of failure: /dev/full can be opened but refuses what is written to it, and the empty
  // LPT2 has no printer at all.
  setenv("SCALEPAD_LPT1", "/dev/full", 1);
  setenv("SCALEPAD_LPT2", "", 1);
  ports::Reload();
  for (int port : {0, 1}) {
    SCOPED_TRACE(port);
    // A new trap for each port. Its code must still be 0 at the end, which shows that the failure
    // came back as a return value alone.
    dos::ErrorTrap trap;
    printkit::Reset();
    printkit::PrinterDriver driver;
    printkit::InitGraphicsKernel();
    printkit::SelectDisplayType(7);
    printkit::OpenDriverLibrary("A:\\PRINTDRV.LIB", 1, 0, 0);
    ASSERT_EQ(printkit::LoadDriver("PDFA4.PRD", driver), 0);
    printkit::SelectDriver(driver);
    printkit::SelectPort(port);
    // Giving the rectangle succeeds even with a bad port; the failure is expected from FinishPage.
    ASSERT_EQ(printkit::PrintRectangle(0, 0, 639, 463, 0), 0);
    EXPECT_EQ(printkit::FinishPage(0), printkit::kBadPort);
    EXPECT_EQ(trap.code, 0);
  }
}

}  // namespace
