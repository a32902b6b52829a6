// The start-up of SCALEPAD.EXE end to end: the command words and their
// order, the graph mode with too few records, the profile mode, the
// install offer and the sample database's saved directory.
#include <gtest/gtest.h>

#include "tests/support/installed_user.h"
#include "tests/support/menu_script.h"
#include "tests/support/run_program.h"

namespace {

using namespace testing_support;

// Enough weights that the menu opens without its few-weights notice.
const std::vector<std::pair<std::string, int>> kFiveDays = {
    {"06-10-1995", 153}, {"06-11-1995", 152}, {"06-12-1995", 152}, {"06-13-1995", 151},
    {"06-14-1995", 151}};

// Each test sets up C:\USER/SCALEPAD.DTA, or leaves it out, starts the program with a command tail
// and a key script, then compares the pictures and the file's bytes. Exit status 3 goes with
// scripts that stop while the program still waits for a key. A script that carries it through to
// its end gives 0.
class Startup : public InstalledUserTest {
 protected:
  void SetDta(const std::string& bytes) { WriteFile(Dta(), bytes); }
  std::string Dta() const { return driveC / "USER/SCALEPAD.DTA"; }
};

TEST_F(Startup, CommandTailsChooseTheModeInTheirOrder) {
  const std::string bytes = DatabaseBytes(150, "Ann", kFiveDays);
  struct Case {
    std::vector<std::string> tail;
    std::string script;
    int status;
    std::string shown;
  };
  // Esc leaves the menu, so every row with this script expects status 0.
  const std::string menu = "snapshot s\nkey Esc\n";
  // The rows pin three rules: case does not matter ("WIN", "Profile"), a menu word wins even when
  // it stands second, and an unknown word such as "x" asks the daily question just as an empty
  // tail does.
  const Case cases[] = {
      {{"m"}, menu, 0, kMenuFooter},
      {{"menu"}, menu, 0, kMenuFooter},
      {{"WIN"}, menu, 0, kMenuFooter},
      {{"?"}, menu, 0, kMenuFooter},
      {{"graph", "m"}, menu, 0, kMenuFooter},  // "M" comes before "G"
      {{"Profile", "m"}, menu, 0, kMenuFooter},
      {{"graph"}, "snapshot s\nkey Enter\n", 0, "All Scalepads"},
      {{"p"}, "snapshot s\n", 3, "Please enter your name.  "},
      {{"0"}, "snapshot s\n", 3, "Did you weigh yourself today Ann?"},
      {{}, "snapshot s\n", 3, "Did you weigh yourself today Ann?"},
      {{"x"}, "snapshot s\n", 3, "Did you weigh yourself today Ann?"},
  };
  for (const Case& c : cases) {
    std::string tail;
    for (const auto& word : c.tail) tail += word + " ";
    // The file is written afresh for each row, so no row depends on what the one before it did.
    SetDta(bytes);
    RunResult r = Run(c.tail, c.script);
    EXPECT_EQ(r.status, c.status) << tail << r.standardError;
    EXPECT_TRUE(Shows("s", c.shown)) << tail << "\n" << Screen("s");
    EXPECT_EQ(ReadFile(Dta()), bytes) << tail;
  }
}

TEST_F(Startup, GraphModeNeedsTwoRecords) {
  struct Case {
    std::vector<std::pair<std::string, int>> days;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{},
       {"There are no records in the SCALEPAD database!!!",
        "You need at least 2 records to make a graph.", "press any key to exit"}},
      {{{"06-14-1995", 151}},
       {"There is only one record in the SCALEPAD database!!!",
        "You need at least 2 records to make a graph.",
        "You can make a graph after you enter your next weight.", "press any key to exit"}},
  };
  // With no weights, and then with one, the message must replace the graphs, and one Enter ends
  // the program. The counts are of weights only: the records ahead of them in the file do not help
  // to reach two.
  for (const Case& c : cases) {
    const std::string bytes = DatabaseBytes(150, "Ann", c.days);
    SetDta(bytes);
    RunResult r = Run({"G"}, "snapshot g\nkey Enter\n");
    EXPECT_EQ(r.status, 0) << r.standardError;
    for (const auto& line : c.lines) EXPECT_TRUE(Shows("g", line)) << line;
    EXPECT_FALSE(Shows("g", "All Scalepads"));
    EXPECT_EQ(ReadFile(Dta()), bytes);
  }
  // Two records: the graphs, then the note that more data gives more detail.
  const std::string two = DatabaseBytes(150, "Ann", {{"06-13-1995", 152}, {"06-14-1995", 151}});
  SetDta(two);
  // The first Enter leaves the graphs and the second leaves the note, so each screen needs its own
  // snapshot before its key.
  RunResult r = Run({"G"}, "snapshot g\nkey Enter\nsnapshot note\nkey Enter\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("g", "All Scalepads"));
  EXPECT_TRUE(Shows("note", "You will get a much more detailed graph when you enter more data!"));
  EXPECT_EQ(ReadFile(Dta()), two);
}

TEST_F(Startup, ProfileModeAsksBothValuesAndKeepsThePrinterSettings) {
  // The eleven bytes of printer settings share record 2 with the weight goal. Changing the goal
  // from 140 to 160 rewrites that record, so they would be lost if the program did not carry them
  // over.
  SetDta(DatabaseBytes(140, "Ann", kFiveDays, "EPSON    3\x02"));
  RunResult r = Run({"P"},
                    "type Bob Jones\nkey Enter\ntype 160\nkey Enter\nsnapshot confirm\ntype y\n"
                    "key Enter\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("confirm", "Your name is Bob Jones."));
  EXPECT_TRUE(Shows("confirm", "Your weight goal is 160 lbs."));
  EXPECT_EQ(ReadFile(Dta()), DatabaseBytes(160, "Bob Jones", kFiveDays, "EPSON    3\x02"));
}

TEST_F(Startup, WithoutAnInstallationTheProgramOffersToInstallAndWritesNothing) {
  TempDir bare;
  ProgramRun run;
  // Drive C is the bare folder here and not the fixture's installed one. The snapshots still go to
  // the fixture's folder, because Shows looks for them there.
  run.drives = {{'C', bare.path()}};
  run.script = "snapshot offer\ntype n\n";
  run.snapshots = snapshots.path();
  RunResult r = RunHeadless(run);
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("offer", "The SCALEPAD program has not been installed yet"));
  EXPECT_TRUE(Shows("offer", "press \"Y\" if you want SCALEPAD to self install"));
  EXPECT_FALSE(FileExists(bare / "SCALEPAD.DTA"));
  EXPECT_FALSE(FileExists(bare / "scalepad.dta"));
}

TEST_F(Startup, AnyModeWithoutADatabaseStartsTheFirstRun) {
  // The second word runs on what the first left behind, so the test also needs a run stopped at
  // the intro to leave no database.
  for (const char* word : {"G", "P"}) {
    RunResult r = Run({word}, "snapshot intro\n");
    EXPECT_EQ(r.status, 3) << word << r.standardError;
    EXPECT_TRUE(Shows("intro", "I did not find your SCALEPAD database file and assume that"))
        << word;
  }
}

TEST_F(Startup, TheSampleDatabaseWordReadsTheSavedDirectoryAndUsesTheSample) {
  // Ann's five weights would open the menu without a notice, so the notice about two weights
  // proves that the sample was read instead.
  SetDta(DatabaseBytes(150, "Ann", kFiveDays));
  // The sample holds two weights, so the menu's notice names its count.
  const std::string sample =
      DatabaseBytes(190, "Example", {{"12-12-1994", 200}, {"12-13-1994", 199}});
  WriteFile(driveC / "BRODMARK/SCALEPAD/EXAMPLE.DTA", sample);
  // The file holds the directory in double quotes, "\USER", and ends the line with CR LF.
  WriteFile(driveC / "BRODMARK/SCALEPAD/SAVEDIR.TMP", "\"\\USER\"\r\n");
  RunResult r = Run({"win", "ExampleDatabaseLoaded"}, "snapshot few\nkey Enter\nsnapshot s\nkey Esc\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("few", "Because you have only 2 weights in your database, it is")) << Screen("few");
  EXPECT_TRUE(Shows("s", kMenuFooter)) << Screen("s");
  // Neither the user's database nor the sample may change, although the run passed through both
  // the notice and the menu.
  EXPECT_EQ(ReadFile(Dta()), DatabaseBytes(150, "Ann", kFiveDays));
  EXPECT_EQ(ReadFile(driveC / "BRODMARK/SCALEPAD/EXAMPLE.DTA"), sample);
  // Without the file the read that follows the failed open is reported.
  std::remove((driveC / "BRODMARK/SCALEPAD/SAVEDIR.TMP").c_str());
  // The snapshot name "s" is used again, so the checks below count on the new picture taking the
  // place of the menu's.
  r = Run({"win", "ExampleDatabaseLoaded"}, "snapshot s\nkey Enter\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("s", "err = 52 please report to Brodmark Software Systems")) << Screen("s");
  EXPECT_TRUE(Shows("s", "press any key to continue"));
  EXPECT_FALSE(Shows("s", kMenuFooter));
}

}  // namespace
