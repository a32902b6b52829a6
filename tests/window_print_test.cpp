// A graph printed from the real window through a real print queue: SCALEPAD
// G in the window, "P", a PostScript driver and parallel port #1 chosen in
// CHARTOUT's window, the job sent by lp to a CUPS daemon of the test's own
// with a cups-pdf queue, whose filters put it on Letter paper. The PDF must
// be the graph's marks in ink on white paper, pixel for pixel; the same keys run headless (printing into a file) and every moment
// of the window must equal its headless snapshot.
#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/in_process.h"
#include "tests/support/menu_script.h"
#include "tests/support/program_state.h"
#include "core/state.h"
#include "database/database.h"
#include "graphs/graph_engine.h"
#include "graphs/graph_screens.h"
#include "platform/dos/dos_files.h"
#include "platform/video/vga.h"
#include "screen/panels.h"
#include "tests/fixtures/print/page_render.h"
#include "tests/support/cups_daemon.h"
#include "tests/support/run_program.h"
#include "tests/support/window_test.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const std::string kDate = "06-16-1995";
const std::string kQueue = "scalepadwindow";

// Ann's twelve weights, going down unevenly.
Days AnnsDays() {
  Days days;
  for (int d = 1; d <= 12; ++d) {
    char date[16];
    std::snprintf(date, sizeof date, "06-%02d-1995", d);
    days.push_back({date, 160 - d / 2 - d % 3});
  }
  return days;
}

void Prepare(const std::string& c) { InstallForAnn(c, AnnsDays()); }

// The graph screen of "SCALEPAD G" drawn in this process on the headless
// adapter, over a drive C of its own: the attributes behind the snapshot's
// colours, which the colours alone do not tell apart (black, teal and white
// each stand for one attribute that stays paper and one that prints as ink).
struct GraphScreen {
  explicit GraphScreen(const std::string& c) {
    Prepare(c);
    WriteFile(c + "/script.txt", "key Esc\n");
    StartHeadless({.script = c + "/script.txt",
                   .date = kDate,
                   .settings = {{"SCALEPAD_DRIVE_C", c}, {"SCALEPAD_DRIVE_A", ""}}});
    dos::SetCurrentDrive(2);
    dos::ChangeDirectory("C:\\USER");
    ResetProgramState();
    InitGraphicsScreen();
    LoadDatabase();
    ShowDailyGraphs();  // the Esc of the script leaves it standing
    dos::CloseAll();
  }
  // The print area, rows 0 to 463, as 8-bit RGB.
  std::string PrintAreaRgb() const {
    std::vector<std::uint32_t> frame(640 * 480);
    vga::RenderFrame(std::span<std::uint32_t>(frame), true);
    std::string rgb;
    for (int i = 0; i < 640 * 464; ++i)
      for (int shift : {16, 8, 0}) rgb += static_cast<char>(frame[i] >> shift & 0xff);
    return rgb;
  }
  // The marks, attributes 7 to 15, print as ink; the fills stay paper.
  bool Ink(int x, int y) const { return vga::GetPixel(x, y) >= 7; }
};

// Pixels of the print area that a page (landscape Letter, rendered at two
// device pixels a screen pixel) shows otherwise than the screen; text row 30
// is not printed, so the paper under the picture is white down to the
// footer line. A page that cannot be rendered counts as all wrong.
int WrongPixels(const std::string& document, const GraphScreen& screen, int* ink) {
  print_test::PictureBox box = print_test::DistributionPicture("PSLTR.PRD");
  print_test::RenderedPage page;
  if (box.width <= 0 || !print_test::RenderPage(document, 2 * 640 / (box.width / 72), page) ||
      page.width <= page.height)
    return 640 * 480;
  const print_test::Colour white{255, 255, 255};
  int wrong = 0;
  *ink = 0;
  for (int y = 0; y < 464; ++y)
    for (int x = 0; x < 640; ++x) {
      bool expected = screen.Ink(x, y);
      wrong += (page.ScreenPixel(box, x, y) != white) != expected;
      *ink += expected;
    }
  double scale = page.dpi / 72;
  int below = static_cast<int>((box.top + box.height) * scale) + 1;
  for (int y = below; y < below + static_cast<int>(1.5 * 72 / 25.4 * scale); ++y)
    for (int x = static_cast<int>(box.left * scale); x < (box.left + box.width) * scale; ++x)
      wrong += page.At(x, y) != white;
  return wrong;
}

std::vector<FlowStep> Steps() {
  std::vector<FlowStep> steps = {
      MomentStep("graphs", {"Ann's Weights", "press \"P\" to print this graph"}),
      TypeStep("p"),
      // The list's first prompt blinks: the window must match it in its visible phase.
      MomentStep("list", {"Please select the appropriate driver for your printer",
                          "LaserJet/DesketJet - All Models     PCL75.PRD"}),
      KeyStep("PgDn"),
      KeyStep("PgDn"),
      KeyStep("PgDn"),
  };
  // From the first line 39 lines down: the LaserJet IIISi on Letter paper.
  for (int i = 0; i < 9; ++i) steps.push_back(KeyStep("Down"));
  steps.push_back(MomentStep("chosen", {"LaserJet IIISi                      PSLTR.PRD"}));
  // A PostScript driver is a choice for this computer: no port screen.
  steps.push_back(KeyStep("Enter"));
  steps.push_back(MomentStep("confirm", {"The installed printer driver is:  \"PSLTR.PRD\"",
                                         "The selected printer port is:  \"parallel port #1\""}));
  steps.push_back(TypeStep("Y"));
  // Printed, the settings stored, and SCALEPAD started again in its menu.
  steps.push_back(MomentStep("menu", {"Why SCALEPAD?", kMenuFooter}, 20));
  return steps;
}

class WindowPrint : public WindowTest {};

TEST_F(WindowPrint, AGraphPrintedFromTheWindowThroughCupsPdfIsItsMarksInInk) {
  if (std::string why = testing_support::CupsDaemon::WhyNot(); !why.empty()) GTEST_SKIP() << why;
  if (std::system("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  const std::string windowC = root_ / "window/C", headlessC = root_ / "headless/C", shots = root_ / "shots";
  Prepare(windowC);
  Prepare(headlessC);
  MakeDirectories(shots);
  const std::vector<FlowStep> steps = Steps();

  ProgramRun run;
  run.arguments = {"G"};
  run.workingDirectory = headlessC + "/USER";
  run.drives = {{'C', headlessC}};
  run.script = FlowScript(steps);
  run.snapshots = shots;
  run.date = kDate;
  run.mouse = false;
  run.environment["SCALEPAD_LPT1"] = root_ / "headless/lpt1.ps";
  RunResult headless = RunHeadless(run, 60);
  ASSERT_EQ(headless.status, 3) << "the script runs out in the menu\n" << headless.standardError;

  testing_support::CupsDaemon cups(root_ / "cups");
  ASSERT_TRUE(cups.Start(kQueue)) << cups.Log();
  const std::string outFolder = testing_support::CupsPdfFolder();
  const bool folderWasThere = fs::exists(outFolder);
  const auto before = testing_support::Pdfs(outFolder);

  StartScalepad(windowC, {"G"}, {{"SCALEPAD_LPT1", "|lp -h " + cups.Socket() + " -d " + kQueue + " -o media=Letter"}});
  ASSERT_TRUE(FindWindow());
  Play(steps, shots);
  StopProgram();

  // The choice is stored in both runs: PSLTR on port 1.
  for (const std::string& c : {windowC, headlessC})
    EXPECT_EQ(ReadFile(c + "/USER/SCALEPAD.DTA").substr(15, 15), std::string(" 150PSLTR     \x01")) << c;

  std::string made = testing_support::WaitForNewPdf(outFolder, before);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let cups-pdf finish writing
  const std::string spooled = root_ / "spooled.pdf";
  std::error_code ignored;
  if (!made.empty()) fs::copy_file(made, spooled, ignored);
  if (!made.empty()) fs::remove(made, ignored);
  if (!folderWasThere) fs::remove(outFolder, ignored);
  ASSERT_FALSE(made.empty()) << "cups-pdf made no PDF in " << outFolder << "\n" << cups.Log();

  // The screen behind the snapshot, attribute by attribute.
  GraphScreen screen(root_ / "graph/C");
  const std::string snapshot = PngRgb(Server(), shots + "/graphs.png");
  ASSERT_EQ(snapshot.size(), 640u * 480 * 3);
  EXPECT_TRUE(screen.PrintAreaRgb() == snapshot.substr(0, 640 * 464 * 3)) << "the graph drawn here is not the snapshot's";

  struct Printed {
    const char* what;
    std::string document;
  } printed[] = {{"the window's print through the queue", spooled},
                 {"the headless print into a file", root_ / "headless/lpt1.ps"}};
  for (const Printed& p : printed) {
    SCOPED_TRACE(p.what);
    int ink = 0;
    EXPECT_EQ(WrongPixels(p.document, screen, &ink), 0) << "pixels that differ from the screen";
    EXPECT_GT(ink, 1000);
    EXPECT_LT(ink, 640 * 464 * 15 / 100) << "a graph is mostly paper";
  }
}

}  // namespace
