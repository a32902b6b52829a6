// The daily run of SCALEPAD.EXE end to end: the first run, the once-a-day
// rule, the answers Yes, No and Later, the weight limits and the calendar
// check, each checked in SCALEPAD.DTA byte for byte and on the screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/installed_user.h"
#include "tests/support/run_program.h"

namespace {

using namespace testing_support;

std::string Record(const std::string& text) {
  std::string r = text;
  r.resize(15, ' ');
  return r;
}

// Three weights before the test day, 06-16-1995.
const std::vector<std::pair<std::string, int>> kThreeDays = {
    {"06-12-1995", 152}, {"06-13-1995", 151}, {"06-14-1995", 151}};

// Drive C: with SCALEPAD installed; the user works in C:\USER.
class DailyRun : public InstalledUserTest {
 protected:
  // SCALEPAD.DTA in C:\USER, whatever the case of its host name.
  std::string DtaPath() const {
    for (const auto& entry : std::filesystem::directory_iterator(driveC / "USER")) {
      std::string name = entry.path().filename().string();
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (name == "SCALEPAD.DTA") return entry.path().string();
    }
    return "";
  }
  std::string Dta() const {
    std::string path = DtaPath();
    return path.empty() ? "<no SCALEPAD.DTA>" : ReadFile(path);
  }
  void SetDta(const std::string& bytes) { WriteFile(driveC / "USER/SCALEPAD.DTA", bytes); }
  RunResult Run(const std::string& date, const std::string& script,
                std::vector<std::string> arguments = {}) {
    ProgramRun run = UserRun(std::move(arguments), script);
    run.date = date;
    return RunHeadless(run);
  }
};

TEST_F(DailyRun, ADatabaseShorterThanItsHeaderHasNoProfileAndStartsTheFirstRunAgain) {
  const std::string printer = std::string("EPSON9    ") + '\x02';
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> tail;
    std::string settings;  // record 2 bytes 4-14 afterwards
  } cases[] = {
      {"empty", "", {}, std::string(11, ' ')},
      {"empty, graph mode", "", {"G"}, std::string(11, ' ')},
      {"records 1 and 2 only", Record(" 3") + " 160" + printer, {}, printer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetDta(c.bytes);
    RunResult r = Run("06-16-1995",
                      "snapshot intro\nkey Enter\n"
                      "type Ann\nkey Enter\n"
                      "type 150\nkey Enter\n"
                      "type y\n"
                      "type y\n"
                      "type 152\nkey Enter\n"
                      "snapshot done\n",
                      c.tail);
    EXPECT_EQ(r.status, 3) << r.standardError;
    EXPECT_TRUE(Shows("intro", "I did not find your SCALEPAD database file and assume that"));
    EXPECT_TRUE(Shows("done", "The SCALEPAD database has been initialized, Ann."));
    EXPECT_EQ(Dta(), DatabaseBytes(150, "Ann", {{"06-16-1995", 152}}, c.settings));
  }
}

TEST_F(DailyRun, ASecondStartTheSameDayEndsSilentlyWithZeroAndWithANoticeWithout) {
  for (int weight : {150, 0}) {  // a weight today, or today's no-weight mark
    auto days = kThreeDays;
    days.push_back({"06-16-1995", weight});
    const std::string bytes = DatabaseBytes(150, "Ann", days);
    SetDta(bytes);
    RunResult quiet = Run("06-16-1995", "", {"0"});
    EXPECT_EQ(quiet.status, 0) << quiet.standardError;  // no wait for a key
    RunResult notice = Run("06-16-1995", "snapshot notice\nkey Enter\n");
    EXPECT_EQ(notice.status, 0) << notice.standardError;
    EXPECT_TRUE(Shows("notice", "You have already entered your weight today Ann!!!"));
    EXPECT_TRUE(Shows("notice", "\"SCALEPAD M\" - to run SCALEPAD from a menu"));
    EXPECT_TRUE(Shows("notice", "\"AUTOEXEC.BAT\" file that reads \"SCALEPAD\" to \"SCALEPAD 0\""));
    EXPECT_TRUE(Shows("notice", "press any key to leave SCALEPAD"));
    EXPECT_EQ(Dta(), bytes) << weight;
  }
}

TEST_F(DailyRun, NoMarksTheDayAndTheNextDayDropsTheMarkBeforeAsking) {
  SetDta(DatabaseBytes(150, "Ann", kThreeDays));
  RunResult no = Run("06-16-1995", "type n\nsnapshot marked\nkey Enter\n");
  EXPECT_EQ(no.status, 0) << no.standardError;
  EXPECT_TRUE(Shows("marked", "SCALEPAD recorded that you did not weigh yourself today."));
  EXPECT_TRUE(Shows("marked", "please press any key to continue Ann"));
  auto marked = kThreeDays;
  marked.push_back({"06-16-1995", 0});
  EXPECT_EQ(Dta(), DatabaseBytes(150, "Ann", marked));
  EXPECT_EQ(Dta().substr(90, 15), "06-16-1995 0   ");

  // The next day the mark goes before the question; Later keeps it so.
  RunResult later = Run("06-17-1995", "snapshot asked\ntype l\nkey Enter\n");
  EXPECT_EQ(later.status, 0) << later.standardError;
  EXPECT_TRUE(Shows("asked", "Did you weigh yourself today Ann?"));
  EXPECT_EQ(Dta(), Record(" 6") + DatabaseBytes(150, "Ann", marked).substr(15));

  // The weight of that day goes over the old mark's record.
  RunResult yes = Run("06-17-1995", "type y\ntype 149\nkey Enter\nkey Enter\ntype x\n");
  EXPECT_EQ(yes.status, 0) << yes.standardError;
  auto weighed = kThreeDays;
  weighed.push_back({"06-17-1995", 149});
  EXPECT_EQ(Dta(), DatabaseBytes(150, "Ann", weighed));
}

TEST_F(DailyRun, LaterWritesNothingAndTheNextStartAsksAgain) {
  const std::string bytes = DatabaseBytes(150, "Ann", kThreeDays, "EPSON    3\x01");
  SetDta(bytes);
  RunResult later = Run("06-16-1995", "type L\nsnapshot later\nkey Enter\n");
  EXPECT_EQ(later.status, 0) << later.standardError;
  EXPECT_TRUE(Shows("later", "The SCALEPAD program will ask for your weight if run again today."));
  EXPECT_TRUE(Shows("later", "press any key to leave the SCALEPAD program"));
  EXPECT_EQ(Dta(), bytes);
  RunResult again = Run("06-16-1995", "snapshot again\n");
  EXPECT_EQ(again.status, 3);
  EXPECT_TRUE(Shows("again", "Did you weigh yourself today Ann?"));
  EXPECT_EQ(Dta(), bytes);
}

TEST_F(DailyRun, OnlyWeightsFrom90To500AreTaken) {
  struct Case {
    std::vector<std::string> entries;  // refused ones first, the accepted one last
    std::string stored;
  };
  const Case cases[] = {{{"89", "90"}, "  90"},
                        {{"501", "500"}, " 500"},
                        {{"", "0", "095"}, "  95"},
                        {{"150"}, " 150"}};
  for (const Case& c : cases) {
    SetDta(DatabaseBytes(150, "Ann", kThreeDays));
    std::string script = "type y\n";
    for (size_t i = 0; i < c.entries.size(); ++i) {
      if (!c.entries[i].empty()) script += "type " + c.entries[i] + "\n";
      script += "key Enter\n";
      if (i + 1 < c.entries.size()) script += "snapshot refused" + std::to_string(i) + "\n";
    }
    script += "snapshot graphs\nkey Enter\nsnapshot closing\ntype x\n";
    RunResult r = Run("06-16-1995", script);
    EXPECT_EQ(r.status, 0) << c.stored << r.standardError;
    for (size_t i = 0; i + 1 < c.entries.size(); ++i) {
      std::string name = "refused" + std::to_string(i);
      EXPECT_TRUE(Shows(name, "You must enter your real weight!!!")) << c.entries[i];
      EXPECT_TRUE(Shows(name, "I assume you weigh between 90 and 500 lbs.")) << c.entries[i];
    }
    std::string bytes = Dta();
    EXPECT_EQ(bytes.substr(0, 15), Record(" 7")) << c.stored;
    EXPECT_EQ(bytes.substr(90), "06-16-1995" + c.stored + " ") << c.stored;
    EXPECT_TRUE(Shows("graphs", "All Scalepads")) << c.stored;
    EXPECT_TRUE(Shows("closing", "Press \"Y\" if you want to run SCALEPAD right now from its menu"));
  }
}

TEST_F(DailyRun, ACalendarBehindTheLastEntryStopsTheProgramAndWritesNothing) {
  auto days = kThreeDays;
  days.push_back({"06-20-1995", 150});
  const std::string bytes = DatabaseBytes(150, "Ann", days);
  SetDta(bytes);
  RunResult r = Run("06-16-1995", "snapshot behind\nkey Enter\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("behind", "Your computer calendar has been set to a date earlier than the"));
  EXPECT_TRUE(Shows("behind",
                    "SCALEPAD last run 06-20-1995.  Computer calendar set to 06-16-1995."));
  EXPECT_EQ(Dta(), bytes);
  // With the calendar on the last entry's date the run goes on: that day
  // counts as recorded.
  RunResult next = Run("06-20-1995", "snapshot same\n");
  EXPECT_EQ(next.status, 3);
  EXPECT_TRUE(Shows("same", "You have already entered your weight today Ann!!!"));
}

}  // namespace

namespace {

// Damaged files: the graphs and the daily entry run on what the file holds,
// and the file is only written by the user's own entry.
TEST_F(DailyRun, DamagedDatabasesNeverCrashAndAreNotWrittenWorse) {
  const std::string header = Record(" 150") + Record("Ann");
  const std::string days = Record("06-12-1995 152 ") + Record("06-13-1995 151 ") +
                           Record("06-14-1995 150 ");
  struct Case {
    const char* what;
    std::string bytes;
    std::string afterEntry;  // the file after a weight of 149 on 06-16-1995
  };
  const Case cases[] = {
      {"record 1 not a number", Record("abc") + header + days,
       Record(" 7") + header + days + Record("06-16-1995 149 ")},
      {"record 1 beyond the file", Record(" 4000") + header + days,
       Record(" 7") + header + days + Record("06-16-1995 149 ")},
      {"record 1 below 3", Record(" 2") + header + days,
       Record(" 7") + header + days + Record("06-16-1995 149 ")},
      {"odd length", Record(" 6") + header + days + "06-15-19",
       Record(" 7") + header + days + Record("06-16-1995 149 ")},
      {"garbage dates and weights", Record(" 6") + header + Record("xx-yy-zzzz abc ") +
           Record(std::string(15, '\x01')) + Record("06-14-1995 150 "),
       Record(" 7") + header + Record("xx-yy-zzzz abc ") + Record(std::string(15, '\x01')) +
           Record("06-14-1995 150 ") + Record("06-16-1995 149 ")},
  };
  for (const Case& c : cases) {
    SetDta(c.bytes);
    RunResult graph = Run("06-16-1995", "key Enter\nkey Enter\nkey Enter\n", {"G"});
    EXPECT_TRUE(graph.status == 0 || graph.status == 3) << c.what << graph.standardError;
    EXPECT_EQ(Dta(), c.bytes) << c.what;
    RunResult entry =
        Run("06-16-1995", "type y\ntype 149\nkey Enter\nkey Enter\nkey Enter\ntype x\n");
    EXPECT_TRUE(entry.status == 0 || entry.status == 3) << c.what << entry.standardError;
    EXPECT_EQ(Dta(), c.afterEntry) << c.what;
  }
}

// SCALEPAD.DTA and scalepad.dta side by side: the daily entry reads and
// writes the one in capitals, and the other keeps its bytes.
TEST_F(DailyRun, OfTwoSpellingsTheDatabaseInCapitalsIsTheOneUsed) {
  SetDta(DatabaseBytes(150, "Ann", kThreeDays));
  const std::string other = DatabaseBytes(140, "Bob", {{"06-15-1995", 180}});
  WriteFile(driveC / "USER/scalepad.dta", other);
  RunResult r = Run("06-16-1995", "type n\nsnapshot marked\nkey Enter\n");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_TRUE(Shows("marked", "please press any key to continue Ann"));
  auto marked = kThreeDays;
  marked.push_back({"06-16-1995", 0});
  EXPECT_EQ(ReadFile(driveC / "USER/SCALEPAD.DTA"), DatabaseBytes(150, "Ann", marked));
  EXPECT_EQ(ReadFile(driveC / "USER/scalepad.dta"), other);
}

// A FIFO named SCALEPAD.DTA is no database: the start names it at once
// instead of waiting for a writer, asks no profile, and leaves it as it is.
TEST_F(DailyRun, AFifoForTheDatabaseGivesAMessageAndNoHang) {
  ASSERT_EQ(mkfifo((driveC / "USER/SCALEPAD.DTA").c_str(), 0644), 0);
  ProgramRun run;
  run.workingDirectory = driveC / "USER";
  run.drives = {{'C', driveC.path()}};
  run.script = "snapshot error\nkey Enter\n";
  run.snapshots = snapshots.path();
  run.date = "06-16-1995";
  RunResult r = RunHeadless(run, 20);
  EXPECT_NE(r.status, 137) << "killed after waiting";
  EXPECT_TRUE(Shows("error", "SCALEPAD.DTA is a pipe (FIFO); SCALEPAD reads only a real file:"));
  EXPECT_FALSE(Shows("error", "please report"));
  struct stat st;
  ASSERT_EQ(lstat((driveC / "USER/SCALEPAD.DTA").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
