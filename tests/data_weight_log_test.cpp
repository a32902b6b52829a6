// scalepad-data --import and --export-csv, run as the launcher runs them:
// logs of other apps into a new or an existing database, the refusals that
// change nothing, and the dated export read back by independent readers.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "export/weight_log.h"
#include "platform/database_lock.h"
#include "platform/drives.h"
#include "tests/support/run_program.h"
#include "tests/support/shell_readers.h"

namespace {

using namespace testing_support;
using Days = std::vector<std::pair<std::string, int>>;

struct DataRun {
  int status = -1;
  std::string out;
};

std::string Quote(const std::string& text) { return "'" + text + "'"; }

// Runs scalepad-data with drive C at `c` and the DOS date `date`.
DataRun RunData(const std::vector<std::string>& arguments, const TempDir& c, const std::string& date,
                const TempDir& work) {
  std::string command = "cd " + Quote(work.path()) + " && env -i PATH=/usr/bin:/bin SCALEPAD_DRIVE_C=" +
                        Quote(c.path()) + " SCALEPAD_DATE=" + date + " " + Quote(SCALEPAD_DATA_PROGRAM);
  for (const std::string& a : arguments) command += " " + Quote(a);
  command += " > " + Quote(work / "run.log") + " 2>&1";
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(work / "run.log")};
}

// Drive C with SCALEPAD installed (its folder), and optionally a database.
void Install(const TempDir& c, const std::string& database = "") {
  MakeDirectories(c / "BRODMARK/SCALEPAD");
  if (!database.empty()) WriteFile(c / "BRODMARK/SCALEPAD/SCALEPAD.DTA", database);
}

const char* const kDta = "BRODMARK/SCALEPAD/SCALEPAD.DTA";
const char* const kBkk = "BRODMARK/SCALEPAD/SCALEPAD.BKK";

struct LogCase {
  const char* name;
  std::string log;
  std::vector<std::string> options;
  int status;
  Days days;                          // the new database's weights (status 0)
  std::vector<std::string> summary;   // lines the output must hold
};

// One log per kind of source, each imported into a new database of Ann's.
const LogCase kLogCases[] = {
    {"WithingsKilogramsBomCrlfNewestFirst",
     "\xEF\xBB\xBF" "Date,\"Weight (kg)\",\"Fat mass (kg)\",Comments\r\n"
     "\"2024-01-16 07:10:00\",81.0,20.1,\r\n"
     "\"2024-01-15 19:40:00\",82.5,,\"after \"\"run\"\", evening\"\r\n"
     "\"2024-01-15 07:00:00\",82.9,20.3,\r\n",
     {},
     0,
     {{"01-15-2024", 182}, {"01-16-2024", 179}},
     {"read: 3 rows from ", "(dates YYYY-MM-DD)", "converted: 3 weights from kilograms, rounded to whole pounds",
      "days added: 2", "days skipped: 0 already in the database, 1 a second weight of a day",
      "out of range: 0 weights outside 90 to 500 lbs", "written: C:\\BRODMARK\\SCALEPAD\\SCALEPAD.DTA (new)"}},
    {"MonthDayYearPoundsRoundedAndOutOfRange",
     "Date,Weight,BMI,Fat\n01/15/2024,180.5,24.1,20\n01/16/2024,45,24,20\n01/16/2024,179.4,24,20\n"
     "01/13/2024,179,24,20\n",
     {"--lb"},
     0,
     {{"01-13-2024", 179}, {"01-15-2024", 181}, {"01-16-2024", 179}},
     {"read: 4 rows", "(dates M/D/Y)", "rounded: 2 weights to whole pounds", "days added: 3",
      "out of range: 1 weights outside 90 to 500 lbs"}},
    {"GermanTabsDecimalCommaEmptyWeight",
     "Datum\tGewicht (kg)\n15.01.2024\t82,5\n16.01.2024\t\n17.01.2024\t81,0\n",
     {},
     0,
     {{"01-15-2024", 182}, {"01-17-2024", 179}},
     {"(dates D.M.Y)", "converted: 2 weights", "days added: 2", "without a weight: 1 rows"}},
    {"DayMonthYearTellsByADayAfterThe12th",
     "date,weight\n13/01/2024,150\n02/01/2024,151\n",
     {"--lb"},
     0,
     {{"01-02-2024", 151}, {"01-13-2024", 150}},
     {"(dates D/M/Y)", "days added: 2"}},
    {"OwnDatedExportTakesThePounds",
     "date,weight_lb,weight_kg\r\n2024-01-15,152,68.9\r\n2024-01-16,150,68.0\r\n",
     {},
     0,
     {{"01-15-2024", 152}, {"01-16-2024", 150}},
     {"days added: 2"}},
    {"PlainListWithoutHeadingKeepsTheLastOfADay",
     "2024-01-15,152\n2024-01-15,153\n",
     {"--lb"},
     0,
     {{"01-15-2024", 153}},
     {"read: 2 rows", "days skipped: 0 already in the database, 1 a second weight of a day"}},
    {"AmbiguousDatesRefused",
     "Date,Weight\n01/02/2024,150\n02/03/2024,151\n",
     {"--lb"},
     1,
     {},
     {"can be read as month/day/year or as day/month/year", "nothing was changed"}},
    {"UnknownUnitRefused",
     "date,weight\n2024-01-15,150\n",
     {},
     1,
     {},
     {"give --kg or --lb", "nothing was changed"}},
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class ImportLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(ImportLog, IntoANewDatabase) {
  const LogCase& c = GetParam();
  TempDir drive, work;
  Install(drive);
  WriteFile(work / "log.csv", c.log);
  std::vector<std::string> arguments = {"--import", "log.csv"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  arguments.insert(arguments.end(), {"--name", "Ann", "--goal", "150"});
  DataRun run = RunData(arguments, drive, "06-16-2024", work);
  EXPECT_EQ(run.status, c.status) << run.out;
  for (const std::string& line : c.summary) EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  if (c.status == 0) {
    EXPECT_EQ(ReadFile(drive / kDta), DatabaseBytes(150, "Ann", c.days));
  } else {
    EXPECT_FALSE(FileExists(drive / kDta));
  }
  EXPECT_FALSE(FileExists(drive / "BRODMARK/SCALEPAD/BRODMARK.$$$"));
}

INSTANTIATE_TEST_SUITE_P(Sources, ImportLog, ::testing::ValuesIn(kLogCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the days the database lacks come in, older history too; the mark
// stays last, the rest of the database stands, the old file is the backup.
TEST(ImportIntoExisting, AddsOnlyMissingDaysAndKeepsTheOldFile) {
  TempDir drive, work;
  std::string old = DatabaseBytes(150, "Ann", {{"06-10-1995", 151}, {"06-12-1995", 150}, {"06-14-1995", 0}},
                                  "HPLJ300   1") +
                    "06-15-1995 200 ";  // a stale record after the logical end
  Install(drive, old);
  WriteFile(work / "log.csv",
            "date,weight\n1995-06-09,149\n1995-06-10,160\n1995-06-11,152\n1995-06-13,150\n1995-06-14,155\n"
            "1995-06-20,150\n");
  DataRun run = RunData({"--import", "log.csv", "--lb"}, drive, "06-16-1995", work);
  ASSERT_EQ(run.status, 0) << run.out;
  std::string expected = DatabaseBytes(150, "Ann",
                                       {{"06-09-1995", 149}, {"06-10-1995", 151}, {"06-11-1995", 152},
                                        {"06-12-1995", 150}, {"06-13-1995", 150}, {"06-14-1995", 0}},
                                       "HPLJ300   1");
  EXPECT_EQ(ReadFile(drive / kDta), expected);
  EXPECT_TRUE(ReadFile(drive / kBkk) == old);
  for (const char* line : {"read: 6 rows", "days added: 3", "days skipped: 2 already in the database, 0 a second",
                           "dates outside 01-01-1980 to today: 1 rows",
                           "written: C:\\BRODMARK\\SCALEPAD\\SCALEPAD.DTA (the old file kept as "
                           "C:\\BRODMARK\\SCALEPAD\\SCALEPAD.BKK)"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;

  // The same log again: nothing to add, nothing written, the backup stays.
  run = RunData({"--import", "log.csv", "--lb"}, drive, "06-16-1995", work);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("written: nothing; C:\\BRODMARK\\SCALEPAD\\SCALEPAD.DTA is left as it was"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(ReadFile(drive / kDta), expected);
  EXPECT_TRUE(ReadFile(drive / kBkk) == old);
}

// Each refusal says why and leaves drive C as it was.
TEST(ImportRefused, ChangesNothing) {
  struct Refusal {
    const char* why;
    bool installed;
    std::string database;
    std::vector<std::string> options;
    const char* message;
  };
  const std::string ann = DatabaseBytes(150, "Ann", {{"01-14-2024", 150}});
  const Refusal refusals[] = {
      {"not installed", false, "", {}, "SCALEPAD is not installed in C:\\BRODMARK\\SCALEPAD"},
      {"no database", true, "", {}, "start SCALEPAD once first, or give --name NAME --goal LBS"},
      {"goal too low", true, "", {"--name", "Ann", "--goal", "89"}, "--goal must be a whole number"},
      {"name too long", true, "", {"--name", "Annabel Lee-Smith", "--goal", "150"}, "--name must have 1 to 15"},
      {"unit against heading", true, ann, {"--kg"}, "the weight column is in pounds, the option says kilograms"},
      {"log is a link", true, ann, {}, "is a symbolic link"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.why);
    TempDir drive, work;
    if (r.installed) Install(drive, r.database);
    WriteFile(work / "real.csv", "date,weight (lb)\n2024-01-15,150\n");
    std::string log = std::string(r.why) == "log is a link" ? "link.csv" : "real.csv";
    if (log == "link.csv") std::system(("ln -s real.csv " + Quote(work / "link.csv")).c_str());
    std::vector<std::string> arguments = {"--import", log};
    arguments.insert(arguments.end(), r.options.begin(), r.options.end());
    DataRun run = RunData(arguments, drive, "06-16-2024", work);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find(r.message), std::string::npos) << run.out;
    if (r.installed) {
      EXPECT_EQ(FileExists(drive / kDta) ? ReadFile(drive / kDta) : "", r.database);
      EXPECT_FALSE(FileExists(drive / kBkk));
    }
  }
}

// While another process holds the database folder (SCALEPAD running), the
// import changes nothing.
TEST(ImportRefused, WhileTheDatabaseIsLocked) {
  TempDir drive, work;
  const std::string ann = DatabaseBytes(150, "Ann", {{"01-14-2024", 150}});
  Install(drive, ann);
  // Taken here as the import's clean environment takes it (no $TMPDIR).
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string savedTmpdir = tmpdir ? tmpdir : "";
  unsetenv("TMPDIR");
  setenv("SCALEPAD_DRIVE_C", drive.path().c_str(), 1);
  drives::Reload();
  ASSERT_EQ(database_lock::Claim("C:\\BRODMARK\\SCALEPAD"), database_lock::Answer::Held);
  unsetenv("SCALEPAD_DRIVE_C");
  if (!savedTmpdir.empty()) setenv("TMPDIR", savedTmpdir.c_str(), 1);
  WriteFile(work / "log.csv", "date,weight (lb)\n2024-01-15,150\n");
  DataRun run = RunData({"--import", "log.csv"}, drive, "06-16-2024", work);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("SCALEPAD is running"), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(drive / kDta), ann);
  EXPECT_FALSE(FileExists(drive / kBkk));
  // The export is refused under the same lock.
  run = RunData({"--export-csv", "weights.csv"}, drive, "06-16-2024", work);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("SCALEPAD is running"), std::string::npos) << run.out;
  EXPECT_FALSE(FileExists(work / "weights.csv"));
}

// The reader's decisions on dates, weights and headings, without a database.
TEST(WeightLogReader, DecidesOrRefuses) {
  struct Case {
    const char* log;
    WeightUnit unit;
    const char* error;  // "" when the log is read
    std::vector<LogDay> days;
  };
  const Case cases[] = {
      {"date,weight\n01/13/2024,150\n13/01/2024,151\n", WeightUnit::Pounds, "month/day/year in some rows", {}},
      {"date,weight\n2024-01-13,150\n01/14/2024,151\n", WeightUnit::Pounds, "more than one form", {}},
      {"date,weight\n02/30/2024,150\n", WeightUnit::Pounds, "row 2: the date \"02/30/2024\" is no day", {}},
      {"date,weight\n2024-01-15,heavy\n", WeightUnit::Pounds, "row 2: the weight \"heavy\" is not understood", {}},
      {"date,weight\nyesterday,150\n", WeightUnit::Pounds, "row 2: the date \"yesterday\"", {}},
      {"name,score\nAnn,150\n", WeightUnit::Pounds, "no date column and weight column", {}},
      {"\xFF\xFE" "d\0a\0", WeightUnit::Pounds, "UTF-16", {}},
      {"date,weight\n2024-01-15,150 lb\n", WeightUnit::Kilograms, "is not in kilograms", {}},
      // Dots are day.month.year even with no day after the 12th; equal
      // fields need no decision.
      {"datum;gewicht\n05.01.2024;70\n", WeightUnit::Kilograms, "", {{20240105, 154}}},
      {"date,weight\n01/01/2024,150\n02/02/2024,151\n", WeightUnit::Pounds, "", {{20240101, 150}, {20240202, 151}}},
      // A preamble line, comments, a unit in the cell, AM/PM times.
      {"com.samsung.health.weight,6306022,3\n# note\nstart_time,weight\n2024-01-15 9:00 PM,82.5 kg\n"
       "2024-01-15 10:00 AM,90 kg\n",
       WeightUnit::Unknown, "", {{20240115, 182}}},
      {"Fecha,Peso\n2024-01-15,150\n", WeightUnit::Pounds, "", {{20240115, 150}}},
      {"Дата,Вес (kg)\n2024-01-15,50\n", WeightUnit::Unknown, "", {{20240115, 110}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    std::string bytes = c.log;
    if (bytes.rfind("\xFF\xFE", 0) == 0) bytes = std::string("\xFF\xFE" "d\0a\0", 6);
    WeightLog log = ReadWeightLog(bytes, c.unit, 20240616);
    if (*c.error == 0) {
      EXPECT_EQ(log.error, "");
      ASSERT_EQ(log.days.size(), c.days.size());
      for (std::size_t i = 0; i < c.days.size(); ++i) {
        EXPECT_EQ(log.days[i].day, c.days[i].day);
        EXPECT_EQ(log.days[i].pounds, c.days[i].pounds);
      }
    } else {
      EXPECT_NE(log.error.find(c.error), std::string::npos) << log.error;
    }
  }
}

// The dated export: the exact text, then Python's csv module and LibreOffice
// Calc read it, and an import of it gives the same weights back.
TEST(ExportCsv, IsReadBackWithDatesAndNumbers) {
  TempDir drive, work;
  Install(drive, DatabaseBytes(150, "Ann",
                               {{"12-31-1999", 200}, {"01-01-2000", 0}, {"01-02-2000", 95}, {"06-16-2024", 0}}));
  DataRun run = RunData({"--export-csv", "weights.csv"}, drive, "06-16-2024", work);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("exported: 2 weights to " + work.path() + "/weights.csv (2 no-weight marks left out)"),
            std::string::npos)
      << run.out;
  const std::string expected = "date,weight_lb,weight_kg\r\n1999-12-31,200,90.7\r\n2000-01-02,95,43.1\r\n";
  ASSERT_EQ(ReadFile(work / "weights.csv"), expected);

  if (CommandAvailable("command -v python3")) {
    int status = 0;
    std::string rows = RunCommand("python3 -c \"import csv,sys; print(list(csv.reader(open(sys.argv[1], newline=''))))\" " +
                                      Quote(work / "weights.csv"),
                                  status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(rows, "[['date', 'weight_lb', 'weight_kg'], ['1999-12-31', '200', '90.7'], ['2000-01-02', '95', "
                    "'43.1']]\n");
  }
  if (CommandAvailable("command -v soffice")) {
    // Calc's DIF marks numbers "0,value" and texts "1,0" + the text: the
    // heading is text; the dates are numbers (dates, shown in their format)
    // and so are the weights.
    std::string dif = CalcConvert(work, "weights.csv", "dif");
    std::erase(dif, '\r');
    EXPECT_NE(dif.find("BOT\n1,0\n\"date\"\n1,0\n\"weight_lb\"\n1,0\n\"weight_kg\"\n-1,0\nBOT\n0,1999-12-31\nV\n0,200\nV\n0,90.7\nV\n"
                       "-1,0\nBOT\n0,2000-01-02\nV\n0,95\nV\n0,43.1\nV\n-1,0\nEOD"),
              std::string::npos)
        << dif;
  }

  TempDir again;
  Install(again);
  run = RunData({"--import", work / "weights.csv", "--name", "Ann", "--goal", "150"}, again, "06-16-2024", work);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(ReadFile(again / kDta), DatabaseBytes(150, "Ann", {{"12-31-1999", 200}, {"01-02-2000", 95}}));
}

TEST(ExportCsv, RefusesALinkTheProgramFolderAndWithoutADatabase) {
  TempDir drive, work;
  DataRun run = RunData({"--export-csv", "weights.csv"}, drive, "06-16-2024", work);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("there is no C:\\BRODMARK\\SCALEPAD\\SCALEPAD.DTA to export"), std::string::npos) << run.out;

  Install(drive, DatabaseBytes(150, "Ann", {{"01-14-2024", 150}}));
  WriteFile(work / "target", "keep");
  std::system(("ln -s target " + Quote(work / "weights.csv")).c_str());
  run = RunData({"--export-csv", "weights.csv"}, drive, "06-16-2024", work);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("is a symbolic link"), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(work / "target"), "keep");

  // Over the database itself, spelt another way.
  const std::string database = ReadFile(drive / kDta);
  run = RunData({"--export-csv", drive / "BRODMARK/SCALEPAD/../SCALEPAD/scalepad.dta"}, drive, "06-16-2024", work);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("the program's own folder"), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(drive / kDta), database);
  run = RunData({"--export-csv", drive / kDta}, drive, "06-16-2024", work);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFile(drive / kDta), database);
}

}  // namespace
