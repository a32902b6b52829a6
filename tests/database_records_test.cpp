// SCALEPAD.DTA byte for byte: loading, appending, removing, the sample
// database, damaged files, and appends interrupted at every disk operation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "core/state.h"
#include "database/database.h"
#include "database/number_text.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "platform/dos/fault_injection.h"
#include "tests/support/run_program.h"
#include "tests/support/fault_switch.h"

namespace {

using testing_support::DatabaseBytes;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Pads with blanks to the fixed record size of 15 bytes and cuts anything longer, so record n
// starts at byte 15 * (n - 1) of the expected file.
std::string Record(const std::string& text) {
  std::string r = text;
  r.resize(15, ' ');
  return r;
}

// Drive C: on a fresh folder, the program in its root, the DOS date fixed.
class Records : public ::testing::Test {
 protected:
  // The environment is changed before the two Reload calls, so that the fault and drive code works
  // from this test's values and not from those of the test before.
  void SetUp() override {
    char buffer[PATH_MAX];
    savedCwd = getcwd(buffer, sizeof buffer) ? buffer : "/";
    setenv("SCALEPAD_DRIVE_C", driveC.path().c_str(), 1);
    for (const char* name : {"SCALEPAD_DRIVE_A", "SCALEPAD_DRIVE_B", "SCALEPAD_DRIVE_D",
                             "SCALEPAD_DRIVE_E"})
      setenv(name, "", 1);
    for (const char* name : {"SCALEPAD_FAULT_AT", "SCALEPAD_FAULT_CODE", "SCALEPAD_CRASH_AT",
                             "SCALEPAD_FAULT_LOG"})
      unsetenv(name);
    setenv("SCALEPAD_DATE", "06-16-1995", 1);
    ASSERT_EQ(chdir(driveC.path().c_str()), 0);
    fault::Reload();
    drives::Reload();
    // A global that selects the sample database; it outlives a test, so each one starts by
    // clearing it.
    exampleDatabase = 0;
  }
  void TearDown() override {
    // Files are closed and the working directory is moved back while the temporary folder still
    // exists: driveC is destroyed only after TearDown.
    dos::CloseAll();
    for (const char* name : {"SCALEPAD_FAULT_AT", "SCALEPAD_FAULT_CODE"}) unsetenv(name);
    fault::Reload();
    if (chdir(savedCwd.c_str()) != 0) ADD_FAILURE();
  }
  std::string Dta() const { return driveC / "SCALEPAD.DTA"; }
  TempDir driveC;
  std::string savedCwd;
};

// Records 1 to 3 are the header and weights start at record 4, so two weights give a last record
// number of 5. The tables count from 1: weights has three entries for two records, and entry 0
// belongs to no record.
TEST_F(Records, LoadFillsTheTableFromTheRecords) {
  WriteFile(Dta(), DatabaseBytes(150, "Ann", {{"06-14-1995", 152}, {"06-15-1995", 95}}, "EPSON    A1"));
  LoadDatabase();
  dos::CloseAll();
  EXPECT_EQ(lastRecordNumber, 5);
  EXPECT_EQ(recordCount, 2);
  EXPECT_EQ(goalWeight, 150);
  EXPECT_EQ(userName, Record("Ann"));
  EXPECT_EQ(graphStartIndex, 1);
  ASSERT_EQ(weights.size(), 3u);
  EXPECT_EQ(weights[1], 152);
  EXPECT_EQ(weights[2], 95);
  EXPECT_EQ(dayNumbers[1], 2721);
  EXPECT_EQ(dayNumbers[2], 2722);
}

// The fields of a weight record and of record 2, and records cut short (a
// partly written last record): a field past the end is empty, never a fault.
TEST(RecordFields, CutTheirBytesAndStayInsideAShortRecord) {
  struct Case {
    std::string record, date, weight, goal;
  };
  // The date is bytes 1 to 10, the weight bytes 11 to 15, the goal bytes 1 to 4. In the 13-byte
  // record the weight is therefore the two digits after the blank, and in "06-15" it starts past
  // the end and comes back empty.
  const Case cases[] = {
      {"06-15-1995 150 ", "06-15-1995", " 150 ", "06-1"},
      {"06-15-1995  95 ", "06-15-1995", "  95 ", "06-1"},
      {"06-16-1995 0   ", "06-16-1995", " 0   ", "06-1"},
      {" 150EPSON    A1", " 150EPSON ", "   A1", " 150"},
      {"06-15-1995 15", "06-15-1995", " 15", "06-1"},
      {"06-15", "06-15", "", "06-1"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateField(c.record), c.date) << '|' << c.record << '|';
    EXPECT_EQ(WeightField(c.record), c.weight) << '|' << c.record << '|';
    EXPECT_EQ(GoalField(c.record), c.goal) << '|' << c.record << '|';
  }
  EXPECT_EQ(ParseNumber(WeightField("06-15-1995  95 ")), 95);
  // The goal field stops after four bytes, so the printer text that follows in record 2 cannot run
  // into the number.
  EXPECT_EQ(ParseNumber(GoalField(" 90 EPSON    A1")), 90);
}

TEST_F(Records, RecordOneWrittenWithOrWithoutTheBlankReadsTheSame) {
  // The file holds four records but record 1 says 3. A usable record 1 decides over the file's
  // length, so the fourth record is not loaded.
  for (const char* first : {"3", " 3"}) {
    WriteFile(Dta(), Record(first) + Record(" 150") + Record("Ann") + Record("06-15-1995 150 "));
    LoadDatabase();
    dos::CloseAll();
    EXPECT_EQ(recordCount, 0) << first;
    EXPECT_EQ(lastRecordNumber, 3) << first;
  }
}

TEST_F(Records, AppendWritesTodaysRecordAfterTheLastAndLeavesStaleRecords) {
  // Record 1 says 5: records 6 and 7 are stale leftovers.
  std::string before = Record(" 5") + Record(" 150") + Record("Ann") +
                       Record("06-14-1995 152 ") + Record("06-15-1995 151 ") +
                       Record("06-15-1995 0   ") + Record("06-16-1995 149 ");
  // The weight is set right-aligned, 95 getting two blanks and 150 one, but the mark for no weight
  // is a 0 straight after a single blank.
  const std::pair<float, const char*> cases[] = {
      {95, "06-16-1995  95 "}, {150, "06-16-1995 150 "}, {0, "06-16-1995 0   "}};
  for (const auto& [weight, expected] : cases) {
    WriteFile(Dta(), before);
    AppendTodayRecord(weight);
    EXPECT_FALSE(dos::IsOpen(1));
    std::string after = ReadFile(Dta());
    std::string want = before;
    want.replace(0, 15, Record(" 6"));
    // Record 6 starts at byte 5 * 15 = 75. The stale record there is overwritten in place, while
    // record 7 keeps its bytes and the file its length.
    want.replace(75, 15, expected);
    EXPECT_EQ(after, want) << weight;
  }
}

TEST_F(Records, RemoveBlanksTheLastRecordAndMovesRecordOneBack) {
  WriteFile(Dta(), DatabaseBytes(150, "Ann", {{"06-14-1995", 152}, {"06-15-1995", 151}}));
  LoadDatabase();
  RemoveLastRecord();
  EXPECT_EQ(recordCount, 1);
  EXPECT_FALSE(dos::IsOpen(1));
  // The file does not shrink: record 1 goes from 5 to 4 and the fifth record stays as 15 blanks,
  // outside the count.
  EXPECT_EQ(ReadFile(Dta()),
            DatabaseBytes(150, "Ann", {{"06-14-1995", 152}}) + std::string(15, ' '));
}

TEST_F(Records, TheSampleDatabaseIsUsedAloneWhileItIsLoaded) {
  std::string sample = driveC / "BRODMARK/SCALEPAD/EXAMPLE.DTA";
  WriteFile(sample, DatabaseBytes(190, "Example", {{"06-15-1995", 200}}));
  // While this is 1, appending and loading both go to EXAMPLE.DTA; the last check shows that no
  // SCALEPAD.DTA appears beside it.
  exampleDatabase = 1;
  AppendTodayRecord(199);
  LoadDatabase();
  dos::CloseAll();
  exampleDatabase = 0;
  EXPECT_EQ(recordCount, 2);
  EXPECT_EQ(ReadFile(sample),
            DatabaseBytes(190, "Example", {{"06-15-1995", 200}, {"06-16-1995", 199}}));
  EXPECT_FALSE(testing_support::FileExists(Dta()));
}

TEST_F(Records, TheTableHoldsEveryRecordOfALongHistory) {
  std::vector<std::pair<std::string, int>> days;
  // All entries share one date, so this also shows that records with equal dates are kept apart
  // and not merged.
  for (int i = 0; i < 2600; ++i) days.push_back({"01-01-1990", 100 + i % 300});
  WriteFile(Dta(), DatabaseBytes(150, "Ann", days));
  LoadDatabase();
  dos::CloseAll();
  ASSERT_EQ(recordCount, 2600);
  ASSERT_EQ(weights.size(), 2601u);
  // The last day has i = 2599, and 2599 % 300 = 199, so its weight is 299; it sits at index 2600
  // because the table counts from 1.
  EXPECT_EQ(weights[2600], 100 + 2599 % 300);
}

// Damaged files load without harm and are left exactly as they were.
TEST_F(Records, DamagedFilesLoadSafelyAndAreNotWritten) {
  const std::string header = Record(" 150") + Record("Ann");
  const std::string w1 = Record("06-14-1995 152 "), w2 = Record("06-15-1995 151 ");
  struct Case {
    const char* what;
    std::string bytes;
    int end;
  };
  // Record 1 is believed when it lies between 3 and the number of records in the file. Otherwise
  // the end comes from the file: " 900" over five records gives 5. Blank records at the tail are
  // then left out, so six records ending in two blank ones give 4. A partly written last record
  // still counts, and the end is never below 3, even for an empty file.
  const Case cases[] = {
      {"empty file", "", 3},
      {"only record 1", Record(" 4"), 3},
      {"record 1 not a number", Record("xyz") + header + w1 + w2, 5},
      {"record 1 below 3", Record(" 1") + header + w1, 4},
      {"record 1 negative", Record("-8") + header + w1, 4},
      {"record 1 beyond the file", Record(" 900") + header + w1 + w2, 5},
      {"garbage record 1, removed entries blanked", Record("??") + header + w1 +
           std::string(30, ' '), 4},
      {"odd length", Record(" 5") + header + w1 + "06-15-1", 5},
      {"blank and garbage weight records", Record(" 6") + header + std::string(15, ' ') +
           Record("ab-cd-efgh xyz ") + std::string(15, '\0'), 6},
  };
  for (const Case& c : cases) {
    WriteFile(Dta(), c.bytes);
    LoadDatabase();
    dos::CloseAll();
    EXPECT_EQ(lastRecordNumber, c.end) << c.what;
    // Weight records that are blank or garbage still take their place in the table, so the count
    // follows from the end alone.
    EXPECT_EQ(recordCount, c.end - 3) << c.what;
    EXPECT_EQ(weights.size(), size_t(c.end - 2)) << c.what;
    EXPECT_EQ(ReadFile(Dta()), c.bytes) << c.what;
  }
}

// With "xyz" in record 1 the end is taken from the four records present. The new weight becomes
// record 5, and record 1 is rewritten as a valid " 5", which loading alone does not do.
TEST_F(Records, AnAppendToADamagedFileGoesAfterWhatTheFileHolds) {
  std::string bytes = Record("xyz") + Record(" 150") + Record("Ann") + Record("06-14-1995 152 ");
  WriteFile(Dta(), bytes);
  AppendTodayRecord(150);
  EXPECT_EQ(ReadFile(Dta()), Record(" 5") + bytes.substr(15) + Record("06-16-1995 150 "));
}

// Whichever disk operation of an append fails, record 1 never names a
// record that is not on the disk.
TEST_F(Records, AnInterruptedAppendNeverLeavesRecordOnePointingAtNothing) {
  SKIP_WITHOUT_FAULT_INJECTION();
  const std::string before = DatabaseBytes(150, "Ann", {{"06-15-1995", 151}});
  const std::string after = DatabaseBytes(150, "Ann", {{"06-15-1995", 151}, {"06-16-1995", 149}});
  int failures = 0;
  for (int at = 1; at <= 8; ++at) {
    WriteFile(Dta(), before);
    // Each pass fails one later operation. The file is restored first, and Reload follows the new
    // settings so that they apply to this append.
    setenv("SCALEPAD_FAULT_AT", std::to_string(at).c_str(), 1);
    setenv("SCALEPAD_FAULT_CODE", "61", 1);
    fault::Reload();
    AppendTodayRecord(149);  // no handler installed: the failing operation just fails
    dos::CloseAll();
    std::string bytes = ReadFile(Dta());
    // Record 1 says 4 before the append and 5 after it, so its value tells how far the append
    // came.
    bool recordOneMoved = bytes.substr(0, 15) == Record(" 5");
    if (recordOneMoved) {
      // Once record 1 names record 5, that record must be there in full, so the whole file is
      // compared.
      EXPECT_EQ(bytes, after) << "fault at " << at;
    } else {
      // Only the four old records, 4 * 15 = 60 bytes, are compared. Bytes of the new record may
      // already follow them, which does no harm while record 1 still says 4.
      EXPECT_EQ(bytes.substr(0, 60), before) << "fault at " << at;
      ++failures;
    }
  }
  // open, record, commit, record 1, commit: the first five each stop it.
  EXPECT_GE(failures, 4);
}

}  // namespace
