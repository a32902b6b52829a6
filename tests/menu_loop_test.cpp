// The menu of SCALEPAD.EXE end to end: the few-weights message, the menu
// screen, the database toggle with SAVEDIR.TMP, the exits, documentation mode.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/installed_user.h"
#include "tests/support/run_program.h"

namespace {

using namespace testing_support;

// Each test puts a user database on drive C:, plays a script of keys and clicks to the headless
// program, then checks the exit status and the texts in the snapshots the script took by name. Run
// covers the usual case, while the printing test fills in its own ProgramRun. Each script has to
// leave the program itself, by Esc, File's last item or the control menu, because the tests expect
// status 0.
const std::vector<std::pair<std::string, int>> kTwelveDays = {
    {"06-01-2024", 160}, {"06-02-2024", 160}, {"06-03-2024", 159}, {"06-04-2024", 159},
    {"06-05-2024", 158}, {"06-06-2024", 158}, {"06-07-2024", 158}, {"06-08-2024", 157},
    {"06-09-2024", 157}, {"06-10-2024", 156}, {"06-11-2024", 156}, {"06-12-2024", 155}};

// Drive C: with SCALEPAD installed; the user works in C:\USER.
class MenuLoop : public InstalledUserTest {
 protected:
  void SetUp() override {
    InstalledUserTest::SetUp();
    WriteFile(driveC / "BRODMARK/SCALEPAD/EXAMPLE.DTA", DatabaseBytes(150, "Example", kTwelveDays));
  }
  // Rewrites the user's database before starting the program, so a second call in the same test
  // does not depend on what the first one left in it.
  RunResult Run(const std::vector<std::pair<std::string, int>>& days, const std::string& script,
                const std::string& word = "m", bool mouse = true) {
    WriteFile(driveC / "USER/SCALEPAD.DTA", DatabaseBytes(140, "Ann", days));
    ProgramRun run = UserRun({word}, script);
    // A fixed day keeps the runs independent of the clock. It lies after every date in the test
    // data, so no database has a weight for today.
    run.date = "06-20-2024";
    run.mouse = mouse;
    return RunHeadless(run);
  }
};

TEST_F(MenuLoop, FewWeightsMessageOnceThenTheMenu) {
  struct Case {
    std::vector<std::pair<std::string, int>> days;
    std::string firstLine;
  };
  // The third case has one dated entry of weight 0 and still expects "0 weights": the message
  // counts real weights, not days. Only a count of 1 takes the singular.
  const Case cases[] = {
      {{{"06-18-2024", 150}, {"06-19-2024", 149}},
       "Because you have only 2 weights in your database, it is"},
      {{{"06-19-2024", 150}}, "Because you have only 1 weight in your database, it is"},
      {{{"06-19-2024", 0}}, "Because you have only 0 weights in your database, it is"},
  };
  for (const Case& c : cases) {
    // Message, menu, File 1 (a pass that returns to the menu), File 4.
    RunResult r = Run(c.days,
                      "snapshot few\nkey Enter\nsnapshot menu\ntype f\nkey Enter\n"
                      "snapshot again\ntype f\nkey Up\nkey Enter\n",
                      "m", false);
    EXPECT_EQ(r.status, 0) << r.standardError;
    EXPECT_TRUE(Shows("few", c.firstLine)) << c.firstLine;
    EXPECT_TRUE(Shows("few", "press any key to continue"));
    EXPECT_TRUE(Shows("menu", "Installation instructions/suggestions"));
    EXPECT_TRUE(Shows("menu", "Why SCALEPAD?"));
    EXPECT_TRUE(Shows("menu", "press \"F1\" for instructions, \"Esc\" to quit"));
    EXPECT_TRUE(Shows("again", "Why SCALEPAD?"));
    // The checks stay inside the loop because the next case uses the same snapshot names.
    EXPECT_FALSE(Shows("again", "Because you have only"));
  }
}

TEST_F(MenuLoop, DatabaseToggleKeepsTheUserDirectoryInSaveDir) {
  // The menu text names the database a choice would load, not the one in use, so each snapshot is
  // taken with File open, before Enter switches. Up from item 1 then wraps to the exit.
  RunResult r = Run(kTwelveDays,
                    "type f\nsnapshot own\nkey Enter\n"      // load the sample
                    "type f\nsnapshot sample\nkey Enter\n"   // load your database
                    "type f\nsnapshot back\nkey Up\nkey Enter\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("own", "Load the \"Example\" database"));
  EXPECT_TRUE(Shows("sample", "load your database"));
  EXPECT_TRUE(Shows("back", "load the \"Example\" database"));
  // DOS names are case-blind; the host name is as the program spelt it.
  std::string saved = "<no SAVEDIR.TMP>";
  for (const auto& entry : std::filesystem::directory_iterator(driveC / "BRODMARK/SCALEPAD")) {
    std::string name = entry.path().filename().string();
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (name == "SAVEDIR.TMP") saved = ReadFile(entry.path().string());
  }
  // The directory is still there after switching back, with no trailing backslash and a DOS line
  // end.
  EXPECT_EQ(saved, "C:\\USER\r\n");
}

TEST_F(MenuLoop, EscAndTheControlMenuEndTheProgram) {
  EXPECT_EQ(Run(kTwelveDays, "key Esc\n").status, 0);
  RunResult r = Run(kTwelveDays, "click 5 5\nsnapshot control\nclick 60 24\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("control", " Exit SCALEPAD"));
}

TEST_F(MenuLoop, DocumentationModeShowsNoMessageAndOffersHelp) {
  // One weight would bring up the message under "m", so its absence here is due to "?". The keys
  // t, w and Enter meet disabled choices and leave the menu up for File's exit.
  RunResult r = Run({{"06-19-2024", 150}}, "snapshot doc\ntype t\ntype w\nkey Enter\ntype f\nkey Up\nkey Enter\n",
                    "?");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("doc", "Why SCALEPAD?"));
  EXPECT_FALSE(Shows("doc", "Because you have only"));
}

TEST_F(MenuLoop, InstallationTopicShowsThreePagesAndPrintsOnlyTheOneAsked) {
  TempDir printer;
  ProgramRun run;
  WriteFile(driveC / "USER/SCALEPAD.DTA", DatabaseBytes(140, "Ann", kTwelveDays));
  run.arguments = {"?"};
  run.workingDirectory = driveC / "USER";
  run.drives = {{'C', driveC.path()}};
  // Down and Enter take Help's item 2. The x only turns the page, p prints page 3 and moves on to
  // page 4, and the click returns to the menu.
  run.script =
      "key Down\nkey Enter\n"
      "snapshot p2\ntype x\nsnapshot p3\ntype p\nsnapshot p4\nclick 10 10\n"
      "snapshot menu\nkey Esc\n";
  run.snapshots = snapshots.path();
  run.date = "06-20-2024";
  run.environment["SCALEPAD_LPT1"] = printer / "lpt1.txt";
  RunResult r = RunHeadless(run);
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("p2", "Installation Instructions & Suggestions:"));
  EXPECT_TRUE(Shows("p3", "Installation Instructions & Suggestions for multiple users:"));
  EXPECT_TRUE(Shows("p4", "To use Windows as a menu program for the batch files"));
  EXPECT_TRUE(Shows("menu", "Why SCALEPAD?"));
  const std::string printed = ReadFile(printer / "lpt1.txt");
  EXPECT_NE(printed.find("Installation Instructions & Suggestions for multiple users:"), std::string::npos);
  // The colon matters: page 3's heading continues with "for multiple users", so this shorter text
  // matches page 2 alone.
  EXPECT_EQ(printed.find("Installation Instructions & Suggestions:"), std::string::npos);
  EXPECT_EQ(printed.find("Program Item"), std::string::npos);  // page 4 only
}

}  // namespace
