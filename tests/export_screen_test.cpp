// The export command in-process on the headless backend: the choice screen,
// its keys and clicks, the files it writes and the confirmation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/error_handler.h"
#include "export/export.h"
#include "platform/control.h"
#include "platform/dos/dos_files.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"
#include "tests/support/in_process.h"
#include "tests/support/run_program.h"
#include "tests/support/fault_switch.h"
#include "tests/support/link_swapper.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DatabaseBytes;
using testing_support::ReadFile;
using testing_support::SnapshotShows;
using testing_support::TempDir;
using testing_support::WriteFile;

// One temporary drive C serves the whole process: both statics are initialised on the first call
// only, so the variable is set once and the folder outlives the individual tests.
TempDir& DriveC() {
  static TempDir root;
  static bool mapped = setenv("SCALEPAD_DRIVE_C", root.path().c_str(), 1) == 0;
  EXPECT_TRUE(mapped);
  return root;
}

// Each test works in its own folder on the shared drive, named after the test, so files left by
// one test are not seen by another. Run() may be called repeatedly in a test, and its files then
// accumulate in that folder.
class ExportScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = DriveC() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(folder_ + "/snap");
    WriteFile(File("SCALEPAD.DTA"),
              DatabaseBytes(150, "Ann", {{"06-15-1995", 200}, {"06-16-1995", 199}, {"06-17-1995", 197}}));
    // The environment belongs to the process, so a fault step set by an earlier test would still
    // apply here.
    unsetenv("SCALEPAD_FAULT_AT");
  }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }
  int Run(const std::string& script, bool mouse = false) {
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before its path is handed over.
    std::ofstream(File("script.txt")) << script;
    testing_support::StartHeadless({File("script.txt"), File("snap"), "01-03-2005", mouse});
    // The test folder lies directly under the drive's root, so its last path component is the
    // whole DOS path.
    std::string dosFolder = "C:\\" + fs::path(folder_).filename().string();
    return control::RunProgram([&] {
      InstallErrorHandler();
      DetectMouse();
      // Drives count from 0 for A, so 2 is C. Drive and directory are both set because the export
      // names its file without a folder, as in "C:SCALEPAD.CSV".
      dos::SetCurrentDrive(2);
      dos::ChangeDirectory(dosFolder);
      NewPanelScreen();
      DisplayOn();
      ExportWeights();
    });
  }
  // Lists regular files only, which leaves out the snap folder. Sorting is needed because
  // directory iteration has no defined order.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_))
      if (e.is_regular_file() && e.path().filename() != "script.txt") names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  bool Shows(const std::string& snapshot, const std::string& text) const {
    return SnapshotShows(File("snap"), snapshot, text);
  }
  std::string folder_;
};

// Snapshot rows lose their trailing blanks.
const char* const kHint = " please click on a button or press \"I\", \"D\", \"C\", or \"Esc\"";

TEST_F(ExportScreenTest, OtherKeysShowTheHintAndEReturnsWithoutWriting) {
  ASSERT_EQ(Run("snapshot choice\ntype x\nsnapshot hint\ntype e\n"), 0);
  EXPECT_TRUE(Shows("choice", "to export in dBASE II (*.DBF) format"));
  EXPECT_FALSE(Shows("choice", "please click on a button"));
  EXPECT_TRUE(Shows("hint", kHint));
  EXPECT_EQ(Files(), std::vector<std::string>{"SCALEPAD.DTA"});
}

TEST_F(ExportScreenTest, AClickBetweenButtonsShowsTheHintAndAClickOnCsvWrites) {
  // Between dIf (y 259..301) and Dbf (306..349), then on Csv.
  ASSERT_EQ(Run("click 100 303\nsnapshot hint\nclick 100 370\nsnapshot saved\nkey Enter\n", true), 0);
  EXPECT_TRUE(Shows("hint", kHint));
  EXPECT_TRUE(Shows("saved", "data has been saved to \"C:SCALEPAD.CSV\""));
  // The first column counts days from the first weight: 06-15 gives 0 and 06-17 gives 2.
  EXPECT_EQ(ReadFile(File("SCALEPAD.CSV")), "0,200\r\n1,199\r\n2,197\r\n");
}

TEST_F(ExportScreenTest, EachFormatByItsKey) {
  struct Case {
    const char* key;
    const char* file;
  } cases[] = {{"i", "SCALEPAD.DIF"}, {"D", "SCALEPAD.DBF"}, {"c", "SCALEPAD.CSV"}};
  // The keys mix lower and upper case, so both are exercised.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(Run(std::string("type ") + c.key + "\nsnapshot saved\nkey Enter\n"), 0);
    EXPECT_TRUE(Shows("saved", std::string("data has been saved to \"C:") + c.file + "\""));
  }
  std::string dbf = ReadFile(File("SCALEPAD.DBF"));
  // Asserted first, so that the header bytes read below exist.
  ASSERT_EQ(dbf.size(), 578u);
  // After the first byte come the record count, low byte first (03 00 is 3), and the date as
  // month, day, year: 01-03-2005 gives 01 03 05. The explicit length keeps the zero byte from
  // ending the string.
  EXPECT_EQ(std::string(dbf.data() + 1, 5), std::string("\x03\x00\x01\x03\x05", 5));
  EXPECT_NE(ReadFile(File("SCALEPAD.DIF")).find("TUPLES\r\n0,3\r\n"), std::string::npos);
}

TEST_F(ExportScreenTest, AFailedWriteIsReportedAndNotConfirmed) {
  SKIP_WITHOUT_FAULT_INJECTION();
  setenv("SCALEPAD_FAULT_AT", "2", 1);  // 1: the database opened by the load; 2: the export file
  setenv("SCALEPAD_FAULT_CODE", "70", 1);
  Run("type c\nsnapshot after\nkey Enter\n");
  EXPECT_TRUE(Shows("after", "disk write protected"));
  EXPECT_FALSE(Shows("after", "data has been saved"));
}

// Of SCALEPAD.DTA and scalepad.dta in one folder, the export reads the one
// every other part of the program reads and writes.
TEST_F(ExportScreenTest, OfTwoSpellingsTheDatabaseInCapitalsIsExported) {
  // The decoy holds a single weight of 100, so reading it would give a different CSV. The two
  // names are separate files only where the file system distinguishes case.
  WriteFile(File("scalepad.dta"), DatabaseBytes(150, "Ann", {{"01-01-1990", 100}}));
  ASSERT_EQ(Run("type c\nkey Enter\n"), 0);
  std::string csv = ReadFile(File("SCALEPAD.CSV"));
  EXPECT_EQ(csv, "0,200\r\n1,199\r\n2,197\r\n");
}

// The export file swapped for a link to a file outside the drive, back and
// forth, during a few hundred exports: the outside file is never written.
TEST_F(ExportScreenTest, ALinkSwappedInForTheExportFileIsNeverFollowed) {
  TempDir outside;
  WriteFile(outside / "victim", "mine");
  WriteFile(File("SCALEPAD.CSV"), "old export");
  ASSERT_EQ(symlink((outside / "victim").c_str(), File("SWAP").c_str()), 0);
  int written = 0;
  {
    testing_support::LinkSwapper swapper(File("SCALEPAD.CSV"), File("SWAP"));
    for (int run = 0; swapper.MoreRounds(run); ++run) {
      Run("type c\nkey Enter\nkey Enter\n");
      // If the link is in place at this moment, the read yields "mine" and the round is not
      // counted.
      if (ReadFile(File("SCALEPAD.CSV")).find("2,197") != std::string::npos) ++written;
    }
    // Enough swaps must have happened for the exports to have really competed with them.
    EXPECT_GT(swapper.swaps(), 100);
  }
  EXPECT_EQ(ReadFile(outside / "victim"), "mine");
  // Without at least one successful export, an untouched outside file would prove nothing.
  EXPECT_GT(written, 0);
  fs::remove(File("SWAP"));
}

}  // namespace
