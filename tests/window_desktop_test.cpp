// The window as a desktop program, on an X server of the test's own: no
// window for a run that shows nothing, a wait that sleeps, the same place
// on the desktop across the print cycle, the screen kept up while a slow
// printer port is written, and a close request that waits for a point
// where nothing is lost (after the print job, between two copied files,
// after the table editor's own question).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "install/install.h"
#include "tests/support/run_program.h"
#include "tests/support/window_test.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const std::string kInstall = "BRODMARK/SCALEPAD";

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Context switches of every thread of the process so far: how often it woke.
long WakeUps(pid_t pid) {
  long total = 0;
  std::error_code ignored;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line))
      if (line.find("ctxt_switches:") != std::string::npos) total += std::stol(line.substr(line.find(':') + 1));
  }
  return total;
}

class WindowDesktop : public WindowTest {};

TEST_F(WindowDesktop, TheDailyEntryOnADayAlreadyRecordedOpensNoWindow) {
  const std::string c = root_ / "C";
  auto days = TwelveDays();
  days.push_back({date_, 151});
  InstallForAnn(c, days);
  WindowCreations windows(Server().Display());
  ASSERT_TRUE(windows.Watching());
  StartScalepad(c, {"0"});
  EXPECT_EQ(WaitForEnd(20), 0) << ProgramLog();
  EXPECT_EQ(windows.Count(), 0) << "SCALEPAD 0 showed a window";
  // Without the 0 the same day shows its notice: in a window that the watch sees.
  StartScalepad(c, {});
  EXPECT_TRUE(FindWindow());
  EXPECT_GT(windows.Count(), 0);
}

TEST_F(WindowDesktop, WaitingAtTheMenuSleeps) {
  const std::string c = root_ / "C";
  InstallForAnn(c);
  StartScalepad(c, {"M"});
  ASSERT_TRUE(FindWindow());
  ScalepadWindow& window = Window();
  window.Settle();
  long before = WakeUps(program_);
  Pause(2000);
  long woke = WakeUps(program_) - before;
  // A poll that spins wakes hundreds of times a second; one that sleeps, a few times.
  EXPECT_LT(woke, 2 * 60) << "wake-ups in 2 s of waiting at the menu";
}

// Where the host pointer is, as xdotool reports it ("x:5 y:7 ...").
std::string PointerAt(const XServer& server) {
  std::string where = server.Tool({"xdotool", "getmouselocation"});
  return where.substr(0, where.find(" screen"));
}

TEST_F(WindowDesktop, TheMenuLeavesThePointerOutsideTheWindowWhereTheUserPutIt) {
  // Xvfb on its own does not move its pointer for xdotool; with a window manager it does.
  if (!Server().StartWindowManager()) GTEST_SKIP() << "openbox is not installed or did not start";
  const std::string c = root_ / "C";
  InstallForAnn(c);
  Server().Tool({"xdotool", "mousemove", "5", "7"});
  const std::string outside = PointerAt(Server());
  ASSERT_EQ(outside, "x:5 y:7");
  StartScalepad(c, {"M"}, {{"SCALEPAD_MOUSE", ""}});  // with the mouse driver
  ASSERT_TRUE(FindWindow());
  ScalepadWindow& window = Window();
  std::string shown = window.Settle();
  EXPECT_EQ(PointerAt(Server()), outside) << "the menu moved the pointer as it started";
  window.Key("Down");  // the menu moves its pointer to the next line
  window.SettleAfter(shown);
  EXPECT_EQ(PointerAt(Server()), outside) << "the Down key moved the pointer";
}

TEST_F(WindowDesktop, TheWindowKeepsItsPlaceAcrossThreePrintCycles) {
  if (!Server().StartWindowManager()) GTEST_SKIP() << "openbox is not installed or did not start";
  const std::string c = root_ / "C";
  InstallForAnn(c);
  StartScalepad(c, {"G"}, {{"SCALEPAD_LPT1", root_ / "lpt1.prn"}});
  ASSERT_TRUE(FindWindow());
  ScalepadWindow& window = Window();
  std::string shown = window.Settle();
  int x0 = 0, y0 = 0;
  ASSERT_TRUE(ScreenPosition(Server().Display(), window.Id(), x0, y0));
  WindowCreations windows(Server().Display());
  for (int cycle = 1; cycle <= 3; ++cycle) {
    SCOPED_TRACE("print cycle " + std::to_string(cycle));
    if (cycle > 1) {  // from the menu to the graphs of all data and the last ten weights
      window.Type("g");
      shown = window.SettleAfter(shown);
      window.Key("Return");
      shown = window.SettleAfter(shown);
    }
    // "P" loads the print program, Esc in its driver list loads SCALEPAD again.
    for (const char* key : {"p", "Escape"}) {
      if (std::string(key) == "p") window.Type(key);
      else window.Key(key);
      shown = window.SettleAfter(shown, 10);
      ASSERT_TRUE(window.Find()) << ProgramLog();
      int x = 0, y = 0;
      ASSERT_TRUE(ScreenPosition(Server().Display(), window.Id(), x, y));
      EXPECT_EQ(x, x0);
      EXPECT_EQ(y, y0);
    }
  }
  EXPECT_GE(windows.Count(), 6) << "the programs did not hand the display on six times";
}

TEST_F(WindowDesktop, ThePrintingPreviewShowsWhileASlowPortIsWritten) {
  const std::string c = root_ / "C", printed = root_ / "printed.pdf";
  InstallForAnn(c);
  StartScalepad(c, {"G"}, {{"SCALEPAD_LPT1", "|sh -c \"sleep 5; cat > '" + printed + "'\""}});
  ASSERT_TRUE(FindWindow());
  ScalepadWindow& window = Window();
  std::string shown = window.Settle();
  window.Type("p");
  shown = window.SettleAfter(shown, 10);
  window.Key("Down");  // PDF, Letter page: the second desktop choice
  shown = window.SettleAfter(shown);
  window.Key("Return");  // a choice for this computer: straight to the confirmation
  const std::string confirm = window.SettleAfter(shown);
  window.Type("Y");
  Pause(2000);
  // The job's program sleeps for 5 s: the print program is still writing.
  const std::string preview = window.Grab();
  EXPECT_FALSE(FileExists(printed)) << "the slow port was not slow";
  ASSERT_EQ(preview.size(), 640u * 480 * 3);
  EXPECT_NE(preview, confirm) << "the window still shows the confirmation";
  // The black-and-white preview: black, white and the message's own green only.
  std::size_t black = 0, white = 0, green = 0, other = 0;
  for (std::size_t i = 0; i < preview.size(); i += 3) {
    unsigned r = static_cast<unsigned char>(preview[i]), g = static_cast<unsigned char>(preview[i + 1]),
             b = static_cast<unsigned char>(preview[i + 2]);
    if (r == 0 && g == 0 && b == 0) ++black;
    else if (r == 255 && g == 255 && b == 255) ++white;
    else if (g == 255 && r < 128 && b < 128) ++green;
    else ++other;
  }
  EXPECT_EQ(other, 0u);
  EXPECT_GT(black, 1000u);
  EXPECT_GT(white, 1000u);
  EXPECT_GT(green, 100u) << "no \"PRINTING!!!\" message";
  // Closed while the job is written: the program ends once the port has taken it.
  ASSERT_TRUE(AskToClose(Server().Display(), window.Id()));
  EXPECT_EQ(WaitForEnd(20), 0) << ProgramLog();
  const std::string job = FileExists(printed) ? ReadFile(printed) : "";
  EXPECT_TRUE(job.starts_with("%PDF-") && job.ends_with("%%EOF\n"))  // the whole document
      << "the print job was not handed over whole\n" << ProgramLog();
  EXPECT_FALSE(window.Find(1)) << "a window came back after the close";
}

TEST_F(WindowDesktop, ClosingDuringTheInstallationCopyEndsBetweenTwoFiles) {
  const std::string a = root_ / "A", c = root_ / "C";
  MakeDirectories(a);
  MakeDirectories(c);
  for (const char* name : distributionList) fs::copy_file(DistPath(name), a + "/" + name);
  Start({a + "/SCALEPAD.EXE"}, {{'A', a}, {'C', c}}, a);
  ASSERT_TRUE(FindWindow());
  ScalepadWindow& window = Window();
  std::string shown = window.Settle();
  for (const char* key : {"Y", "Y", "A"}) {  // install, now, from drive A
    window.Type(key);
    shown = window.SettleAfter(shown);
  }
  Pause(2500);  // a second or more a file
  ASSERT_TRUE(AskToClose(Server().Display(), window.Id()));
  EXPECT_EQ(WaitForEnd(5), 0) << "the close was not taken between two files\n" << ProgramLog();
  int copied = 0;
  // The copy is marked as under way, for the next start to offer to finish it.
  EXPECT_TRUE(FileExists(c + "/" + kInstall + "/INSTALL.$$$"));
  for (const auto& entry : fs::directory_iterator(c + "/" + kInstall)) {
    std::string name = entry.path().filename().string();
    if (name == "INSTALL.$$$") continue;
    ++copied;
    EXPECT_TRUE(ReadFile(entry.path().string()) == ReadFile(a + "/" + name)) << name << " was left half copied";
  }
  EXPECT_GT(copied, 0);
  EXPECT_LT(copied, 28) << "the copy ran to its end";
}

TEST_F(WindowDesktop, ClosingTheTableEditorWithChangesAsksToKeepThem) {
  const std::string c = root_ / "C", headlessC = root_ / "headless/C";
  InstallForAnn(c);
  InstallForAnn(headlessC);
  std::vector<std::string> keys = {"w", "Down", "Down", "Down", "Return", "Down", "Down", "Down", "Down", "Down",
                                   "1", "6", "5"};  // a weight becomes 165
  // Headless, the same edit left with Esc and two answers "Y": the table the close must keep.
  ProgramRun run;
  run.arguments = {"M"};
  run.workingDirectory = headlessC + "/USER";
  run.drives = {{'C', headlessC}};
  run.date = date_;
  run.mouse = false;
  for (const std::string& key : keys)
    run.script += key.size() == 1 ? "type " + key + "\n" : "key " + (key == "Return" ? std::string("Enter") : key) + "\n";
  run.script += "key Esc\ntype Y\ntype Y\n";
  ASSERT_EQ(RunHeadless(run, 60).status, 3);
  const std::string kept = ReadFile(headlessC + "/USER/SCALEPAD.DTA");
  ASSERT_NE(kept, ReadFile(c + "/USER/SCALEPAD.DTA"));

  StartScalepad(c, {"M"});
  ASSERT_TRUE(FindWindow());
  ScalepadWindow& window = Window();
  std::string shown = window.Settle();
  for (const std::string& key : keys) {
    if (key.size() == 1) window.Type(key);
    else window.Key(key);
    shown = window.SettleAfter(shown);
  }
  ASSERT_TRUE(AskToClose(Server().Display(), window.Id()));
  shown = window.SettleAfter(shown);
  Pause(1000);
  EXPECT_EQ(waitpid(program_, nullptr, WNOHANG), 0) << "the program ended without asking";
  window.Type("Y");
  EXPECT_EQ(WaitForEnd(10), 0) << ProgramLog();
  EXPECT_TRUE(ReadFile(c + "/USER/SCALEPAD.DTA") == kept) << "the change was not kept";
}

}  // namespace
