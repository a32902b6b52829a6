// The table of weights editor run in-process on the headless backend: the
// grid it shows, the edits through the field, and the file it saves.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/error_handler.h"
#include "database/dates.h"
#include "editor/table_editor.h"
#include "platform/video/bios_text.h"
#include "platform/control.h"
#include "platform/dos/dos_files.h"
#include "screen/panels.h"
#include "tests/support/in_process.h"
#include "tests/support/run_program.h"
#include "tests/support/fault_switch.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DatabaseBytes;
using testing_support::ReadFile;
using testing_support::SnapshotShows;
using testing_support::TempDir;
using testing_support::WriteFile;

using Days = std::vector<std::pair<std::string, int>>;

// Drive C: of the whole test program; each test works in a folder of its own.
TempDir& DriveC() {
  static TempDir root;
  static bool mapped = setenv("SCALEPAD_DRIVE_C", root.path().c_str(), 1) == 0;
  EXPECT_TRUE(mapped);
  return root;
}

std::string Record(const std::string& text) {
  std::string r = text;
  r.resize(15, ' ');
  return r;
}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) c = std::isalnum((unsigned char)c) ? c : '_';
    name = name.substr(0, 40);
    folder_ = DriveC() / name;
    fs::remove_all(folder_);
    fs::create_directories(folder_ + "/snap");
    unsetenv("SCALEPAD_FAULT_AT");
    unsetenv("SCALEPAD_CRASH_AT");
  }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }

  // Runs the editor with the menu's colours on the script; returns the exit status.
  int Run(const std::string& script, const std::string& date = "06-21-1995") {
    std::ofstream(File("script.txt")) << script;
    testing_support::StartHeadless({File("script.txt"), File("snap"), date});
    std::string dosFolder = "C:\\" + fs::path(folder_).filename().string();
    return control::RunProgram([&] {
      InstallErrorHandler();
      dos::SetCurrentDrive(2);
      dos::ChangeDirectory(dosFolder);
      InitGraphicsScreen();
      SetPanelPalette();
      SetPanelColours();
      EditWeightTable(3, 2, 4, 1);
      shown_.clear();
      for (int row = 1; row <= 30; ++row) shown_.push_back(RowText(row));
    });
  }
  static std::string RowText(int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) {
      int c = bios::ReadCharacter(row, column);
      text += c < 0 ? '?' : char(c);
    }
    return text;
  }
  // The 13 characters cell i shows, from the screen after the editor returned.
  std::string Cell(int i) const {
    int k = (i - 1) / 27;
    return shown_.at(std::size_t(3 + (i - 1) - 27 * k - 1)).substr(std::size_t(2 + 16 * k), 13);
  }
  void Install(const std::string& bytes) { WriteFile(File("SCALEPAD.DTA"), bytes); }
  std::string Database() const { return ReadFile(File("SCALEPAD.DTA")); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_))
      if (e.is_regular_file() && e.path().filename() != "script.txt") names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string folder_;
  std::vector<std::string> shown_;
};

const std::string kTwoWeights = DatabaseBytes(150, "Ann", {{"06-15-1995", 150}, {"06-18-1995", 148}});

TEST_F(EditorTest, GridRunsBackDayByDayFromTheLastRecord) {
  Install(kTwoWeights);
  ASSERT_EQ(Run("key Esc\ntype Y\n"), 0);
  EXPECT_EQ(Cell(1), "06-18-95 148 ");
  EXPECT_EQ(Cell(2), "06-17-95 ___ ");
  EXPECT_EQ(Cell(3), "06-16-95 ___ ");
  EXPECT_EQ(Cell(4), "06-15-95 150 ");
  EXPECT_EQ(Cell(5), "06-14-95 ___ ");
  EXPECT_EQ(Cell(28), "05-22-95 ___ ");  // top of the second column
  EXPECT_EQ(Cell(135), "02-04-95 ___ ");  // 134 days before the last record
  for (const std::string& row : shown_) EXPECT_EQ(row.find("06-21-95"), std::string::npos) << row;
  EXPECT_NE(shown_[0].find(" Table of Weights for Ann "), std::string::npos) << shown_[0];
  // Leaving without changes writes nothing.
  EXPECT_EQ(Database(), kTwoWeights);
  EXPECT_EQ(Files(), std::vector<std::string>{"SCALEPAD.DTA"});
}

// Each case edits the two-weight database and saves; the new weight records.
struct EditCase {
  const char* what;
  const char* keys;
  std::vector<std::string> records;  // records 4.. of the saved file
};

TEST_F(EditorTest, EditsAreSavedWithTheOldFileAsBackup) {
  const EditCase cases[] = {
      {"insert a missing day", "key Down\ntype 160\n",
       {"06-15-1995 150 ", "06-17-1995 160 ", "06-18-1995 148 "}},
      {"0 clears", "type 0\nkey Enter\n", {"06-15-1995 150 "}},
      {"Space then Enter clears", "type \" \"\nkey Enter\n", {"06-15-1995 150 "}},
      {"9 5 Enter", "type 95\nkey Enter\n", {"06-15-1995 150 ", "06-18-1995  95 "}},
      {"an arrow confirms", "key Down\nkey Down\nkey Down\ntype 98\nkey Up\n", {"06-15-1995  98 ", "06-18-1995 148 "}},
      {"out of range asked again", "type 50\nkey Enter\ntype 501\ntype 149\n", {"06-15-1995 150 ", "06-18-1995 149 "}},
      {"no wrap at the edges", "key Up\nkey Left\ntype 151\n", {"06-15-1995 150 ", "06-18-1995 151 "}},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Install(kTwoWeights);
    // "150" and "160" finish the field by themselves: Esc reaches the grid.
    ASSERT_EQ(Run(std::string(c.keys) + "key Esc\ntype Y\ntype Y\n"), 0);
    std::string expected = Record(" " + std::to_string(3 + c.records.size())) + kTwoWeights.substr(15, 30);
    for (const std::string& r : c.records) expected += r;
    EXPECT_EQ(Database(), expected);
    EXPECT_EQ(ReadFile(File("SCALEPAD.BAK")), kTwoWeights);
    EXPECT_EQ(Files(), (std::vector<std::string>{"SCALEPAD.BAK", "SCALEPAD.DTA"}));
  }
}

// SCALEPAD.DTA beside scalepad.dta: the table shown, saved and backed up is
// the one in capitals; the other file keeps its bytes.
TEST_F(EditorTest, OfTwoSpellingsTheFileShownIsTheFileSaved) {
  Install(kTwoWeights);
  const std::string other = DatabaseBytes(140, "Bob", {{"01-01-1990", 100}});
  WriteFile(File("scalepad.dta"), other);
  ASSERT_EQ(Run("type 149\nkey Esc\ntype Y\ntype Y\n"), 0);
  EXPECT_EQ(Database(), Record(" 5") + kTwoWeights.substr(15, 30) + Record("06-15-1995 150") +
                            Record("06-18-1995 149"));
  EXPECT_EQ(ReadFile(File("SCALEPAD.BAK")), kTwoWeights);
  EXPECT_EQ(ReadFile(File("scalepad.dta")), other);
}

TEST_F(EditorTest, RangeMessageAndAnswersThatKeepTheFile) {
  Install(kTwoWeights);
  // "N" to "Are you sure" goes back to the grid; "N" to "permanent" writes nothing.
  ASSERT_EQ(Run("type 50\nkey Enter\nsnapshot range\ntype 149\nkey Esc\ntype N\ntype 150\n"
                "key Esc\ntype Y\nsnapshot permanent\ntype N\n"),
            0);
  EXPECT_TRUE(SnapshotShows(File("snap"), "range", "You must enter a number between \"90\" and \"500\"!"));
  EXPECT_TRUE(SnapshotShows(File("snap"), "permanent", "Do you want to make the changes permanent?  {Y/N}"));
  EXPECT_EQ(Cell(1), "06-18-95 150 ");
  EXPECT_EQ(Database(), kTwoWeights);
  EXPECT_EQ(Files(), std::vector<std::string>{"SCALEPAD.DTA"});
}

TEST_F(EditorTest, OlderRecordsStayByteForByteAndMarksInTheGridAreDropped) {
  // 200 days from 11-01-1999 on, every other day weighed, one old record with
  // an odd last byte, and a no-weight mark inside the grid.
  std::string bytes;
  std::vector<std::string> records;
  int day = 0;
  std::string date = "05-18-2000";  // walk back from here
  std::vector<std::string> dates;
  for (int i = 0; i < 200; ++i) {
    dates.insert(dates.begin(), date);
    date = nextdatedown(date);
  }
  for (const std::string& d : dates) {
    if (day++ % 2 == 0) records.push_back(d + " 160 ");
  }
  records[3][14] = 'X';          // older than the grid: copied as it stands
  records[80] = records[80].substr(0, 10) + " 0   ";  // a no-weight mark in the grid
  bytes = Record(" " + std::to_string(3 + records.size())) + Record(" 150") + Record("Ann");
  for (const std::string& r : records) bytes += r;
  Install(bytes);
  ASSERT_EQ(Run("type 161\nkey Esc\ntype Y\ntype Y\n", "05-20-2000"), 0);

  std::string saved = Database();
  ASSERT_EQ(saved.size() % 15, 0u);
  // Records before the grid's earliest day (cell 135) are the old bytes.
  float oldest = date2number("05-18-2000") - 134;
  int older = 0;
  while (date2number(records[std::size_t(older)].substr(0, 10)) < oldest) ++older;
  ASSERT_GT(older, 10);
  EXPECT_EQ(saved.substr(45, 15 * std::size_t(older)), bytes.substr(45, 15 * std::size_t(older)));
  EXPECT_EQ(saved.substr(45 + 15 * 3, 15), records[3]);
  EXPECT_EQ(saved.find(records[80]), std::string::npos);  // the mark is gone
  EXPECT_EQ(saved.substr(saved.size() - 15), records.back().substr(0, 10) + " 161 ");  // four-digit year kept
  EXPECT_EQ(saved.substr(0, 15), Record(" " + std::to_string(saved.size() / 15)));
  EXPECT_EQ(saved.size(), bytes.size() - 15);  // one record fewer: the mark
  EXPECT_EQ(ReadFile(File("SCALEPAD.BAK")), bytes);
}

TEST_F(EditorTest, EmptyDatabaseGetsTodaysMarkEvenWithoutSaving) {
  std::string empty = Record("3") + Record(" 150") + Record("Ann");
  Install(empty);
  ASSERT_EQ(Run("key Esc\ntype Y\n"), 0);
  EXPECT_EQ(Cell(1), "06-21-95 ___ ");
  EXPECT_EQ(Database(), Record(" 4") + empty.substr(15) + Record("06-21-1995 0"));
}

// Every disk-changing operation of a save, failing in turn (disk full) or
// the process stopping just before it: SCALEPAD.DTA is always the whole old
// file or the whole new one, and a reported failure leaves the old one.
TEST_F(EditorTest, FailingOrInterruptedSaveNeverDamagesTheDatabase) {
  SKIP_WITHOUT_FAULT_INJECTION();
  const std::string script = "key Down\ntype 160\nkey Esc\ntype Y\ntype Y\nsnapshot error\nkey Enter\n";
  // The operations of a run that succeeds, from the fault log.
  std::string newFile;
  std::vector<std::string> operations;
  {
    Install(kTwoWeights);
    setenv("SCALEPAD_FAULT_LOG", File("log").c_str(), 1);
    ASSERT_EQ(Run(script), 0);
    unsetenv("SCALEPAD_FAULT_LOG");
    newFile = Database();
    ASSERT_NE(newFile, kTwoWeights);
    std::ifstream log(File("log"));
    for (std::string line; std::getline(log, line);) operations.push_back(line);
  }
  std::size_t firstSaveStep = 0;
  while (firstSaveStep < operations.size() && operations[firstSaveStep].find(".$ED") == std::string::npos)
    ++firstSaveStep;
  ASSERT_LT(firstSaveStep, operations.size());
  ASSERT_NE(operations.back().find("replace"), std::string::npos) << operations.back();

  for (std::size_t n = 1; n <= operations.size(); ++n) {
    SCOPED_TRACE(operations[n - 1]);
    SetUp();
    Install(kTwoWeights);
    setenv("SCALEPAD_FAULT_AT", std::to_string(n).c_str(), 1);
    setenv("SCALEPAD_FAULT_CODE", "61", 1);
    Run(script);
    EXPECT_EQ(Database(), kTwoWeights);
    // Failures of the save itself are reported with the save's last key; no temporary stays.
    if (n > firstSaveStep) {
      EXPECT_TRUE(SnapshotShows(File("snap"), "error", "disk full"));
    }
    for (const std::string& f : Files()) EXPECT_TRUE(f == "SCALEPAD.DTA" || f == "SCALEPAD.BAK") << f;
  }
  unsetenv("SCALEPAD_FAULT_AT");

  for (std::size_t n = 1; n <= operations.size(); ++n) {
    SCOPED_TRACE("stop before operation " + std::to_string(n));
    SetUp();
    Install(kTwoWeights);
    setenv("SCALEPAD_CRASH_AT", std::to_string(n).c_str(), 1);
    pid_t child = fork();
    if (child == 0) {
      Run(script);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::string now = Database();
    EXPECT_TRUE(now == kTwoWeights || now == newFile) << now;
    EXPECT_EQ(WEXITSTATUS(status), 99);
  }
}

}  // namespace
