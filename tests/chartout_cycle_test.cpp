// The print cycle across the three program runs: SCALEPAD's graph, "P",
// CHARTOUT's driver list, port and confirmation, the print, and the
// restart into SCALEPAD's menu; and the ways out of CHARTOUT.
#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/video/bios_text.h"
#include "platform/host.h"
#include "platform/loader/program_loader.h"
#include "platform/video/vga.h"
#include "screen/panels.h"
#include "tests/fixtures/print/decoders.h"
#include "tests/fixtures/print/page_render.h"
#include "tests/support/cups_daemon.h"
#include "tests/support/fault_switch.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

// A colourful picture with one-pixel detail in every attribute.
void DrawPicture() {
  std::mt19937 random(11);
  for (int i = 0; i < 50; ++i) {
    int x = random() % 640, y = random() % 480;
    vga::FillRectangle(x, y, x + random() % 150, y + random() % 100, random() % 16);
  }
  for (int i = 0; i < 30; ++i) vga::Line(random() % 640, random() % 480, random() % 640, random() % 480, random() % 16);
}

// Started with CHARTOUT_TEST_SCREEN set, this test program stands in for
// SCALEPAD's graph screen: it draws the picture, writes the markers it is
// given on row 30 and loads the print program in its place. It does so
// from a test environment, once the program is fully started.
class ScreenProgram : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* markers = std::getenv("CHARTOUT_TEST_SCREEN");
    if (markers == nullptr) return;
    char name[] = "SCALEPAD.EXE";
    char* argv[] = {name, nullptr};
    host::Start(1, argv, "SCALEPAD.EXE");
    InitGraphicsScreen();
    SetPanelPalette();
    DrawPicture();
    bios::SetCursor(30, 1);
    bios::Print(std::string(80, ' '));
    bios::SetCursor(30, 1);
    bios::Print(markers);
    loader::LoadInPlace("c:\\brodmark\\scalepad\\chartout.exe", "");
    _exit(5);
  }
};
[[maybe_unused]] ::testing::Environment* const screenProgram =
    ::testing::AddGlobalTestEnvironment(new ScreenProgram);
using testing_support::DatabaseBytes;
using testing_support::ProgramRun;
using testing_support::ReadFile;
using testing_support::RunHeadless;
using testing_support::RunResult;
using testing_support::SnapshotShows;
using testing_support::SnapshotText;
using testing_support::TempDir;

// The Down keys from the list's first choice (record 8) to the first line
// of the driver, found in the distribution's PRINTERS.TXT.
std::string DownsTo(const std::string& driver) {
  const std::string list = ReadFile(testing_support::DistPath("PRINTERS.TXT"));
  for (std::size_t record = 8; record * 71 <= list.size(); ++record) {
    std::string field = list.substr((record - 1) * 71 + 38, 12), name;
    for (char c : field)
      if (c != ' ') name += c;
    if (name != driver) continue;
    std::string keys;
    for (std::size_t i = 8; i < record; ++i) keys += "key Down\n";
    return keys;
  }
  ADD_FAILURE() << driver << " is not in PRINTERS.TXT";
  return "";
}

class PrintCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    install = root / "C/BRODMARK/SCALEPAD";
    user = root / "C/USER";
    fs::create_directories(install);
    fs::create_directories(user);
    fs::create_directories(snapshots);
    for (const char* file : {"SCALEPAD.EXE", "CHARTOUT.EXE", "PRINTERS.TXT", "PRINTDRV.LIB"})
      fs::copy_file(testing_support::DistPath(file), install + "/" + file);
    WriteDatabase(std::string(11, ' '));
  }

  void WriteDatabase(const std::string& settings) {
    std::vector<std::pair<std::string, int>> days;
    for (int d = 1; d <= 12; ++d) {
      char date[16];
      std::snprintf(date, sizeof date, "03-%02d-1996", d);
      days.push_back({date, 200 - d});
    }
    testing_support::WriteFile(user + "/SCALEPAD.DTA", DatabaseBytes(150, "Tester", days, settings));
  }

  std::string Record2() { return ReadFile(user + "/SCALEPAD.DTA").substr(15, 15); }

  // SCALEPAD G, its daily graphs, and the script from there on.
  RunResult Run(const std::string& script, const std::vector<std::string>& words = {"G"}) {
    ProgramRun run;
    run.arguments = words;
    run.workingDirectory = user;
    run.drives = {{'C', root / "C"}};
    run.script = script;
    run.snapshots = snapshots;
    run.date = "03-20-1996";
    run.mouse = false;
    run.environment["SCALEPAD_LPT1"] = lpt1;
    return RunHeadless(run);
  }

  // This test program as the graph screen (see screenProgram), then CHARTOUT,
  // in the user's folder on drive C without a mouse.
  ProgramRun ScreenRun(const std::string& markers, const std::string& script) {
    ProgramRun run;
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = '\0';
    run.program = fs::relative(self, SCALEPAD_DIST).string();
    run.workingDirectory = user;
    run.drives = {{'C', root / "C"}};
    run.script = script;
    run.mouse = false;
    run.environment["CHARTOUT_TEST_SCREEN"] = markers;
    return run;
  }

  RunResult RunScreen(const std::string& markers, const std::string& script, bool mouse = false) {
    ProgramRun run = ScreenRun(markers, script);
    run.snapshots = snapshots;
    run.mouse = mouse;
    run.environment["SCALEPAD_LPT1"] = lpt1;
    return RunHeadless(run);
  }

  // In place of SCALEPAD.EXE, a program that only notes its command tail
  // and takes (removes) the state handed on to it, as the real one does.
  void UseRecordingMainProgram() {
    std::string program = install + "/SCALEPAD.EXE";
    testing_support::WriteFile(program, "#!/bin/sh\n[ -n \"$SCALEPAD_HANDOFF\" ] && rm -f -- \"$SCALEPAD_HANDOFF\"\n"
                                        "echo \"$*\" > '" + restartFile + "'\n");
    fs::permissions(program, fs::perms::owner_all);
  }
  std::string Restart() { return testing_support::FileExists(restartFile) ? ReadFile(restartFile) : "(none)"; }

  bool Shows(const std::string& name, const std::string& text) { return SnapshotShows(snapshots, name, text); }

  TempDir root;
  std::string install, user;
  std::string snapshots = root / "snapshots";
  std::string lpt1 = root / "lpt1.out";
  std::string restartFile = root / "restart.txt";
};

TEST_F(PrintCycle, FirstPrintChoosesDriverAndPortThenStoresThem) {
  RunResult r = Run(
      "snapshot graph\n"
      "type P\n"
      "snapshot list\n"
      "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n"
      "key Enter\n"  // the maker's line has no driver: nothing happens
      "key Down\n"
      "snapshot moved\n"
      "key Enter\n"
      "snapshot port\n"
      "type 1\n"
      "snapshot confirm\n"
      "type Y\n"
      "snapshot menu\n");
  EXPECT_EQ(r.status, 3) << r.standardError;  // the script ran out in the menu
  EXPECT_TRUE(Shows("list", "Please select the appropriate driver for your printer"));
  EXPECT_TRUE(Shows("list", "press \"F1\" for instructions"));
  EXPECT_TRUE(Shows("list", "PDF document (A4)                   PDFA4.PRD")) << "the first choice";
  EXPECT_TRUE(Shows("moved", "LaserJet/DesketJet - All Models     PCL75.PRD"));
  EXPECT_TRUE(Shows("port", "How is your printer connected to your printer?"));
  EXPECT_TRUE(Shows("confirm", "The installed printer driver is:  \"PCL75.PRD\""));
  EXPECT_TRUE(Shows("confirm", "The selected printer port is:  \"parallel port #1\""));
  EXPECT_TRUE(Shows("menu", "press \"F1\" for instructions, \"Esc\" to quit")) << "back in SCALEPAD's menu";

  std::string record = Record2();
  EXPECT_EQ(record.substr(0, 4), " 150") << "the goal weight is untouched";
  EXPECT_EQ(record.substr(4, 10), "PCL75     ");
  EXPECT_EQ(record[14], '\x01');

  print_test::PclResult pcl;
  std::string why;
  ASSERT_TRUE(print_test::DecodePcl(ReadFile(lpt1), pcl, why)) << why;
  EXPECT_EQ(pcl.resolution, 75);
  EXPECT_GT(pcl.dots.width, 0);
  // A graph is mostly fills, which stay paper: little of the page is ink.
  int ink = 0, rows = static_cast<int>(std::lround(585 * 29.0 / 40));
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < 585; ++x) ink += pcl.dots.At(x, y);
  EXPECT_GT(ink, 585 * rows / 200);
  EXPECT_LT(ink, 585 * rows * 15 / 100);

  // The second print asks only for confirmation of the stored choice.
  fs::remove(lpt1);
  r = Run("type P\nsnapshot confirm2\ntype Y\nsnapshot menu2\n");
  EXPECT_EQ(r.status, 3) << r.standardError;
  EXPECT_TRUE(Shows("confirm2", "The installed printer driver is:  \"PCL75.PRD\""));
  EXPECT_TRUE(Shows("menu2", "press \"F1\" for instructions, \"Esc\" to quit"));
  ASSERT_TRUE(print_test::DecodePcl(ReadFile(lpt1), pcl, why)) << why;
  EXPECT_EQ(Record2(), std::string(" 150PCL75     \x01"));
}

const print_test::Colour kWhite{255, 255, 255};

// Where the picture puts ink on paper: attributes 7-15.
struct Picture {
  Picture() {
    setenv("SCALEPAD_VIDEO", "headless", 1);
    vga::SetMode(0x12);
    DrawPicture();
  }
  bool Ink(int x, int y) const { return vga::GetPixel(x, y) >= 7; }
};

TEST_F(PrintCycle, StoredPostScriptDriverPrintsTheCapturedScreen) {
  if (std::system("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  UseRecordingMainProgram();
  WriteDatabase("PSLTR     \x01");
  RunResult r = RunScreen("W", "snapshot confirm\ntype Y\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("confirm", "The installed printer driver is:  \"PSLTR.PRD\""));
  EXPECT_EQ(Restart(), "win\n");
  EXPECT_EQ(Record2(), std::string(" 150PSLTR     \x01"));

  // The landscape Letter page, rendered at two device pixels a screen pixel.
  print_test::PictureBox box = print_test::DistributionPicture("PSLTR.PRD");
  print_test::RenderedPage page;
  ASSERT_TRUE(print_test::RenderPage(lpt1, 2 * 640 / (box.width / 72), page));
  EXPECT_GT(page.width, page.height);
  Picture picture;
  int wrong = 0, black = 0;
  for (int y = 0; y < 464; ++y)
    for (int x = 0; x < 640; ++x) {
      wrong += (page.ScreenPixel(box, x, y) != kWhite) != picture.Ink(x, y);
      black += picture.Ink(x, y);
    }
  EXPECT_GT(black, 1000);
  EXPECT_EQ(wrong, 0) << "pixels that differ from the screen";
  // Row 30 (the markers and the message) is not printed: the paper under
  // the picture is white down to the footer line.
  double scale = page.dpi / 72;
  int below = static_cast<int>((box.top + box.height) * scale) + 1;
  for (int y = below; y < below + static_cast<int>(1.5 * 72 / 25.4 * scale); ++y)
    for (int x = static_cast<int>(box.left * scale); x < (box.left + box.width) * scale; ++x)
      ASSERT_EQ(page.At(x, y), kWhite) << x << "," << y;
}

// A colour driver prints the graph screens' colours on white paper: their
// fills (the black plot) white, the trend line's teal as it is, the white
// weight line and points black; the name and date under the picture.
TEST_F(PrintCycle, StoredColourPdfPrintsTheScreensColours) {
  if (!print_test::HaveGhostscript()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  UseRecordingMainProgram();
  WriteDatabase("PDFCA4    \x01");
  ProgramRun run = ScreenRun("W", "type Y\n");
  run.date = "01-02-2027";
  run.environment["SCALEPAD_LPT1"] = lpt1;
  RunResult r = RunHeadless(run);
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_EQ(Record2(), std::string(" 150PDFCA4    \x01"));

  print_test::PictureBox box = print_test::DistributionPicture("PDFCA4.PRD");
  print_test::RenderedPage page;
  ASSERT_TRUE(print_test::RenderPage(lpt1, 2 * 640 / (box.width / 72), page));
  Picture picture;
  struct Part {
    int attribute;
    print_test::Colour colour;
  } parts[] = {{2, kWhite}, {9, {85, 170, 170}}, {7, {0, 0, 0}}, {15, {0, 0, 0}}};
  for (const Part& part : parts) {
    SCOPED_TRACE(part.attribute);
    int seen = 0, wrong = 0;
    for (int y = 0; y < 464; ++y)
      for (int x = 0; x < 640; ++x) {
        if (vga::GetPixel(x, y) != part.attribute) continue;
        ++seen;
        print_test::Colour got = page.ScreenPixel(box, x, y);
        for (int k = 0; k < 3; ++k) wrong += std::abs(got[k] - part.colour[k]) > 3;
      }
    EXPECT_GT(seen, 100);
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_NE(print_test::PageText(lpt1, true).find("Tester, printed 01-02-2027"), std::string::npos)
      << print_test::PageText(lpt1, true);
}

// Every Esc restarts SCALEPAD at once: nothing printed, nothing stored.
TEST_F(PrintCycle, EscapeRestartsWithoutPrintingOrStoring) {
  struct Case {
    const char* what;
    const char* settings;
    const char* markers;
    const char* script;
    const char* restart;
  } cases[] = {
      {"in the driver list", "", "W", "key Esc\n", "win\n"},
      {"in the list, sample in use", "", "WE", "key Down\nkey Esc\n", "win ExampleDatabaseLoaded\n"},
      {"in the instructions", "", "WE", "key F1\nsnapshot f1\nkey Enter\nsnapshot f1b\nkey Esc\n",
       "win ExampleDatabaseLoaded\n"},
      {"in the confirmation", "PCL300    \x02", "W", "key Esc\n", "win\n"},
      {"E in the confirmation", "PCL300    \x02", "WE", "type e\n", "win ExampleDatabaseLoaded\n"},
      {"No, then Esc in the list", "PCL300    \x02", "", "type N\nkey Esc\n", "win\n"},
      {"on the port screen", "", "W", "key Down\nkey Enter\nkey Esc\n", "win\n"},
  };
  UseRecordingMainProgram();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(restartFile);
    fs::remove(lpt1);
    WriteDatabase(c.settings);
    std::string before = ReadFile(user + "/SCALEPAD.DTA");
    RunResult r = RunScreen(c.markers, c.script);
    EXPECT_EQ(r.status, 0) << r.standardError;
    EXPECT_EQ(Restart(), c.restart);
    EXPECT_EQ(ReadFile(user + "/SCALEPAD.DTA"), before);
    EXPECT_FALSE(testing_support::FileExists(lpt1));
  }
  EXPECT_TRUE(Shows("f1", "What the heck is a printer driver?"));
  EXPECT_TRUE(Shows("f1b", "Instructions for Choosing a Printer Driver"));
}

// The port and confirmation buttons answer clicks; a click beside them
// shows the hint and is otherwise ignored.
TEST_F(PrintCycle, PortAndConfirmationButtonsAnswerClicks) {
  UseRecordingMainProgram();
  WriteDatabase("");
  RunResult r = RunScreen("W",
                          DownsTo("PCL75.PRD") + "key Enter\n"
                          "click 60 150\nsnapshot beside\n"  // left of the port buttons
                          "click 140 150\nsnapshot confirm\n"  // port #2
                          "click 100 280\nsnapshot hint\n"  // left of Yes
                          "click 220 380\n",  // Esc
                          true);
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("beside", "click on a button or press \"1\" - \"5\" or \"Esc\""));
  EXPECT_TRUE(Shows("confirm", "The selected printer port is:  \"parallel port #2\""));
  EXPECT_FALSE(Shows("confirm", "click on a button"));
  EXPECT_TRUE(Shows("hint", "click on a button or press \"Y\", \"N\", or \"Esc\""));
  EXPECT_EQ(Restart(), "win\n");
  EXPECT_FALSE(testing_support::FileExists(lpt1));
}

// Whatever the port does, the choice confirmed is stored and SCALEPAD's
// menu follows; before it, the screen says that the graph was not printed
// and why, and nothing else changes.
TEST_F(PrintCycle, AFailingPortStoresTheChoiceSaysWhyAndRestarts) {
  struct Case {
    const char* what;
    char port;
    const char* setting;  // of SCALEPAD_COM1; nullptr for an unmapped port
    std::vector<std::string> shown;
  } cases[] = {
      {"nothing connected", '2', nullptr,
       {"Your printer is not ready!", "LPT2 is not connected: set SCALEPAD_LPT2 to a", "folder, a file or |program",
        "Your graph was not printed."}},
      {"a file in a missing folder", '4', "/no/such/folder/job.pcl",
       {"Your graph was not printed!", "serial port #1 (COM1):",
        "cannot write /no/such/folder/job.pcl: No such file"}},
      {"a full disk", '4', "/dev/full",
       {"Your graph was not printed!", "serial port #1 (COM1):", "the disk is full (/dev/full)"}},
      {"a program that fails", '4', "|false", {"Your graph was not printed!", "false failed with status 1"}},
      {"a program that ends early", '4', "|head -c 1", {"Your graph was not printed!", "head stopped reading the job"}},
  };
  UseRecordingMainProgram();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(restartFile);
    fs::remove_all(snapshots);  // each case's own screens
    fs::create_directories(snapshots);
    WriteDatabase("");
    std::string before = ReadFile(user + "/SCALEPAD.DTA");
    // A printer's driver from the list, the port, then "Yes".
    ProgramRun run = ScreenRun("WE", DownsTo("PCL75.PRD") + "key Enter\ntype " + c.port +
                                         "\ntype Y\nsnapshot failed\nkey Enter\n");
    run.snapshots = snapshots;
    if (c.setting != nullptr) run.environment["SCALEPAD_COM1"] = c.setting;
    RunResult r = RunHeadless(run);
    EXPECT_EQ(r.status, 0) << r.standardError;
    std::string screen;
    for (const std::string& line : SnapshotText(snapshots, "failed")) screen += line + "\n";
    for (const std::string& text : c.shown) EXPECT_TRUE(Shows("failed", text)) << text << "\n" << screen;
    EXPECT_EQ(Restart(), "win ExampleDatabaseLoaded\n");
    std::string after = ReadFile(user + "/SCALEPAD.DTA");
    EXPECT_EQ(after.substr(15, 15), std::string(" 150PCL75     ") + char(c.port - '0'));
    EXPECT_EQ(after.substr(0, 15) + after.substr(30), before.substr(0, 15) + before.substr(30));
    EXPECT_EQ(std::distance(fs::directory_iterator(user), {}), 1) << "no other file in the user's folder";
  }
}

// A port's program that takes the whole job and never ends is stopped after
// the limit (shortened here from 30 seconds to 1) and counts as a failed
// port; its process group is gone afterwards.
TEST_F(PrintCycle, AProgramThatNeverEndsIsStoppedAndNamed) {
  SKIP_WITHOUT_FAULT_INJECTION();
  UseRecordingMainProgram();
  WriteDatabase("");
  const std::string pidFile = root / "port.pid";
  ProgramRun run = ScreenRun("WE", DownsTo("PCL75.PRD") + "key Enter\ntype 4\ntype Y\nsnapshot failed\nkey Enter\n");
  run.snapshots = snapshots;
  run.environment["SCALEPAD_COM1"] = "|sh -c 'echo $$ >" + pidFile + "; cat >/dev/null; exec sleep 600'";
  run.environment["SCALEPAD_FAULT_PORT_WAIT"] = "1";
  RunResult r = RunHeadless(run);
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("failed", "Your graph was not printed!"));
  EXPECT_TRUE(Shows("failed", "sh did not finish within 30 seconds"));
  EXPECT_EQ(Restart(), "win ExampleDatabaseLoaded\n");
  const pid_t program = std::atoi(ReadFile(pidFile).c_str());
  ASSERT_GT(program, 0);
  EXPECT_NE(kill(program, 0), 0) << "the port's program was stopped";
}

// The choices for this computer (documents and pictures) print on parallel
// port #1, the desktop's own destination: no port screen, and a stored
// port of another number gives way to it. A printer's driver asks.
TEST_F(PrintCycle, DesktopChoicesGoStraightToTheConfirmation) {
  UseRecordingMainProgram();
  for (const char* driver : {"PDFA4.PRD", "PSLTR.PRD", "PNG1280.PRD", "PCL75.PRD"}) {
    SCOPED_TRACE(driver);
    const bool desktop = std::string(driver) != "PCL75.PRD";
    RunResult r = RunScreen("W", DownsTo(driver) + "key Enter\nsnapshot next\nkey Esc\n");
    EXPECT_EQ(r.status, 0) << r.standardError;
    EXPECT_EQ(Shows("next", "How is your printer connected to your printer?"), !desktop);
    EXPECT_EQ(Shows("next", std::string("The installed printer driver is:  \"") + driver + "\""), desktop);
    EXPECT_EQ(Shows("next", "The selected printer port is:  \"parallel port #1\""), desktop);
  }
  WriteDatabase("PSA4      \x03");
  RunResult r = RunScreen("W", "snapshot stored\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("stored", "The selected printer port is:  \"parallel port #1\""));
}

// A print that was killed leaves a ".part" file (or, from an earlier
// version, an empty job file); the next run of the print program removes
// them on every port, even when it prints nothing.
TEST_F(PrintCycle, TheNextRunRemovesWhatAKilledPrintLeft) {
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string jobs = root / "jobs", old = jobs + "/SCALEPAD-2026-12-22-201503";
  fs::create_directories(jobs);
  const std::string part = old + ".part" + std::to_string(gone) + "-1", empty = old + "-1.pdf",
                    whole = old + "-2.pdf", filePart = root / ("graph.ps.part" + std::to_string(gone) + "-1");
  for (const std::string& file : {part, empty, whole, filePart})
    testing_support::WriteFile(file, file == whole ? "%PDF" : "");
  fs::last_write_time(empty, fs::file_time_type::clock::now() - std::chrono::hours(1));
  UseRecordingMainProgram();
  ProgramRun run = ScreenRun("W", "key Esc\n");
  run.environment["SCALEPAD_LPT2"] = jobs + "/";
  run.environment["SCALEPAD_COM2"] = root / "graph.ps";
  RunResult r = RunHeadless(run);
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_EQ(Restart(), "win\n");
  EXPECT_FALSE(fs::exists(part));
  EXPECT_FALSE(fs::exists(empty));
  EXPECT_FALSE(fs::exists(filePart));
  EXPECT_TRUE(fs::exists(whole)) << "a finished print is kept";
}

// A folder port (as LPT1 is without CUPS): each print of the graph is a
// complete document of its own there, and standard error names it.
TEST_F(PrintCycle, EachPrintIsANewFileInTheFolder) {
  if (std::system("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  lpt1 = root / "prints/";
  WriteDatabase("PDFA4     \x01");
  std::string said;
  for (int print = 0; print < 2; ++print) {
    RunResult r = Run("type P\ntype Y\nsnapshot menu\n");
    EXPECT_EQ(r.status, 3) << r.standardError;
    EXPECT_TRUE(Shows("menu", "press \"F1\" for instructions, \"Esc\" to quit"));
    said += r.standardError;
  }
  std::vector<std::string> jobs;
  for (const auto& entry : fs::directory_iterator(root / "prints")) jobs.push_back(entry.path().string());
  ASSERT_EQ(jobs.size(), 2u);
  for (const std::string& job : jobs) {
    SCOPED_TRACE(job);
    EXPECT_EQ(fs::path(job).extension(), ".pdf");
    EXPECT_NE(said.find("SCALEPAD: printed to " + job + "\n"), std::string::npos) << said;
    // One landscape page, the graph, with the user's name and the date of
    // printing under it.
    print_test::PictureBox box = print_test::DistributionPicture("PDFA4.PRD");
    print_test::RenderedPage page;
    ASSERT_TRUE(print_test::RenderPage(job, 640 / (box.width / 72), page));
    EXPECT_GT(page.width, page.height);
    int ink = 0;
    for (int y = 0; y < 464; ++y)
      for (int x = 0; x < 640; ++x) ink += page.ScreenPixel(box, x, y) != kWhite;
    EXPECT_GT(ink, 640 * 464 / 200);
    EXPECT_LT(ink, 640 * 464 * 15 / 100) << "a graph prints as marks on white paper";
    EXPECT_NE(print_test::PageText(job, true).find("Tester, printed 03-20-1996"), std::string::npos)
        << print_test::PageText(job, true);
  }
}

// Started from a folder outside the drives, SCALEPAD moves into
// C:\BRODMARK\SCALEPAD and loads the print program there: a relative port
// still names a place in the folder it was started from.
TEST_F(PrintCycle, ARelativePortIsTakenFromTheStartFolder) {
  struct Case {
    const char* setting;
    const char* job;  // what the print leaves, relative to the start folder
  } cases[] = {{"graph.pcl", "graph.pcl"}, {"prints/", "prints"}};
  const std::string start = root / "start";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    fs::remove_all(start);
    fs::create_directories(start);
    WriteDatabase("PCL75     \x02");
    fs::copy_file(user + "/SCALEPAD.DTA", install + "/SCALEPAD.DTA", fs::copy_options::overwrite_existing);
    ProgramRun run;
    run.arguments = {"G"};
    run.workingDirectory = start;
    run.drives = {{'C', root / "C"}};
    run.script = "type P\ntype Y\nsnapshot menu\n";
    run.snapshots = snapshots;
    run.date = "03-20-1996";
    run.mouse = false;
    run.environment["SCALEPAD_LPT1"] = lpt1;  // SCALEPAD hands over only when LPT1 is ready
    run.environment["SCALEPAD_LPT2"] = c.setting;
    RunResult r = RunHeadless(run);
    EXPECT_EQ(r.status, 3) << r.standardError;
    EXPECT_TRUE(Shows("menu", "press \"F1\" for instructions, \"Esc\" to quit"));
    ASSERT_TRUE(fs::exists(start + "/" + c.job)) << r.standardError;
    std::string job = start + "/" + c.job;
    if (fs::is_directory(job)) {
      ASSERT_EQ(std::distance(fs::directory_iterator(job), {}), 1);
      job = fs::directory_iterator(job)->path().string();
    }
    print_test::PclResult pcl;
    std::string why;
    EXPECT_TRUE(print_test::DecodePcl(ReadFile(job), pcl, why)) << why;
    EXPECT_FALSE(fs::exists(install + "/" + c.job)) << "the job is not in SCALEPAD's folder";
  }
}

TEST_F(PrintCycle, TheInstructionsGiveTheListBackAsItWas) {
  UseRecordingMainProgram();
  RunResult r = RunScreen("W", "key PgDn\nkey Down\nsnapshot before\nkey F1\nkey Enter\nkey Enter\n"
                               "snapshot after\nkey PgUp\nkey PgUp\nkey Up\nkey Enter\n"
                               "snapshot confirm\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_EQ(SnapshotText(snapshots, "after"), SnapshotText(snapshots, "before"));
  // Eleven lines down and back up: the first line again.
  EXPECT_TRUE(Shows("confirm", "The installed printer driver is:  \"PDFA4.PRD\""));
  EXPECT_TRUE(Shows("confirm", "The selected printer port is:  \"parallel port #1\""));
}

TEST_F(PrintCycle, TheListStopsAtItsLimits) {
  UseRecordingMainProgram();
  std::string script = "snapshot top\n";
  for (int i = 0; i < 95; ++i) script += "key PgDn\n";
  script += "key Down\nsnapshot bottom\n";
  for (int i = 0; i < 95; ++i) script += "key PgUp\n";
  script += "key Up\nsnapshot top2\nkey Esc\n";
  RunResult r = RunScreen("W", script);
  EXPECT_EQ(r.status, 0) << r.standardError;
  std::vector<std::string> bottom = SnapshotText(snapshots, "bottom");
  ASSERT_GE(bottom.size(), 23u);
  // Record 922, the list's last, on the window's last row.
  EXPECT_NE(bottom[22].find("-- end of the list --"), std::string::npos) << bottom[22];
  EXPECT_EQ(SnapshotText(snapshots, "top2"), SnapshotText(snapshots, "top"));
}

TEST_F(PrintCycle, ADriverMissingFromTheLibraryIsStoredAndPrintsNothing) {
  UseRecordingMainProgram();
  // Ten characters stored; only eight are read back.
  WriteDatabase("NOSUCHDRVX\x03");
  ProgramRun run = ScreenRun("WE", "snapshot confirm\ntype Y\n");
  run.snapshots = snapshots;
  run.environment["SCALEPAD_LPT3"] = lpt1;
  RunResult r = RunHeadless(run);
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("confirm", "The installed printer driver is:  \"NOSUCHDR.PRD\""));
  EXPECT_TRUE(Shows("confirm", "\"parallel port #3\""));
  EXPECT_EQ(Restart(), "win ExampleDatabaseLoaded\n");
  EXPECT_EQ(Record2(), std::string(" 150NOSUCHDR  \x03"));
  EXPECT_FALSE(testing_support::FileExists(lpt1));
}

TEST_F(PrintCycle, MissingFilesShowTheirMessageThenRestart) {
  UseRecordingMainProgram();
  fs::remove(install + "/PRINTDRV.LIB");
  WriteDatabase("PCL150    \x01");
  std::string before = ReadFile(user + "/SCALEPAD.DTA");
  RunResult r = RunScreen("WE", "type Y\nsnapshot library\nkey Enter\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("library", "Cannot find \"C:\\BRODMARK\\SCALEPAD\\PRINTDRV.LIB\""));
  EXPECT_TRUE(Shows("library", "this file is required for printing!"));
  EXPECT_EQ(Restart(), "win ExampleDatabaseLoaded\n");
  EXPECT_EQ(ReadFile(user + "/SCALEPAD.DTA"), before) << "nothing stored";
  EXPECT_FALSE(testing_support::FileExists(lpt1));

  fs::remove(restartFile);
  fs::remove(install + "/PRINTERS.TXT");
  WriteDatabase("");
  r = RunScreen("W", "snapshot list\nkey Enter\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("list", "Can not find \"C:\\BRODMARK\\SCALEPAD\\PRINTERS.TXT\""));
  EXPECT_TRUE(Shows("list", "this file is required to change printer drivers!"));
  EXPECT_EQ(Restart(), "win\n");
}

TEST_F(PrintCycle, StartedFromTheTerminalOnlyPrintsTheGuard) {
  fs::remove(user + "/SCALEPAD.DTA");
  ProgramRun run;
  run.program = "CHARTOUT.EXE";
  run.workingDirectory = user;
  run.drives = {{'C', root / "C"}};
  RunResult r = RunHeadless(run);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.standardOutput, "This program must be called from SCALEPAD.\n");
  EXPECT_TRUE(fs::is_empty(user)) << "no file opened or made";
}

// PDF reaches CUPS as a document its filters convert for the queue (here
// cups-pdf, which takes PostScript); PCL goes raw.
TEST_F(PrintCycle, PdfGoesThroughTheSpoolersFiltersAndPclRaw) {
  if (std::string why = testing_support::CupsDaemon::WhyNot(); !why.empty()) GTEST_SKIP() << why;
  if (std::system("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  testing_support::CupsDaemon cups(root / "cups");
  ASSERT_TRUE(cups.Start("scalepadtest"));

  // cups-pdf writes into the job owner's PDF folder.
  std::string outFolder = testing_support::CupsPdfFolder();
  bool folderWasThere = fs::exists(outFolder);
  const testing_support::PdfTimes before = testing_support::Pdfs(outFolder);

  UseRecordingMainProgram();
  auto print = [&](const std::string& settings) {
    WriteDatabase(settings);
    fs::remove(restartFile);
    ProgramRun run = ScreenRun("W", "type Y\n");
    run.environment["SCALEPAD_LPT1"] = "|lp -d scalepadtest -o media=A4";
    run.environment["CUPS_SERVER"] = cups.Socket();
    RunResult r = RunHeadless(run);
    EXPECT_EQ(r.status, 0) << r.standardError;
    EXPECT_EQ(Restart(), "win\n");
  };
  print("PDFA4     \x01");

  std::string made = testing_support::WaitForNewPdf(outFolder, before);
  ASSERT_FALSE(made.empty()) << "cups-pdf made no PDF in " << outFolder << "\n" << cups.Log();
  // cups-pdf names its file after the job's title.
  EXPECT_NE(fs::path(made).filename().string().find("SCALEPAD_graph"), std::string::npos) << made;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let it finish writing
  // The landscape A4 page as the print program made it: rendered at two
  // device pixels a screen pixel, the picture where the driver puts it.
  std::string spooled = root / "spooled.pdf";
  std::error_code ignored;
  fs::copy_file(made, spooled, ignored);
  fs::remove(made, ignored);
  if (!folderWasThere) fs::remove(outFolder, ignored);
  print_test::PictureBox box = print_test::DistributionPicture("PDFA4.PRD");
  print_test::RenderedPage page;
  ASSERT_TRUE(print_test::RenderPage(spooled, 2 * 640 / (box.width / 72), page));
  EXPECT_GT(page.width, page.height);
  Picture picture;
  int wrong = 0;
  for (int y = 0; y < 464; ++y)
    for (int x = 0; x < 640; ++x) wrong += (page.ScreenPixel(box, x, y) != kWhite) != picture.Ink(x, y);
  EXPECT_EQ(wrong, 0) << "pixels that differ from the screen";
  EXPECT_NE(print_test::PageText(spooled, true).find("Tester, printed "), std::string::npos);

  print("PCL300    \x01");
  std::string log = cups.Log();
  EXPECT_NE(log.find("File of type application/pdf queued"), std::string::npos) << log;
  EXPECT_NE(log.find("File of type application/vnd.cups-raw queued"), std::string::npos) << log;
}

}  // namespace
