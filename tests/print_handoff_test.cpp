// The main program's side of printing: text pages printed on LPT1, the
// printer wait, and the hand-off from a graph with its two failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/in_process.h"
#include "platform/video/bios_text.h"
#include "print/print_handoff.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;

// Reads a screen row back as 80 characters, columns counted from 1. A negative code becomes '?',
// so an index in the result is always the column less one.
std::string Row(int row) {
  std::string s;
  for (int c = 1; c <= 80; ++c) {
    int code = bios::ReadCharacter(row, c);
    s += code < 0 ? '?' : static_cast<char>(code);
  }
  return s;
}

class TextPages : public ::testing::Test {
 protected:
  // Begins a headless session with scripted keys. An empty port stands for having no printer.
  void Start(const std::string& script, const std::string& port) {
    testing_support::WriteFile(dir / "script.txt", script);
    testing_support::StartHeadless(
        {.script = dir / "script.txt", .settings = {{"SCALEPAD_DRIVE_C", dir.path()}, {"SCALEPAD_LPT1", port}}});
    // These lines live outside the fixture, so text left by an earlier page or test would
    // otherwise be printed again.
    for (auto& line : printableLines) line.clear();
  }
  TempDir dir;
  std::string lpt1 = dir / "lpt1.out";
};

TEST_F(TextPages, APrintedPageGoesToTheFirstPortByteForByte) {
  // One key for each of the two pages shown below, the first in lower case: both cases must print.
  Start("type p\ntype P\n", lpt1);
  for (int i = 1; i <= 23; ++i) messageLines[i] = "line " + std::to_string(i);
  messageLines[2] = " ";
  // The mark is tried in two places: the leading one is printed as '*', the later one goes to the
  // port unchanged.
  messageLines[3] = "  \xF9 first \xF9 second";
  ShowPrintableMessage();
  EXPECT_NE(Row(3).find("line 1"), std::string::npos) << "23 lines start at row 3";
  EXPECT_NE(Row(28).find("Press \"P\" to print this message, any other key to continue"), std::string::npos);
  for (int i = 1; i <= 25; ++i) EXPECT_TRUE(messageLines[i].empty());

  // A blank line (a single space) prints as five spaces and that space.
  std::string expected = "     line 1\r\n      \r\n       * first \xF9 second\r\n";
  for (int i = 4; i <= 23; ++i) expected += "     line " + std::to_string(i) + "\r\n";
  expected += "\f";
  EXPECT_EQ(ReadFile(lpt1), expected);

  // A short page after the long one prints its own lines only.
  fs::remove(lpt1);
  // The port file was deleted first, so the bytes read afterwards belong to the second page alone.
  messageLines[1] = "short";
  messageLines[2] = "page";
  ShowPrintableMessage();
  EXPECT_NE(Row(4).find("short"), std::string::npos) << "a short page starts at row 4";
  EXPECT_EQ(ReadFile(lpt1), "     short\r\n     page\r\n\f");
}

TEST_F(TextPages, APageOf24LinesMovesThePromptDown) {
  Start("key Enter\n", lpt1);
  // One line more than the 23 of the test above pushes the prompt from row 28 to 29.
  for (int i = 1; i <= 24; ++i) messageLines[i] = "line " + std::to_string(i);
  ShowPrintableMessage();
  EXPECT_NE(Row(29).find("Press \"P\" to print"), std::string::npos);
  EXPECT_FALSE(testing_support::FileExists(lpt1)) << "not printed without P";
}

TEST_F(TextPages, NoPrinterMeansTenSecondsOfWaitingThenTheNotReadyPage) {
  Start("snapshot notready\nkey Enter\n", "");
  InitGraphicsScreen();
  // Filled directly, because PrintMessage is called here without ShowPrintableMessage and its
  // prompt.
  printableLines[1] = "a page";
  PrintMessage();
  EXPECT_NE(Row(8).find("Your printer is not ready!"), std::string::npos);
  EXPECT_FALSE(testing_support::FileExists(lpt1));
  // The counter had reached 9 before the page was drawn over it.
  Start("", "");
  // The wait is run by itself this time, so its last counter text is still on the screen to be
  // read.
  InitGraphicsScreen();
  EXPECT_FALSE(WaitForPrinter());
  // Index 13 is column 14. The text is 53 characters long and ends at column 66, which centres it
  // in the 80.
  EXPECT_EQ(Row(30).substr(13, 53), "looking for your printer ...  waiting 9 of 10 seconds");
}

// SCALEPAD G and "P" on its graphs, with the printer or the print program missing.
class HandOff : public ::testing::Test {
 protected:
  // Builds a small installation of its own for the test: a database of five days, 179 down to 175,
  // and a copy of the print program that a test may delete.
  void SetUp() override {
    install = root / "C/BRODMARK/SCALEPAD";
    fs::create_directories(install);
    fs::create_directories(snapshots);
    std::vector<std::pair<std::string, int>> days;
    for (int d = 1; d <= 5; ++d) days.push_back({"03-0" + std::to_string(d) + "-1996", 180 - d});
    testing_support::WriteFile(install + "/SCALEPAD.DTA", testing_support::DatabaseBytes(150, "Tester", days));
    fs::copy_file(testing_support::DistPath("CHARTOUT.EXE"), install + "/CHARTOUT.EXE");
  }
  // Runs the program once with the argument G from the installation folder. The date is fixed
  // after the last day recorded, and the port decides whether there is a printer.
  testing_support::RunResult Run(const std::string& script, const std::string& port) {
    testing_support::ProgramRun run;
    run.arguments = {"G"};
    run.workingDirectory = install;
    // With this mapping the installation is C:\BRODMARK\SCALEPAD to the program, the path that the
    // missing-driver page must show.
    run.drives = {{'C', root / "C"}};
    run.script = script;
    run.snapshots = snapshots;
    run.date = "03-20-1996";
    run.mouse = false;
    run.environment["SCALEPAD_LPT1"] = port;
    return testing_support::RunHeadless(run);
  }
  bool Shows(const std::string& name, const std::string& text) {
    return testing_support::SnapshotShows(snapshots, name, text);
  }
  TempDir root;
  // snapshots is initialised from root and so has to be declared after it; install gets its value
  // in SetUp.
  std::string install, snapshots = root / "snapshots";
};

TEST_F(HandOff, PrinterNotReadyLeadsToTheMenu) {
  auto r = Run("type P\nsnapshot notready\nkey Enter\nsnapshot menu\n", "");
  EXPECT_EQ(r.status, 3) << r.standardError;
  EXPECT_TRUE(Shows("notready", "Your printer is not ready!"));
  EXPECT_TRUE(Shows("notready", "Are the cable connections secure?"));
  EXPECT_TRUE(Shows("notready", "LPT1 is not connected: set SCALEPAD_LPT1 to a")) << "how to connect it";
  EXPECT_TRUE(Shows("menu", "press \"F1\" for instructions, \"Esc\" to quit"));
}

// A port that is connected but not ready (a file in a folder that is not
// there) gets the page as it stands, with no word of connecting it.
TEST_F(HandOff, AConnectedPortThatIsNotReadyGetsThePageAlone) {
  Run("type P\nsnapshot notready\nkey Enter\n", root / "missing/lpt1.out");
  EXPECT_TRUE(Shows("notready", "Your printer is not ready!"));
  EXPECT_FALSE(Shows("notready", "is not connected"));
}

TEST_F(HandOff, MissingPrintProgramShowsTheInstallationPage) {
  // The opposite case: the port below is a file that can be written, and the print program is
  // gone.
  fs::remove(install + "/CHARTOUT.EXE");
  std::string lpt1 = root / "lpt1.out";
  auto r = Run("type P\nsnapshot missing\nkey Enter\nsnapshot instructions\ntype P\nsnapshot menu\n", lpt1);
  EXPECT_EQ(r.status, 3) << r.standardError;
  EXPECT_TRUE(Shows("missing", "cannot find the printer driver!"));
  EXPECT_TRUE(Shows("missing", "        \"C:\\BRODMARK\\SCALEPAD\\\""));
  EXPECT_TRUE(Shows("missing", "press any key to see installation instructions"));
  EXPECT_TRUE(Shows("instructions", "Installation Instructions & Suggestions:"));
  EXPECT_TRUE(Shows("menu", "press \"F1\" for instructions, \"Esc\" to quit"));
  // "P" on the instructions printed them.
  std::string printed = ReadFile(lpt1);
  // rfind with position 0 can match at the start alone, so this is a prefix test. The five-space
  // margin is that of the text pages.
  EXPECT_EQ(printed.rfind("     Installation Instructions & Suggestions:\r\n", 0), 0u);
  EXPECT_EQ(printed.back(), '\f');
}

}  // namespace
