// scalepad-data --import and --export-csv, run as the launcher runs them:
// logs of other apps into a new or an existing database, the refusals that
// change nothing, and the dated export read back by independent readers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "launcher/import/day_collector.h"
#include "launcher/import/weight_log.h"
#include "platform/dos/database_lock.h"
#include "platform/dos/drives.h"
#include "tests/support/run_program.h"
#include "tests/support/shell_readers.h"

namespace {

using namespace testing_support;
using Days = std::vector<std::pair<std::string, int>>;
using namespace std::string_literals;

// A status of -1 means that the shell running the command did not exit normally. The text holds
// standard output and standard error together, as RunData sends both to one file.
struct DataRun {
  int status = -1;
  std::string out;
};

// Single quotes pass spaces, dollar signs and backslashes through the shell unchanged. An
// apostrophe inside the text would end the quoting early, so arguments and paths given here must
// not hold one.
std::string Quote(const std::string& text) { return "'" + text + "'"; }

// Runs scalepad-data with drive C at `c`, the DOS date `date` and the time
// zone `zone` (Unix times and UTC times are taken in the local zone), after
// the shell commands `before` (such as a umask).
DataRun RunData(const std::vector<std::string>& arguments, const TempDir& c, const std::string& date,
                const TempDir& work, const std::string& zone = "UTC0", const std::string& before = "true") {
  // The setup command runs in the same shell, so a umask set there is inherited by the program,
  // and a setup that fails stops the run. env -i drops the caller's environment, so a TZ or TMPDIR
  // of the machine running the tests cannot change a result.
  std::string command = before + " && cd " + Quote(work.path()) + " && env -i PATH=/usr/bin:/bin TZ=" + Quote(zone) +
                        " SCALEPAD_DRIVE_C=" +
                        Quote(c.path()) + " SCALEPAD_DATE=" + date + " " + Quote(SCALEPAD_DATA_PROGRAM);
  for (const std::string& a : arguments) command += " " + Quote(a);
  // The log is overwritten by the next run in the same work folder, so tests that run the program
  // twice must look at the first result before they reuse the variable.
  command += " > " + Quote(work / "run.log") + " 2>&1";
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(work / "run.log")};
}

// Drive C with SCALEPAD installed (its folder), and optionally a database.
void Install(const TempDir& c, const std::string& database = "") {
  MakeDirectories(c / "BRODMARK/SCALEPAD");
  // An empty string means no database file at all, not a file of no bytes. A test that needs an
  // empty file writes it itself after this call.
  if (!database.empty()) WriteFile(c / "BRODMARK/SCALEPAD/SCALEPAD.DTA", database);
}

// Host paths below the folder that stands for drive C, which is why they have forward slashes; the
// messages of the program show the same files as DOS paths.
const char* const kDta = "BRODMARK/SCALEPAD/SCALEPAD.DTA";
const char* const kBkk = "BRODMARK/SCALEPAD/SCALEPAD.BKK";

// Splits a day number by decimal places: 20240115 / 10000 is 2024, 202401 % 100 is 1 and 20240115
// % 100 is 15, which gives "2024-01-15". The zero padding keeps months and days at two digits.
std::string RecordIsoDate(int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day / 10000, (day / 100) % 100, day % 100);
  return text;
}

// One import and what it must lead to. With status 0 the database must equal the one built from
// days, byte for byte; with another status no database may exist. The summary entries are searched
// for inside the output, so a fragment such as "(dates D.M.Y)" is enough.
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
     {"read: Withings export, 3 weights from ", "(dates YYYY-MM-DD)", "converted: 3 weights from kilograms, rounded to whole pounds",
      "days added: 2", "days skipped: 0 already in the database, 1 a second weight of a day",
      "out of range: 0 weights outside 90 to 500 lbs", "written: C:\\BRODMARK\\SCALEPAD\\SCALEPAD.DTA (new)"}},
    {"MonthDayYearPoundsRoundedAndOutOfRange",
     "Date,Weight,BMI,Fat\n01/15/2024,180.5,24.1,20\n01/16/2024,45,24,20\n01/16/2024,179.4,24,20\n"
     "01/13/2024,179,24,20\n",
     {"--lb"},
     0,
     {{"01-13-2024", 179}, {"01-15-2024", 181}, {"01-16-2024", 179}},
     {"read: CSV log, 4 weights", "(dates M/D/Y)", "rounded: 2 weights to whole pounds", "days added: 3",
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
     {"read: CSV log without a heading, 2 weights", "days skipped: 0 already in the database, 1 a second weight of a day"}},
    {"LibreOfficeUsTwoDigitYears",
     "Date,Weight\n11/01/23,193.9\n11/13/23,192.4\n",
     {"--lb"},
     0,
     {{"11-01-2023", 194}, {"11-13-2023", 192}},
     {"read: CSV log, 2 weights", "(dates M/D/Y)", "days added: 2"}},
    {"LibreOfficeGermanTwoDigitYears",
     "Datum;Gewicht\n01.10.23;101,5\n02.10.23;100,9\n",
     {"--kg"},
     0,
     {{"10-01-2023", 224}, {"10-02-2023", 222}},
     {"(dates D.M.Y)", "converted: 2 weights from kilograms"}},
    {"GarminDateRowsThenTimeRowsNewestFirst",
     "Time,Weight,Change,BMI,Body Fat,Skeletal Muscle Mass,Bone Mass,Body Water,\n"
     "\" Jun 12, 2024\",\n"
     "07:01,80.4 kg,0.2 kg,24.5,--,--,--,--,\n"
     "\" Jun 11, 2024\",\n"
     "21:30,80.9 kg,0.1 kg,24.6,--,--,--,--,\n"
     "06:45,80.2 kg,--,24.4,--,--,--,--,\n",
     {},
     0,
     {{"06-11-2024", 178}, {"06-12-2024", 177}},
     {"read: Garmin Connect export, 3 weights", "(dates with month names)",
      "days skipped: 0 already in the database, 1 a second weight of a day"}},
    {"GarminInGermanByItsTimeColumn",
     "Zeit,Gewicht,Änderung,BMI\n\" 12. Juni 2024\",\n07:01,80.4 kg,0.2 kg,24.5\n",
     {},
     0,
     {{"06-12-2024", 177}},
     {"read: CSV log, 1 weights", "(dates with month names)"}},
    {"MiFitUnixSecondsInKilograms",
     "timestamp,weight,height,bmi,fatRate,bodyWaterRate,boneMass,metabolism,muscleRate,visceralFat,impedance\n"
     "1718000000,70.5,175.0,23.0,20.1,55.0,2.9,1500,40.0,5,500\n",
     {},
     0,
     {{"06-10-2024", 155}},
     {"read: Mi Fit / Zepp Life export, 1 weights", "(dates as Unix times)", "converted: 1 weights"}},
    {"SamsungPrefixedMillisecondsWithItsOffset",
     "com.samsung.health.weight,6306022,3\n"
     "com.samsung.health.weight.start_time,com.samsung.health.weight.weight,"
     "com.samsung.health.weight.time_offset,com.samsung.health.weight.height\n"
     "1717884000000,68.2,UTC+0900,170\n",
     {},
     0,
     {{"06-09-2024", 150}},
     {"read: Samsung Health export, 1 weights"}},
    {"SamsungTextTimes",
     "com.samsung.health.weight,6306022,3\nstart_time,weight,time_offset\n2024-06-08 22:00:00.000,68.2,UTC-0500\n",
     {},
     0,
     {{"06-08-2024", 150}},
     {"read: Samsung Health export, 1 weights"}},
    {"CronometerLongTableUnitsRowByRow",
     "Day,Group,Metric,Unit,Amount\n2024-06-01,Biometrics,Weight,lbs,180.2\n"
     "2024-06-01,Biometrics,Blood Pressure,mmHg,120\n2024-06-02,Biometrics,Weight,kg,81.5\n",
     {},
     0,
     {{"06-01-2024", 180}, {"06-02-2024", 180}},
     {"read: Cronometer biometrics, 2 weights", "passed over: 1 rows of other tables or other measurements",
      "converted: 1 weights", "rounded: 1 weights"}},
    {"TrendWeightTakesTheActualWeightNeverTheTrend",
     "Date,Actual Weight,Weight Is Interpolated,Trend Weight,Actual Fat Percent,Fat Is Interpolated,Trend Fat Percent\n"
     "2024-06-01,180.2,False,181.0,,,\n2024-06-02,180.0,True,180.9,,,\n2024-06-03,179.4,False,180.7,,,\n",
     {"--lb"},
     0,
     {{"06-01-2024", 180}, {"06-03-2024", 179}},
     {"read: TrendWeight export, 2 weights", "left out: 1 weights the file marks as interpolated"}},
    {"AppleHealthConverterCsvBodyMassRows",
     "sourceName,sourceVersion,device,type,unit,creationDate,startDate,endDate,value\n"
     "Health,17.1,,HKQuantityTypeIdentifierBodyMass,lb,2024-06-02 07:31:00 -0700,2024-06-02 07:30:00 -0700,"
     "2024-06-02 07:30:00 -0700,181.4\n"
     "Health,17.1,,HKQuantityTypeIdentifierHeight,cm,2024-06-02 07:31:00 -0700,2024-06-02 07:30:00 -0700,"
     "2024-06-02 07:30:00 -0700,175\n"
     "Scale,1,,HKQuantityTypeIdentifierBodyMass,kg,2024-06-03 23:59:00 -0700,2024-06-03 23:58:00 -0700,"
     "2024-06-03 23:58:00 -0700,82.0\n",
     {},
     0,
     {{"06-02-2024", 181}, {"06-03-2024", 181}},
     {"read: Apple Health records as CSV, 2 weights", "passed over: 1 rows"}},
    {"FitbitBodyTableAmongOthers",
     "Body\nDate,Weight,BMI,Fat\n\"2024-06-01\",\"180.2\",\"24.5\",\"0\"\n\"2024-06-02\",\"179.8\",\"24.4\",\"0\"\n\n"
     "Activities\nDate,Calories Burned,Steps,Distance\n\"2024-06-01\",\"2,345\",\"10,000\",\"7.5\"\n",
     {"--lb"},
     0,
     {{"06-01-2024", 180}, {"06-02-2024", 180}},
     {"read: Fitbit export, 2 weights", "passed over: 4 rows of other tables"}},
    {"LibraUnitsLineAndUtcTimes",
     "#Version:6\n#Units:kg\n\n#date;weight;weight trend;body fat;body fat trend;comment\n"
     "2024-06-01T05:30:00.000Z;81.7;81.7;;;\n2024-06-02T05:30:00.000Z;81.2;81.6;;;\"morning\"\n",
     {},
     0,
     {{"06-01-2024", 180}, {"06-02-2024", 179}},
     {"read: Libra export, 2 weights", "converted: 2 weights"}},
    {"OpenScaleInKilograms",
     "\"biceps\",\"bone\",\"caliper1\",\"calories\",\"chest\",\"comment\",\"dateTime\",\"fat\",\"hip\",\"lbm\","
     "\"muscle\",\"visceralFat\",\"waist\",\"water\",\"weight\"\n"
     "\"0.0\",\"3.1\",\"0.0\",\"0.0\",\"0.0\",\"\",\"2024-06-01 07:30\",\"20.0\",\"0.0\",\"0.0\",\"40.0\",\"0.0\","
     "\"0.0\",\"55.0\",\"80.0\"\n",
     {},
     0,
     {{"06-01-2024", 176}},
     {"read: openScale export, 1 weights"}},
    {"UnitCellsDifferRowByRow",
     "date,weight\n2024-06-01,80 kg\n2024-06-02,176 lb\n",
     {},
     0,
     {{"06-01-2024", 176}, {"06-02-2024", 176}},
     {"converted: 1 weights"}},
    {"DayFirstByTheOption",
     "Date,Weight\n01/02/2024,150\n02/03/2024,151\n",
     {"--lb", "--dmy"},
     0,
     {{"02-01-2024", 150}, {"03-02-2024", 151}},
     {"(dates D/M/Y)"}},
    {"ControlBytesAndNulShownEscaped",
     "date,weight\n2024-01-15,\x1b]0;x\x07" "1\0" "2\n"s,
     {"--lb"},
     1,
     {},
     {"line 2: the weight \"\\x1b]0;x\\x071\\x002\" is not understood", "; nothing was changed"}},
    {"AmbiguousDatesRefused",
     "Date,Weight\n01/02/2024,150\n02/03/2024,151\n",
     {"--lb"},
     1,
     {},
     {"can be read as month/day/year or as day/month/year", "give --mdy or --dmy", "nothing was changed"}},
    {"UnknownUnitRefused",
     "date,weight\n2024-01-15,150\n",
     {},
     1,
     {},
     {"give --kg or --lb", "nothing was changed"}},
};

// GoogleTest finds this by the argument's type and prints the case by name; without it a failure
// would show the struct as raw bytes.
void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class ImportLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(ImportLog, IntoANewDatabase) {
  const LogCase& c = GetParam();
  TempDir drive, work;
  Install(drive);
  WriteFile(work / "log.csv", c.log);
  std::vector<std::string> arguments = {"--import", "log.csv"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  // Name and goal are given in the refused cases too, so a refusal there comes from the log and
  // not from a missing profile.
  arguments.insert(arguments.end(), {"--name", "Ann", "--goal", "150"});
  DataRun run = RunData(arguments, drive, "06-16-2024", work);
  EXPECT_EQ(run.status, c.status) << run.out;
  // Nothing from the file reaches the terminal as a control byte.
  EXPECT_EQ(run.out.find_first_of("\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\x1b\x7f"s + '\0'), std::string::npos) << run.out;
  for (const std::string& line : c.summary) EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  if (c.status == 0) {
    // Days are listed oldest first even where the log runs the other way. In the Withings log
    // 01-15 has 82.9 kg at 07:00 and 82.5 kg at 19:40; the later one counts, and 82.5 x 2.20462 =
    // 181.88 becomes 182, where the morning's weight would give 183.
    EXPECT_EQ(ReadFile(drive / kDta), DatabaseBytes(150, "Ann", c.days));
  } else {
    // The drive started without a database, so a refusal after part of the log was read must not
    // leave a half-filled one.
    EXPECT_FALSE(FileExists(drive / kDta));
  }
  // The temporary name must be gone after a refusal as well as after a success.
  EXPECT_FALSE(FileExists(drive / "BRODMARK/SCALEPAD/BRODMARK.$$$"));
}

// The case name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits, without spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Sources, ImportLog, ::testing::ValuesIn(kLogCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A log larger than any cap a whole-file read would need (17 MB, a million
// rows: 1,000 days weighed a thousand times each) is read as a stream.
TEST(ImportLargeLog, IsTakenWhole) {
  TempDir drive, work;
  Install(drive);
  std::string log = "date,weight\n";
  // A row such as "2020-01-01,150.0" and its line end take 17 bytes, so a million rows and the
  // 12-byte heading come to 17,000,012 bytes: under the 18 MiB reserved here and over the 16 MiB
  // (16,777,216) asserted below.
  log.reserve(18u << 20);
  // The rounds are the outer loop, so the rows of one day lie a thousand rows apart and the dates
  // jump back at the start of a round. DayIndex gives a running count of days that can be added
  // to; 20200101 + 31 as a plain number would be no date.
  for (int round = 0; round < 1000; ++round)
    for (int i = 0; i < 1000; ++i) log += RecordIsoDate(DayOfIndex(DayIndex(20200101) + i)) + ",150.0\n";
  ASSERT_GT(log.size(), 16u << 20);
  WriteFile(work / "log.csv", log);
  DataRun run = RunData({"--import", "log.csv", "--lb", "--name", "Ann", "--goal", "150"}, drive, "06-16-2024", work);
  EXPECT_EQ(run.status, 0) << run.out;
  // Of the 1,000,000 weights one per day is kept, so 1,000 are added and the remaining 999,000
  // count as second weights.
  for (const char* line : {"read: CSV log, 1000000 weights", "days added: 1000",
                           "days skipped: 0 already in the database, 999000 a second weight of a day"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  Days days;
  for (int i = 0; i < 1000; ++i) days.emplace_back(RecordDate(DayOfIndex(DayIndex(20200101) + i)), 150);
  // Compared inside EXPECT_TRUE, so a failure does not print two databases of a thousand records.
  EXPECT_TRUE(ReadFile(drive / kDta) == DatabaseBytes(150, "Ann", days));
}

// Unix times and times written in UTC are days of the user's own zone: a
// weight at 03:26 UTC is the evening before in New York.
TEST(ImportTimes, UtcTimesAreTakenInTheLocalZone) {
  // Both logs hold the same instant: 1717990000 is 2024-06-10 03:26:40 UTC. In June this zone is
  // four hours behind, so the local time is 23:26:40 on 06-09, the day expected below. 70.5 kg is
  // 155.4 lbs, stored as 155.
  const char* const logs[] = {"timestamp,weight,fatRate\n1717990000,70.5,20.1\n",
                              "#Units:kg\n#date;weight;weight trend\n2024-06-10T03:26:40.000Z;70.5;70.5\n"};
  for (const char* log : logs) {
    SCOPED_TRACE(log);
    TempDir drive, work;
    Install(drive);
    WriteFile(work / "log.csv", log);
    // The zone is written out as a POSIX rule, with daylight time from the second Sunday of March
    // to the first Sunday of November, so the test does not depend on zone files being installed.
    DataRun run = RunData({"--import", "log.csv", "--name", "Ann", "--goal", "150"}, drive, "06-16-2024", work,
                          "EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(ReadFile(drive / kDta), DatabaseBytes(150, "Ann", {{"06-09-2024", 155}}));
  }
}

// A name given in UTF-8 is stored in the screen font's code page, one byte a
// character, so that 15 characters fit however they are spelt.
TEST(ImportIntoNew, StoresTheNameAsTheScreenFontsBytes) {
  // Pairs of the name as typed and the bytes expected in the database. The last name is 15
  // characters but 30 bytes of UTF-8, so a length check on the typed bytes would refuse it. Some
  // literals are split because a hex escape swallows following hex digits: "\x91a" would be read
  // as one escape.
  const std::pair<const char*, const char*> names[] = {
      {"Zo\xC3\xAB", "Zo\x89"},
      {"Fran\xC3\xA7ois M\xC3\xBCller", "Fran\x87ois M\x81ller"},
      {"\xC3\x91" "a\xC3\xB1" "o Stra\xC3\x9F" "e", "\xA5" "a\xA4" "o Stra\xE1" "e"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82"},
  };
  for (const auto& [typed, stored] : names) {
    SCOPED_TRACE(typed);
    TempDir drive, work;
    Install(drive);
    WriteFile(work / "log.csv", "date,weight (lb)\n2024-01-15,150\n");
    DataRun run = RunData({"--import", "log.csv", "--name", typed, "--goal", "150"}, drive, "06-16-2024", work);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(ReadFile(drive / kDta), DatabaseBytes(150, stored, {{"01-15-2024", 150}}));
  }
}

// Only the days the database lacks come in, older history too; the mark
// stays last, the rest of the database stands, the old file is the backup.
TEST(ImportIntoExisting, AddsOnlyMissingDaysAndKeepsTheOldFile) {
  TempDir drive, work;
  // The record with weight 0 is a no-weight mark on the last day. The text appended behind the
  // built file lies past the logical end; an import that took it for a record would bring
  // 06-15-1995 with 200 into the result. The expected file has the same last argument, so that
  // part must be carried over as it is.
  std::string old = DatabaseBytes(150, "Ann", {{"06-10-1995", 151}, {"06-12-1995", 150}, {"06-14-1995", 0}},
                                  "HPLJ300   1") +
                    "06-15-1995 200 ";  // a stale record after the logical end
  Install(drive, old);
  // Six rows, with today being 06-16: 06-09, 06-11 and 06-13 are new, 06-10 and 06-14 are already
  // recorded, and 06-20 lies in the future, which gives the 3 added, 2 skipped and 1 outside
  // checked below. 06-10 must keep its 151 against the log's 160, and the mark of 06-14 must not
  // become 155.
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
  // The backup is the old file byte for byte, with the stale record that the new database no
  // longer has.
  EXPECT_TRUE(ReadFile(drive / kBkk) == old);
  for (const char* line : {"read: CSV log, 6 weights", "days added: 3", "days skipped: 2 already in the database, 0 a second",
                           "dates outside 01-01-1980 to today: 1 weights",
                           "written: C:\\BRODMARK\\SCALEPAD\\SCALEPAD.DTA (the old file kept as "
                           "C:\\BRODMARK\\SCALEPAD\\SCALEPAD.BKK)"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;

  // The same log again: nothing to add, nothing written, the backup stays.
  run = RunData({"--import", "log.csv", "--lb"}, drive, "06-16-1995", work);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("written: nothing; C:\\BRODMARK\\SCALEPAD\\SCALEPAD.DTA is left as it was"),
            std::string::npos)
      << run.out;
  // The days added by the first run now count as recorded, so the second run finds nothing new and
  // must leave the file as it is.
  EXPECT_EQ(ReadFile(drive / kDta), expected);
  // Had the second run made a backup again, this file would now hold the merged database and the
  // user's original would be gone.
  EXPECT_TRUE(ReadFile(drive / kBkk) == old);
}

// Each refusal says why and leaves drive C as it was.
TEST(ImportRefused, ChangesNothing) {
  // One refusal: the state of drive C, the options added to the import, and a part of the message
  // that must appear. An empty database string stands for no database.
  struct Refusal {
    const char* why;
    bool installed;
    std::string database;
    std::vector<std::string> options;
    const char* message;
  };
  const std::string ann = DatabaseBytes(150, "Ann", {{"01-14-2024", 150}});
  // Apart from its one fault a row is meant to be acceptable, so the message shows which check
  // stopped the import. "Annabel Lee-Smith" has 17 characters against the 15 allowed; the names
  // with a snowman and with a bare \xEB are short enough and fail on their characters.
  const Refusal refusals[] = {
      {"not installed", false, "", {}, "SCALEPAD is not installed in C:\\BRODMARK\\SCALEPAD"},
      {"no database", true, "", {}, "start SCALEPAD once first, or give --name NAME --goal LBS"},
      {"goal too low", true, "", {"--name", "Ann", "--goal", "89"}, "--goal must be a whole number"},
      {"name too long", true, "", {"--name", "Annabel Lee-Smith", "--goal", "150"}, "--name must have 1 to 15"},
      {"name the screen font lacks", true, "", {"--name", "Zo\xC3\xAB \xE2\x98\x83", "--goal", "150"},
       "--name may hold only letters and signs the screen font shows"},
      {"name not UTF-8", true, "", {"--name", "Zo\xEB", "--goal", "150"}, "--name may hold only letters"},
      {"unit against heading", true, ann, {"--kg"}, "the weight column is in pounds, the option says kilograms"},
      {"log is a link", true, ann, {}, "is a symbolic link"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.why);
    TempDir drive, work;
    if (r.installed) Install(drive, r.database);
    WriteFile(work / "real.csv", "date,weight (lb)\n2024-01-15,150\n");
    // The description doubles as a switch here: if the text of that row in the table is changed,
    // this comparison must change with it, or the row would import the plain file.
    std::string log = std::string(r.why) == "log is a link" ? "link.csv" : "real.csv";
    if (log == "link.csv") {
      // The link's target is relative, so it is looked up in the work folder, where real.csv lies.
      // That log is a good one, which leaves the link itself as the reason to refuse.
      ASSERT_EQ(std::system(("ln -s real.csv " + Quote(work / "link.csv")).c_str()), 0);
    }
    std::vector<std::string> arguments = {"--import", log};
    arguments.insert(arguments.end(), r.options.begin(), r.options.end());
    DataRun run = RunData(arguments, drive, "06-16-2024", work);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find(r.message), std::string::npos) << run.out;
    if (r.installed) {
      // A missing database reads as an empty string, the same value the table uses for none, so
      // one comparison serves both kinds of row.
      EXPECT_EQ(FileExists(drive / kDta) ? ReadFile(drive / kDta) : "", r.database);
      EXPECT_FALSE(FileExists(drive / kBkk));
    }
  }
}

// While another process holds the database folder (SCALEPAD running), the
// import changes nothing.
TEST(ImportRefused, WhileTheDatabaseIsLocked) {
  // The test process itself plays the running SCALEPAD: it claims the lock and keeps it while
  // scalepad-data runs as a child process and finds the folder taken.
  TempDir drive, work;
  const std::string ann = DatabaseBytes(150, "Ann", {{"01-14-2024", 150}});
  Install(drive, ann);
  // Taken here as the import's clean environment takes it (no $TMPDIR).
  const char* tmpdir = std::getenv("TMPDIR");
  // Copied before unsetenv, because the pointer from getenv may no longer be valid once the
  // environment changes.
  const std::string savedTmpdir = tmpdir ? tmpdir : "";
  unsetenv("TMPDIR");
  setenv("SCALEPAD_DRIVE_C", drive.path().c_str(), 1);
  // The drive table has to take up the variable just set before the claim, since Claim is given a
  // DOS path and C: must lead to the temporary folder that the import will use.
  drives::Reload();
  // An assertion that ends the test, since without the lock the rest would only try an ordinary
  // import.
  ASSERT_EQ(database_lock::Claim("C:\\BRODMARK\\SCALEPAD"), database_lock::Answer::Held);
  unsetenv("SCALEPAD_DRIVE_C");
  if (!savedTmpdir.empty()) setenv("TMPDIR", savedTmpdir.c_str(), 1);
  WriteFile(work / "log.csv", "date,weight (lb)\n2024-01-15,150\n");
  DataRun run = RunData({"--import", "log.csv"}, drive, "06-16-2024", work);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("SCALEPAD is running"), std::string::npos) << run.out;
  // The log holds 01-15, which this database lacks, so an import that went ahead in spite of the
  // lock would show as a changed file.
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
  // One log read straight from memory. With an error text the message must contain it; without one
  // the days must match in number, order, date and weight.
  struct Case {
    const char* log;
    WeightUnit unit;
    const char* error;  // "" when the log is read
    std::vector<LogDay> days;
  };
  const Case cases[] = {
      {"date,weight\n01/13/2024,150\n13/01/2024,151\n", WeightUnit::Pounds, "month/day/year in some rows", {}},
      {"date,weight\n2024-01-13,150\n01/14/2024,151\n", WeightUnit::Pounds, "more than one form", {}},
      {"date,weight\n02/30/2024,150\n", WeightUnit::Pounds, "line 2: the date \"02/30/2024\" is no day", {}},
      {"date,weight\n2024-01-15,heavy\n", WeightUnit::Pounds, "line 2: the weight \"heavy\" is not understood", {}},
      {"date,weight\nyesterday,150\n", WeightUnit::Pounds, "line 2: the date \"yesterday\" is not understood", {}},
      {"name,score\nAnn,150\n", WeightUnit::Pounds, "line 1: no date column and no weight column: the headings are name, score; SCALEPAD takes a date column headed Date", {}},
      {"\xFF\xFE" "d\0a\0", WeightUnit::Pounds, "UTF-16", {}},
      {"date,weight\n2024-01-15,150 lb\n", WeightUnit::Kilograms, "line 2: the weight is in pounds in the file, the option says kilograms", {}},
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
    // The table holds a C string, which ends at its first NUL, so the UTF-16 row arrives here as
    // three bytes. It is built again with its length of 6 to give the reader the NULs as well.
    if (bytes.rfind("\xFF\xFE", 0) == 0) bytes = std::string("\xFF\xFE" "d\0a\0", 6);
    // The 0 for the order leaves it to the reader to tell month/day from day/month by the dates;
    // the refusal test below also passes 'M' to fix it.
    WeightLog log = ReadWeightLog(bytes, LogOptions{c.unit, 0, 20240616});
    if (*c.error == 0) {
      EXPECT_EQ(log.error, "");
      // The loop indexes both lists by the expected length, so a wrong count must end the test
      // here.
      ASSERT_EQ(log.days.size(), c.days.size());
      for (std::size_t i = 0; i < c.days.size(); ++i) {
        EXPECT_EQ(log.days[i].day, c.days[i].day);
        // Two rows show the choices behind these numbers: 70 kg is 154.32 lbs and gives 154, and
        // of 82.5 kg at 9:00 PM and 90 kg at 10:00 AM the evening weight is kept, 182, although
        // its row comes first.
        EXPECT_EQ(log.days[i].pounds, c.days[i].pounds);
      }
    } else {
      EXPECT_NE(log.error.find(c.error), std::string::npos) << log.error;
    }
  }
}

// Refusals say the file line (comments, blank lines and preambles counted),
// what was found and what to do.
TEST(WeightLogReader, RefusesNamingTheFileLine) {
  // One refused log. The order is 0 where the reader is to decide and 'M' for month first: in that
  // row 13/01/2024 asks for a month 13 and is refused, where an undecided order could take the
  // whole file as day/month/year.
  struct Refusal {
    std::string log;
    WeightUnit unit;
    char order;
    const char* message;
  };
  const Refusal refusals[] = {
      {"# kept by hand\n\ndate,weight\n2024-01-15,150\n\n2024-01-16,heavy\n", WeightUnit::Pounds, 0,
       "line 6: the weight \"heavy\" is not understood: SCALEPAD reads numbers such as 81.4"},
      {"date,weight,note\n2024-01-15,150,\"two\nlines\"\n12 luty 2024,150,\n", WeightUnit::Pounds, 0,
       "line 4: the date \"12 luty 2024\" has a text month name in a language SCALEPAD does not read (it reads "
       "English, German, French, Spanish, Italian, Dutch and Portuguese month names)"},
      {"Date,Steps,Calories\n2024-01-01,100,2000\n", WeightUnit::Pounds, 0,
       "line 1: no weight column: the headings are Date, Steps, Calories; SCALEPAD takes a weight column headed "
       "Weight, Actual weight"},
      {"Exported by an app\n\nWhen,Weight\nyesterday,150\n", WeightUnit::Pounds, 0,
       "line 3: no date column: the headings are When, Weight; SCALEPAD takes a date column headed Date, Datum"},
      {"Time,Weight,Change,BMI\n07:01,80.4 kg,,\n", WeightUnit::Unknown, 0, "line 2: the time \"07:01\" has no date"},
      {"date,weight\n01/13/2024,150\n13/01/2024,151\n", WeightUnit::Pounds, 0,
       "the dates are month/day/year in some rows (line 2: \"01/13/2024\") and day/month/year in others (line 3: "
       "\"13/01/2024\")"},
      {"date,weight\n01/02/2024,150\n13/01/2024,151\n", WeightUnit::Pounds, 'M',
       "line 3: the date \"13/01/2024\" is no day of the calendar (read as month/day/year)"},
      {"date,weight\n2024-01-13,150\n01/14/2024,151\n", WeightUnit::Pounds, 0,
       "line 3: the dates are written in more than one form (\"01/14/2024\" here, \"2024-01-13\" on line 2)"},
      {"Day,Group,Metric,Unit,Amount\n2024-06-01,Biometrics,Weight,st,12.5\n", WeightUnit::Unknown, 0,
       "line 2: the unit \"st\" is not understood: SCALEPAD reads kg and lb"},
      {"com.samsung.health.weight,6306022,3\nstart_time,weight\n2024-01-15 07:00,80\n", WeightUnit::Pounds, 0,
       "a Samsung Health export is in kilograms, the option says pounds: leave the option out"},
      {"date,weight\n2024-01-15,150\n2024-01-16,150 kg\n", WeightUnit::Pounds, 0,
       "line 3: the weight is in kilograms in the file, the option says pounds"},
      {"date,weight\n2024-01-15,150 lb\n\n2024-01-16,150\n", WeightUnit::Unknown, 0,
       "line 4: the file does not say whether the weights are kilograms or pounds: give --kg or --lb"},
      {"<?xml version=\"1.0\"?>\n<HealthData/>\n", WeightUnit::Unknown, 0,
       "this is an XML file that is not an Apple Health export"},
      {"\t\t\t\t\t\t\t\t\t\t{\"weight\": 80}\n", WeightUnit::Unknown, 0,
       "this is a JSON file that is not a Fitbit weight export"},
      {"date,weight,note\n2024-01-15,150,\"" + std::string(3u << 20, 'x') + "\"\n", WeightUnit::Pounds, 0,
       "line 2: a row of more than 1 MiB: this is not a weight log"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.log);
    WeightLog log = ReadWeightLog(r.log, LogOptions{r.unit, r.order, 20240616});
    EXPECT_NE(log.error.find(r.message), std::string::npos) << log.error;
    // Several of these logs have good rows before the bad one; their days must not be handed out
    // along with the error, or a caller could store part of a log.
    EXPECT_TRUE(log.days.empty());
  }
}

// The same log in pieces of every size reads as it does whole: rows, lines
// and the separator do not depend on where a piece ends.
TEST(WeightLogReader, ReadsTheSameInAnyPieces) {
  // A log that ends in a refusal. The line number in the message makes a good probe, since a line
  // end counted twice or missed at the edge of a piece changes it.
  struct Log {
    std::string text;
    const char* error;
  };
  const Log logs[] = {
      {"\xEF\xBB\xBF# note\r\nDatum;\"Gewicht (kg)\";Notiz\r\n15.01.2024;82,5;\"zwei\r\nZeilen\"\r\n\r\n"
       "16.01.2024;81,0;\r\nyesterday;80;\r\n",
       "line 7: the date \"yesterday\" is not understood"},
      // Blank lines after the byte-order mark: the first character tells the kind of file.
      {"\xEF\xBB\xBF\r\n\t\t\r\n{\"weight\": 80}\n", "this is a JSON file"},
      // Lines ended by a lone CR, as old Mac files have them.
      {"date,weight (kg)\r2024-01-15,82.5\r\r2024-01-16,81\ryesterday,80\r", "line 5: the date \"yesterday\""},
  };
  for (const Log& log : logs) {
    SCOPED_TRACE(log.text);
    WeightLog whole = ReadWeightLog(log.text, LogOptions{WeightUnit::Unknown, 0, 20240616});
    EXPECT_NE(whole.error.find(log.error), std::string::npos) << whole.error;
    // Size 1 puts an edge between any two bytes. Size 2 cuts the three-byte mark at the start, 3
    // ends exactly behind it, and 64 takes the shorter logs in one piece.
    for (std::size_t size : {1, 2, 3, 5, 64}) {
      SCOPED_TRACE(size);
      std::size_t at = 0;
      WeightLog pieces = ReadWeightLog(
          [&](std::string_view& piece, std::string&) {
            // substr throws when it starts past the end, so the start is held at the text's
            // length. Ten bytes in pieces of 3 start at 0, 3, 6 and 9; the next start of 12
            // becomes 10 and gives an empty piece. As the function returns true each time, that
            // empty piece is its sign of the end. The view points into log.text, which outlives
            // the reading.
            piece = std::string_view(log.text).substr(std::min(at, log.text.size()), size);
            at += size;
            return true;
          },
          LogOptions{WeightUnit::Unknown, 0, 20240616});
      EXPECT_EQ(pieces.error, whole.error);
      // The count of weights must agree as well, so a row lost or read twice at an edge is noticed
      // even when the message is the same.
      EXPECT_EQ(pieces.weightsRead, whole.weightsRead);
    }
  }
}

// The collector every reader feeds: units row by row, rounding half up, the
// range, the dates taken, and which weight of a day is kept.
TEST(DayCollector, KeepsOneWeightInPoundsPerDay) {
  constexpr WeightUnit kg = WeightUnit::Kilograms, lb = WeightUnit::Pounds, none = WeightUnit::Unknown;
  // Samples as a reader would deliver them, the unit given by option, and what must come out. In a
  // sample, seconds of -1 mean that the file gave no time of day, and the line number serves the
  // error messages.
  struct Case {
    const char* what;
    std::vector<WeightSample> samples;  // day, seconds, value, unit, line
    WeightUnit given;
    std::vector<LogDay> days;
    // The counters stand in the order in which the end of the test compares them: converted from
    // kilograms, rounded pounds, out of range, second of a day, date outside.
    int converted, rounded, outOfRange, second, outside;
    const char* error;
  };
  // Some of the numbers worked out: 81 kg is 178.57 lbs and counts as converted, not as rounded;
  // 150.5 goes up to 151 and 150.49 down to 150. In the range case 89.4 and 500.5 lbs and 40 kg
  // (88.2 lbs) all fall outside 90 to 500, yet still count as rounded or converted, and they do
  // not make the 90 a second weight.
  const Case cases[] = {
      {"units row by row, half up",
       {{20240101, -1, 81.0, kg, 2}, {20240102, -1, 150.5, lb, 3}, {20240103, -1, 150.49, lb, 4}},
       none, {{20240101, 179}, {20240102, 151}, {20240103, 150}}, 1, 2, 0, 0, 0, ""},
      {"the later time wins over the later row",
       {{20240101, 7 * 3600, 150, lb, 2}, {20240101, 6 * 3600, 160, lb, 3}, {20240101, -1, 170, lb, 4}},
       none, {{20240101, 150}}, 0, 0, 0, 2, 0, ""},
      {"no times: the last row of the day",
       {{20240101, -1, 150, lb, 2}, {20240101, -1, 151, lb, 3}, {20240102, -1, 152, lb, 4}},
       none, {{20240101, 151}, {20240102, 152}}, 0, 0, 0, 1, 0, ""},
      {"newest first: the first row of the day",
       {{20240102, -1, 152, lb, 2}, {20240101, -1, 151, lb, 3}, {20240101, -1, 150, lb, 4}},
       none, {{20240101, 151}, {20240102, 152}}, 0, 0, 0, 1, 0, ""},
      {"out of range left out, the day keeps the weight in range",
       {{20240101, -1, 89.4, lb, 2}, {20240101, -1, 500.5, lb, 3}, {20240101, 60, 40, kg, 4},
        {20240101, -1, 90, lb, 5}},
       none, {{20240101, 90}}, 1, 2, 3, 0, 0, ""},
      {"dates outside 1980 to today, and no day",
       {{19791231, -1, 150, lb, 2}, {20240617, -1, 150, lb, 3}, {20230229, -1, 150, lb, 4},
        {19800101, -1, 150, lb, 5}, {20240616, -1, 150, lb, 6}},
       none, {{19800101, 150}, {20240616, 150}}, 0, 0, 0, 0, 3, ""},
      {"a file that does not say takes the option",
       {{20240101, -1, 100, none, 2}}, kg, {{20240101, 220}}, 1, 0, 0, 0, 0, ""},
      {"a file that does not say needs the option",
       {{20240101, -1, 100, lb, 2}, {20240102, -1, 100, none, 7}}, none, {}, 0, 0, 0, 0, 0,
       "line 7: the file does not say whether the weights are kilograms or pounds: give --kg or --lb"},
      {"an option against the file",
       {{20240101, -1, 100, lb, 2}, {20240102, -1, 100, kg, 9}}, lb, {}, 0, 0, 0, 0, 0,
       "line 9: the weight is in kilograms in the file, the option says pounds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The date given is today for the collector: in the case on dates 20240616 itself is kept and
    // 20240617 is counted as outside.
    DayCollector collector = StartDays(20240616);
    // Samples go in by row order, which matters: without times the collector keeps the last row of
    // a day in a log that runs forward and the first row in one that runs newest first.
    for (const WeightSample& s : c.samples) CollectSample(collector, s);
    // The option comes in at the end, after the samples, and settles those without a unit: 100
    // with kilograms given becomes 220 (220.46 lbs). A sample whose own unit contradicts the
    // option is an error that names its line.
    WeightLog log = FinishDays(collector, c.given);
    if (*c.error != 0) {
      EXPECT_NE(log.error.find(c.error), std::string::npos) << log.error;
      EXPECT_TRUE(log.days.empty());
      // After an error the counters are not compared, so the zeros in those rows of the table say
      // nothing about them.
      continue;
    }
    EXPECT_EQ(log.error, "");
    ASSERT_EQ(log.days.size(), c.days.size());
    for (std::size_t i = 0; i < c.days.size(); ++i) {
      EXPECT_EQ(log.days[i].day, c.days[i].day);
      EXPECT_EQ(log.days[i].pounds, c.days[i].pounds);
    }
    EXPECT_EQ(log.convertedFromKilograms, c.converted);
    EXPECT_EQ(log.roundedPounds, c.rounded);
    EXPECT_EQ(log.outOfRange, c.outOfRange);
    EXPECT_EQ(log.secondOfDay, c.second);
    EXPECT_EQ(log.dateOutside, c.outside);
  }
}

// The dated export: the exact text, then Python's csv module and LibreOffice
// Calc read it, and an import of it gives the same weights back.
TEST(ExportCsv, IsReadBackWithDatesAndNumbers) {
  TempDir drive, work;
  // Two of the four records have weight 0, the no-weight mark, one between the weights and one at
  // the end. They must be left out of the file and counted in the message.
  Install(drive, DatabaseBytes(150, "Ann",
                               {{"12-31-1999", 200}, {"01-01-2000", 0}, {"01-02-2000", 95}, {"06-16-2024", 0}}));
  DataRun run = RunData({"--export-csv", "weights.csv"}, drive, "06-16-2024", work);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("exported: 2 weights to " + work.path() + "/weights.csv (2 no-weight marks left out)"),
            std::string::npos)
      << run.out;
  // Kilograms have one decimal: 200 lbs are 90.72 kg and give 90.7, 95 lbs are 43.09 kg and give
  // 43.1. Dates are year first, which a reader cannot confuse as month and day, and rows end in CR
  // LF.
  const std::string expected = "date,weight_lb,weight_kg\r\n1999-12-31,200,90.7\r\n2000-01-02,95,43.1\r\n";
  ASSERT_EQ(ReadFile(work / "weights.csv"), expected);

  // The two outside readers are tried where they are installed; on other machines the exact text
  // above and the import below still test the export.
  if (CommandAvailable("command -v python3")) {
    int status = 0;
    // newline='' hands the CR LF to Python's csv module untouched, as that module expects, so it
    // sees the line ends as they stand in the file.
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
    // Carriage returns are taken out, so the comparison below holds for either kind of line end in
    // the converted file.
    std::erase(dif, '\r');
    EXPECT_NE(dif.find("BOT\n1,0\n\"date\"\n1,0\n\"weight_lb\"\n1,0\n\"weight_kg\"\n-1,0\nBOT\n0,1999-12-31\nV\n0,200\nV\n0,90.7\nV\n"
                       "-1,0\nBOT\n0,2000-01-02\nV\n0,95\nV\n0,43.1\nV\n-1,0\nEOD"),
              std::string::npos)
        << dif;
  }

  // A fresh drive, so what the database holds afterwards comes from the exported file alone. No
  // unit option is given: the heading weight_lb has to tell the import the unit. The marks were
  // not exported and do not come back.
  TempDir again;
  Install(again);
  run = RunData({"--import", work / "weights.csv", "--name", "Ann", "--goal", "150"}, again, "06-16-2024", work);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(ReadFile(again / kDta), DatabaseBytes(150, "Ann", {{"12-31-1999", 200}, {"01-02-2000", 95}}));
}

TEST(ExportCsv, RefusesALinkTheProgramFolderAndWithoutADatabase) {
  TempDir drive, work;
  // At this point the drive has no SCALEPAD folder at all; the database for the other refusals is
  // installed after this one.
  DataRun run = RunData({"--export-csv", "weights.csv"}, drive, "06-16-2024", work);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("there is no C:\\BRODMARK\\SCALEPAD\\SCALEPAD.DTA to export"), std::string::npos) << run.out;

  Install(drive, DatabaseBytes(150, "Ann", {{"01-14-2024", 150}}));
  WriteFile(work / "target", "keep");
  ASSERT_EQ(std::system(("ln -s target " + Quote(work / "weights.csv")).c_str()), 0);
  run = RunData({"--export-csv", "weights.csv"}, drive, "06-16-2024", work);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("is a symbolic link"), std::string::npos) << run.out;
  // Writing through the link would have replaced this text, so the target is looked at as well as
  // the status.
  EXPECT_EQ(ReadFile(work / "target"), "keep");

  // Over the database itself, spelt another way.
  const std::string database = ReadFile(drive / kDta);
  // The path goes through ".." and has the file name in lower case, so comparing it as text with
  // the database's path would not find the match. It must be refused by where it leads.
  run = RunData({"--export-csv", drive / "BRODMARK/SCALEPAD/../SCALEPAD/scalepad.dta"}, drive, "06-16-2024", work);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("the program's own folder"), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(drive / kDta), database);
  // The plain spelling is tried too, as the other one could be refused merely for being odd.
  run = RunData({"--export-csv", drive / kDta}, drive, "06-16-2024", work);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFile(drive / kDta), database);
}

// The log's days go before and after a no-weight mark by date, and the
// next daily start finds today recorded: no second record of the day.
TEST(ImportBesideAMark, KeepsDateOrderAndTheDailyEntryAddsNoSecondRecord) {
  TempDir drive, work;
  Install(drive, DatabaseBytes(150, "Ann", {{"06-12-1995", 150}, {"06-15-1995", 0}}));
  WriteFile(drive / "BRODMARK/SCALEPAD/SCALEPAD.EXE", "");
  // One day on either side of the mark and one on it: 06-14 goes before the mark, 06-16 after it,
  // and the log's 148 for 06-15 must give way to the mark already there.
  WriteFile(work / "log.csv", "date,weight\n1995-06-14,149\n1995-06-15,148\n1995-06-16,151\n");
  DataRun run = RunData({"--import", "log.csv", "--lb"}, drive, "06-16-1995", work);
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string imported =
      DatabaseBytes(150, "Ann", {{"06-12-1995", 150}, {"06-14-1995", 149}, {"06-15-1995", 0}, {"06-16-1995", 151}});
  EXPECT_EQ(ReadFile(drive / kDta), imported);
  EXPECT_NE(run.out.find("days skipped: 1 already in the database"), std::string::npos) << run.out;

  ProgramRun daily;
  daily.arguments = {"0"};
  daily.workingDirectory = drive / "BRODMARK/SCALEPAD";
  daily.drives = {{'C', drive.path()}};
  daily.date = "06-16-1995";
  daily.mouse = false;
  // Were the day asked for again, this would record it a second time.
  daily.script = "type y\ntype 152\nkey Enter\nkey Enter\ntype x\n";
  // The run uses the drive the import has just written and the same date, so today's record is the
  // imported 151.
  RunResult r = RunHeadless(daily, 30);
  EXPECT_EQ(r.status, 0) << r.standardError;
  // Identical bytes show that the start recorded nothing; taking the scripted 152 would have
  // changed the file.
  EXPECT_EQ(ReadFile(drive / kDta), imported);
}

// A database cut short by an interrupted first run (no name and goal) takes
// the given ones and keeps the short file as the backup; without them it is
// refused, as a missing database is.
TEST(ImportIntoAShortDatabase, WritesTheGivenNameAndGoalOrRefuses) {
  // A file of no bytes, and one that breaks off after 2 + 13 + 4 + 11 = 30 bytes. The trace shows
  // which of the two failed by its size.
  const std::string shortFiles[] = {"", std::string(" 3") + std::string(13, ' ') + " 160" + std::string(11, ' ')};
  for (const std::string& bytes : shortFiles) {
    SCOPED_TRACE(std::to_string(bytes.size()) + " bytes");
    TempDir drive, work;
    Install(drive, "");
    // Written here because Install takes an empty string as no database, while this test needs the
    // file to exist even when it is empty.
    WriteFile(drive / kDta, bytes);
    WriteFile(work / "log.csv", "date,weight (lb)\n2024-01-15,150\n");
    DataRun refused = RunData({"--import", "log.csv"}, drive, "06-16-2024", work);
    EXPECT_EQ(refused.status, 1) << refused.out;
    EXPECT_NE(refused.out.find("holds no name and goal yet"), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("give --name NAME --goal LBS"), std::string::npos) << refused.out;
    // The import with a name below starts from this same file, so the refusal must have left it
    // alone.
    EXPECT_EQ(ReadFile(drive / kDta), bytes);

    DataRun run = RunData({"--import", "log.csv", "--name", "Ann", "--goal", "150"}, drive, "06-16-2024", work);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(ReadFile(drive / kDta), DatabaseBytes(150, "Ann", {{"01-15-2024", 150}}));
    // The short file is kept as the backup even when it holds no bytes: an existing file is backed
    // up whatever its length.
    EXPECT_EQ(ReadFile(drive / kBkk), bytes);
    // A short file has no name and goal to hold on to, so the output must not say that the
    // database kept its own.
    EXPECT_EQ(run.out.find("keeps its own"), std::string::npos) << run.out;
  }
}

// Nothing installed: --name and --goal make the install folder and the
// database in it; a refused import leaves no folder behind.
TEST(ImportOnAFreshMachine, MakesTheFolderAndTheDatabase) {
  TempDir drive, work;
  WriteFile(work / "log.csv", "date,weight (lb)\n2024-01-15,150\n");
  WriteFile(work / "bad.csv", "date,weight (lb)\n2024-01-15,x\nnot a date,150\n");
  DataRun refused = RunData({"--import", "bad.csv", "--name", "Ann", "--goal", "150"}, drive, "06-16-2024", work);
  EXPECT_EQ(refused.status, 1) << refused.out;
  // The outer folder is looked for, not just the one inside it, so a leftover empty BRODMARK fails
  // as well.
  EXPECT_FALSE(FileExists(drive / "BRODMARK"));

  // Same drive as the refused run, which must still be bare for the message about the new folder
  // to appear.
  DataRun run = RunData({"--import", "log.csv", "--name", "Ann", "--goal", "150"}, drive, "06-16-2024", work);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(ReadFile(drive / kDta), DatabaseBytes(150, "Ann", {{"01-15-2024", 150}}));
  EXPECT_NE(run.out.find("C:\\BRODMARK\\SCALEPAD was made for it"), std::string::npos) << run.out;
}

// The installation from the diskette that follows such an import keeps the
// database it finds, and the installed copy it starts reads its weights.
TEST(ImportOnAFreshMachine, TheInstallationThatFollowsFindsTheWeights) {
  TempDir drive, work, snapshots;
  WriteFile(work / "log.csv", "date,weight (lb)\n2024-06-01,152\n2024-06-08,151\n2024-06-15,150\n");
  DataRun run = RunData({"--import", "log.csv", "--name", "Ann", "--goal", "140"}, drive, "06-16-2024", work);
  ASSERT_EQ(run.status, 0) << run.out;
  // Taken before the installation, to compare with the database after it.
  const std::string imported = ReadFile(drive / kDta);

  ProgramRun start;
  start.drives = {{'A', DistPath("")}, {'C', drive.path()}};
  start.date = "06-16-2024";
  start.snapshots = snapshots.path();
  // Points the state folder at the temporary one, so that what the program may keep there does not
  // land in the home of whoever runs the tests.
  start.environment = {{"XDG_STATE_HOME", work.path()}};
  // Install (Y, Y, from drive A), leave AUTOEXEC.BAT alone, start the copy.
  start.script = "type Y\ntype Y\ntype A\ntype N\ntype N\nsnapshot started\n";
  RunResult r = RunHeadless(start);
  // The count of 3 comes from the three rows of the log; a database started anew by the
  // installation would not have them.
  EXPECT_TRUE(SnapshotShows(snapshots.path(), "started", "Because you have only 3 weights in your database"))
      << r.standardError;
  EXPECT_TRUE(FileExists(drive / "BRODMARK/SCALEPAD/SCALEPAD.EXE"));
  EXPECT_EQ(ReadFile(drive / kDta), imported);
}

// The permission bits of a file, with the set-id and sticky bits but without the file type. A
// missing file gives -1, which equals no real mode, so a comparison then fails instead of passing
// by chance.
int ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A database the import creates is the user's alone, as a first run's is,
// whatever the umask (and whatever a temporary left by a killed import had);
// a database it replaces keeps its mode.
TEST(ImportModes, ANewDatabaseIsPrivateAReplacedOneKeepsItsMode) {
  struct Case {
    const char* what;
    // A shell command that RunData puts before the program, not a number; it does not touch the
    // umask of the test process itself.
    const char* umask;
    bool installed;
    // The modes are chosen so that the umask alone cannot give the right answer: a file created
    // with 0666 would become 0644 under 022 and 0666 under 000, not 0600, and under 077 a new file
    // would lose the group's right to read that 0640 has.
    int existing;  // the database's mode before, -1 for none
    int expected;
  } cases[] = {
      {"first import on a fresh machine under umask 022", "umask 022", false, -1, 0600},
      {"new database in the installed folder under umask 000", "umask 000", true, -1, 0600},
      {"over a 0640 database under umask 077", "umask 077", true, 0640, 0640},
      {"over a 0600 database under umask 022", "umask 022", true, 0600, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir drive, work;
    if (c.installed) {
      Install(drive, c.existing >= 0 ? DatabaseBytes(150, "Ann", {{"01-14-2024", 150}}) : "");
      // Set with chmod after writing, so the mode does not depend on the umask under which the
      // tests are run.
      if (c.existing >= 0) chmod((drive / kDta).c_str(), mode_t(c.existing));
      // A temporary left behind with mode 0644. An import that opened and refilled it would pass
      // that mode on to the database when the file takes the database's name.
      WriteFile(drive / "BRODMARK/SCALEPAD/BRODMARK.$$$", "left by a killed import");
      chmod((drive / "BRODMARK/SCALEPAD/BRODMARK.$$$").c_str(), 0644);
    }
    WriteFile(work / "log.csv", "date,weight (lb)\n2024-01-15,150\n");
    DataRun run = RunData({"--import", "log.csv", "--name", "Ann", "--goal", "150"}, drive, "06-16-2024", work,
                          "UTC0", c.umask);
    ASSERT_EQ(run.status, 0) << run.out;
    // With a database in place the new day joins the old one, and the name and goal given as well
    // do no harm. Without one the log's day stands alone.
    EXPECT_EQ(ReadFile(drive / kDta), c.existing >= 0
                                          ? DatabaseBytes(150, "Ann", {{"01-14-2024", 150}, {"01-15-2024", 150}})
                                          : DatabaseBytes(150, "Ann", {{"01-15-2024", 150}}));
    EXPECT_EQ(ModeOf(drive / kDta), c.expected);
    EXPECT_FALSE(FileExists(drive / "BRODMARK/SCALEPAD/BRODMARK.$$$"));
  }
}

// The export follows the umask for a new file and keeps a replaced file's
// mode; the part file of an interrupted export goes at the next one.
TEST(ExportCsv, KeepsModesAndClearsAnInterruptedExport) {
  TempDir drive, work;
  Install(drive, DatabaseBytes(150, "Ann", {{"01-14-2024", 150}}));
  struct Case {
    const char* what;
    const char* umask;
    int existing;  // the target's mode before, -1 for none
    // A new file gets what the umask leaves of 0666: 0600 under 077 and 0644 under 022. For a
    // replaced file the old mode counts, even where the umask would allow more (0600 under 022) or
    // less (0640 under 077).
    int expected;
  } cases[] = {
      {"new under umask 077", "umask 077", -1, 0600},
      {"new under umask 022", "umask 022", -1, 0644},
      {"over a 0600 file under umask 022", "umask 022", 0600, 0600},
      {"over a 0640 file under umask 077", "umask 077", 0640, 0640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rounds share one work folder, so the export of the round before has to go, or the cases
    // for a new file would replace one. In the first round there is nothing to remove, which is no
    // error for this call.
    std::filesystem::remove(work / "weights.csv");
    if (c.existing >= 0) {
      WriteFile(work / "weights.csv", "old");
      chmod((work / "weights.csv").c_str(), mode_t(c.existing));
    }
    // The name of the export's target with a part suffix behind it, written afresh in each round.
    // The export has to clear it although another run made it.
    WriteFile(work / "weights.csv.part-Ab12Cd", "left by a killed export");
    DataRun run = RunData({"--export-csv", "weights.csv"}, drive, "06-16-2024", work, "UTC0", c.umask);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(ModeOf(work / "weights.csv"), c.expected);
    // 150 lbs are 68.04 kg; the decimal is written even when it is zero.
    EXPECT_EQ(ReadFile(work / "weights.csv"), "date,weight_lb,weight_kg\r\n2024-01-14,150,68.0\r\n");
    EXPECT_FALSE(FileExists(work / "weights.csv.part-Ab12Cd"));
  }
}

// A database or backup of SCALEPAD is never an export's target, in any
// folder and however its name is spelt.
TEST(ExportCsv, RefusesTheProgramsDataFilesAnywhere) {
  TempDir drive, work;
  Install(drive, DatabaseBytes(150, "Ann", {{"01-14-2024", 150}}));
  MakeDirectories(drive / "WORK");
  // The names vary in letter case, extension and folder, and one has a base name other than
  // SCALEPAD, so the refusal cannot rest on the installed database's path.
  const std::string targets[] = {drive / "WORK/SCALEPAD.DTA", work / "scalepad.bak",     work / "Scalepad.Bkk",
                                 drive / "WORK/example.dta", work / "SCALEPAD.dta",
                                 work / "C:\\WORK\\SCALEPAD.DTA"};  // a DOS path taken as a host name
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    // The target exists with known text before the run, so the check after it would notice a file
    // that was emptied or replaced before the refusal.
    WriteFile(target, "a database of its own");
    DataRun run = RunData({"--export-csv", target}, drive, "06-16-2024", work);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("is named as a database or backup of SCALEPAD"), std::string::npos) << run.out;
    EXPECT_EQ(ReadFile(target), "a database of its own");
  }
}

}  // namespace
