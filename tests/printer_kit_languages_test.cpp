// The printer kit's output in every driver of PRINTDRV.LIB: PostScript and
// PDF rendered by Ghostscript, PCL, ESC/P and PNG decoded back to dots, each
// compared with the screen it was given, its light marks printed as ink;
// the page documents' sheet, footer and colours.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/dos/dos_errors.h"
#include "platform/printer/printer_kit.h"
#include "platform/printer/printer_port.h"
#include "platform/video/vga.h"
#include "tests/fixtures/print/decoders.h"
#include "tests/fixtures/print/page_render.h"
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

// The calls the print program makes, in its order (the footer, when given,
// as the print program hands it over).
Job PrintWith(const std::string& driverName, const std::string& portFile, const std::string& footer = "") {
  Job job;
  printkit::Reset();
  EXPECT_EQ(printkit::InitGraphicsKernel(), 0);
  EXPECT_EQ(printkit::SelectDisplayType(7), 0);
  EXPECT_EQ(printkit::OpenDriverLibrary("A:\\PRINTDRV.LIB", 1, 0, 0), 0);
  EXPECT_EQ(printkit::LoadDriver(driverName, job.driver), 0) << driverName;
  EXPECT_EQ(printkit::SelectDriver(job.driver), 0);
  EXPECT_EQ(printkit::SelectPort(0), 0);
  for (int i = 0; i <= 6; ++i) printkit::SetPrinterPalette(i, 0, 0, 0);
  for (int i = 7; i <= 15; ++i) printkit::SetPrinterPalette(i, 63, 63, 63);
  EXPECT_EQ(printkit::SetPrintOption(0), 0);
  int w = 0, h = 0;
  EXPECT_EQ(printkit::GetPrintableSize(w, h), 0);
  job.width = w;
  job.height = static_cast<int>(std::lround(29.0 * w / 40.0));
  EXPECT_EQ(printkit::SetImageSize(job.width, job.height), 0);
  EXPECT_EQ(printkit::PrintRectangle(0, 0, 639, 463, 0), 0);
  if (!footer.empty()) {
    EXPECT_EQ(printkit::SetPageFooter(footer), 0);
  }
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

constexpr double kMillimetre = 72 / 25.4;  // points
const print_test::Colour kWhite{255, 255, 255}, kBlack{0, 0, 0};

// A page document as Ghostscript renders it, three device pixels a screen
// pixel: each screen pixel's centre black where the screen has ink, white
// elsewhere; and the marks' box (the test screen's frame is ink) where the
// driver puts the print area: on a landscape sheet, at least 85 % of its
// width, centred across, inside margins of 10 mm.
void CheckPage(const Job& job, const std::string& folder) {
  std::string file = folder + "/page.doc";
  testing_support::WriteFile(file, job.bytes);
  const printkit::PrinterDriver& d = job.driver;
  print_test::PictureBox box = print_test::PictureOf(d);
  print_test::RenderedPage page;
  ASSERT_TRUE(print_test::RenderPage(file, 3 * 640 / (box.width / 72), page));
  EXPECT_NEAR(page.width, d.pageWidth * page.dpi / 72, 1.0);
  EXPECT_NEAR(page.height, d.pageHeight * page.dpi / 72, 1.0);
  EXPECT_GT(page.width, page.height) << "a landscape sheet";
  int wrong = 0;
  for (int y = 0; y < 464; ++y)
    for (int x = 0; x < 640; ++x) wrong += page.ScreenPixel(box, x, y) != (ScreenInk(x, y) ? kBlack : kWhite);
  EXPECT_EQ(wrong, 0) << "pixels that differ from the screen";

  print_test::Box marks;
  ASSERT_TRUE(print_test::InkBox(file, marks));
  EXPECT_NEAR(marks.left, box.left, 0.5);
  EXPECT_NEAR(marks.right, box.left + box.width, 0.5);
  EXPECT_NEAR(d.pageHeight - marks.top, box.top, 0.5);
  EXPECT_NEAR(d.pageHeight - marks.bottom, box.top + box.height, 0.5);
  EXPECT_GE(marks.right - marks.left, 0.85 * d.pageWidth);
  EXPECT_NEAR(marks.left, d.pageWidth - marks.right, 1.0) << "centred across";
  EXPECT_GE(marks.left, 10 * kMillimetre - 0.5);
  EXPECT_GE(marks.bottom, 10 * kMillimetre - 0.5);
  EXPECT_LE(marks.top, d.pageHeight - 10 * kMillimetre + 0.5);
}

TEST_F(PrinterKitTest, PageDocumentsFillALandscapeSheetAsTheScreen) {
  if (!print_test::HaveGhostscript()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  // The colour drivers print the black-and-white palette in black too.
  for (const char* name : {"PSLTR.PRD", "PSA4.PRD", "PDFLTR.PRD", "PDFA4.PRD", "PDFCLTR.PRD", "PDFCA4.PRD"}) {
    SCOPED_TRACE(name);
    Job job = PrintWith(name, portFile);
    if (job.driver.language == printkit::Language::PostScript) {
      EXPECT_EQ(job.bytes.rfind("%!PS-Adobe-3.0\n", 0), 0u);
      EXPECT_NE(job.bytes.find("%%LanguageLevel: 2"), std::string::npos);
      EXPECT_NE(job.bytes.find("\nshowpage\n"), std::string::npos);
    } else {
      EXPECT_EQ(job.bytes.rfind("%PDF-1.4\n", 0), 0u);
      EXPECT_NE(job.bytes.find("/Filter /FlateDecode"), std::string::npos);
      // The cross-reference table points at each object.
      std::size_t xref = std::stoul(job.bytes.substr(job.bytes.rfind("startxref\n") + 10));
      ASSERT_EQ(job.bytes.compare(xref, 4, "xref"), 0);
      for (int object = 1; object <= 5; ++object) {
        std::size_t offset = std::stoul(job.bytes.substr(xref + 9 + 20 * object, 10));
        EXPECT_EQ(job.bytes.compare(offset, 7, std::to_string(object) + " 0 obj"), 0) << "object " << object;
      }
    }
    CheckPage(job, dir.path());
  }
}

// The footer: searchable text under the picture, at its left edge, inside
// the sheet's bottom margin of 10 mm; the name's "ë" (0x89 in the screen's
// code page) comes out as itself.
TEST_F(PrinterKitTest, TheFooterIsTextUnderThePicture) {
  if (!print_test::HaveGhostscript()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  if (std::system("pdftotext -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  for (const char* name : {"PDFA4.PRD", "PSLTR.PRD", "PDFCLTR.PRD", "PSA4.PRD"}) {
    SCOPED_TRACE(name);
    Job job = PrintWith(name, portFile, "Zo\x89 (M\\S), printed 01-02-2027");
    std::string file = dir / "footer.doc";
    testing_support::WriteFile(file, job.bytes);
    bool pdf = job.driver.language == printkit::Language::Pdf;
    EXPECT_NE(print_test::PageText(file, pdf).find("Zo\xC3\xAB (M\\S), printed 01-02-2027"), std::string::npos)
        << print_test::PageText(file, pdf);
    print_test::PictureBox box = print_test::PictureOf(job.driver);
    double pictureBottom = job.driver.pageHeight - box.top - box.height;
    print_test::Box marks;
    ASSERT_TRUE(print_test::InkBox(file, marks));
    EXPECT_LT(marks.bottom, pictureBottom - 2 * kMillimetre) << "the line lies below the picture";
    EXPECT_GE(marks.bottom, 10 * kMillimetre - 0.5);
    EXPECT_NEAR(marks.left, box.left, 1.0);
    EXPECT_NEAR(marks.right, box.left + box.width, 0.5) << "no wider than the picture";
  }
}

// The model printers' languages know no footer and no colour: their bytes
// are those the kit has always sent for this screen, footer or not (sizes
// and FNV-1a hashes recorded before the page documents changed).
TEST_F(PrinterKitTest, ModelDriversSendTheBytesTheyAlwaysSent) {
  struct Case {
    const char* name;
    std::size_t size;
    unsigned long long hash;
  } cases[] = {{"PCL75.PRD", 29392, 0x3c82d7078f330f42ull},    {"PCL100.PRD", 58911, 0xeeec190a7ce9d5c6ull},
               {"PCL150.PRD", 130640, 0xf75ab9d38754d212ull},  {"PCL300.PRD", 509148, 0x341856d9e60377a1ull},
               {"PCLC75.PRD", 7684, 0x44bf36678c261622ull},    {"PCLC100.PRD", 9326, 0x0014b54e67498b0bull},
               {"PCLC150.PRD", 11870, 0xc8234d6cb366b858ull},  {"PCLC300.PRD", 19250, 0x99446a144f114bf1ull},
               {"EP9LO.PRD", 23233, 0x5e624f73e34495f1ull},    {"EP9MED.PRD", 51259, 0xdc9c9dbefdc40763ull},
               {"EP9HI.PRD", 102139, 0x2b946f1454db8e5cull},   {"EP24LO.PRD", 95356, 0xbdd680e5bd08e628ull},
               {"EP24MED.PRD", 190396, 0x62aa6cafe03f95edull}, {"EP24HI.PRD", 380476, 0xe21c66bbb3674008ull},
               {"PNG1280.PRD", 6377, 0x69c227a9e3c0b912ull},   {"PNG2560.PRD", 8894, 0x603a675e11b5a7e7ull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job job = PrintWith(c.name, portFile, "Zo\x89, printed 01-02-2027");
    unsigned long long hash = 1469598103934665603ull;
    for (unsigned char b : job.bytes) hash = (hash ^ b) * 1099511628211ull;
    EXPECT_EQ(job.bytes.size(), c.size);
    EXPECT_EQ(hash, c.hash);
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

// A PNG as RGB pixels; false when libpng cannot read it.
bool ReadPngColours(const std::string& bytes, print_test::RenderedPage& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return false;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return true;
}

// A graph's parts in the colours of the graph screens' palette: the colour
// drivers print the fills (dark tones) as white paper, the coloured marks in
// their colours and the white and light grey ones turned over, so that the
// trend line stands apart from the weight line; the black-and-white drivers
// print both lines black.
TEST_F(PrinterKitTest, ColourPagesKeepTheScreensColoursOnWhitePaper) {
  struct Part {
    int attribute, red, green, blue;  // the palette colour (0..63)
    print_test::Colour colour, mono;  // on paper
  } parts[] = {{0, 21, 21, 21, kWhite, kWhite},                 // the screen's background, dark grey
               {2, 0, 0, 0, kWhite, kWhite},                    // the plot's, black
               {9, 21, 42, 42, {85, 170, 170}, kBlack},         // the trend line
               {7, 63, 63, 63, kBlack, kBlack},                 // the weight line
               {6, 52, 52, 52, {45, 45, 45}, kBlack},           // a panel's face, light grey
               {14, 63, 63, 21, {255, 255, 85}, kBlack}};       // a yellow mark
  vga::FillRectangle(0, 0, 639, 463, 0);
  for (std::size_t i = 1; i < std::size(parts); ++i)
    vga::FillRectangle(static_cast<int>(i) * 100 - 90, 50, static_cast<int>(i) * 100, 400, parts[i].attribute);
  auto expected = [&](int x, int y, bool colour) {
    for (const Part& part : parts)
      if (vga::GetPixel(x, y) == part.attribute) return colour ? part.colour : part.mono;
    return kWhite;
  };
  struct Driver {
    const char* name;
    bool colour;
  } drivers[] = {{"PDFCA4.PRD", true}, {"PNGC1280.PRD", true}, {"PDFA4.PRD", false}, {"PNG1280.PRD", false}};
  for (const Driver& driver : drivers) {
    SCOPED_TRACE(driver.name);
    printkit::Reset();
    printkit::PrinterDriver d;
    printkit::InitGraphicsKernel();
    printkit::SelectDisplayType(7);
    printkit::OpenDriverLibrary("A:\\PRINTDRV.LIB", 1, 0, 0);
    ASSERT_EQ(printkit::LoadDriver(driver.name, d), 0);
    EXPECT_EQ(d.colour, driver.colour ? 1 : 0);
    printkit::SelectDriver(d);
    for (int a = 0; a < 16; ++a) printkit::SetPrinterPalette(a, 0, 0, 0);
    for (const Part& part : parts) printkit::SetPrinterPalette(part.attribute, part.red, part.green, part.blue);
    printkit::SetPrintOption(0);
    printkit::SetImageSize(d.width, static_cast<int>(std::lround(29.0 * d.width / 40)));
    ASSERT_EQ(printkit::PrintRectangle(0, 0, 639, 463, 0), 0);
    std::remove(portFile.c_str());
    ASSERT_EQ(printkit::FinishPage(0), 0);
    print_test::RenderedPage page;
    print_test::PictureBox box{0, 0, 0, 0};
    if (d.language == printkit::Language::Png) {
      ASSERT_TRUE(ReadPngColours(testing_support::ReadFile(portFile), page));
      ASSERT_EQ(page.width, d.width);
      page.dpi = 72;  // a pixel a point: the picture is the whole file
      box = {0, 0, static_cast<double>(page.width), static_cast<double>(page.height)};
    } else {
      if (!print_test::HaveGhostscript()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
      box = print_test::PictureOf(d);
      ASSERT_TRUE(print_test::RenderPage(portFile, 3 * 640 / (box.width / 72), page));
    }
    int wrong = 0;
    for (int y = 0; y < 464; y += 2)
      for (int x = 0; x < 640; x += 2) {
        print_test::Colour got = page.ScreenPixel(box, x, y), want = expected(x, y, driver.colour);
        for (int k = 0; k < 3; ++k) wrong += std::abs(got[k] - want[k]) > 3;
      }
    EXPECT_EQ(wrong, 0) << "colour parts that differ";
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
