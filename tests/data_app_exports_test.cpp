// The apps' exports as they write them (Apple Health's export.xml and
// export.zip, Fitbit's weight JSON alone, in a folder or in a Takeout zip):
// the weights each yields, and the refusals that say what the file is.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

#include "launcher/import/app_exports.h"
#include "tests/support/run_program.h"

namespace {

using namespace testing_support;
using Days = std::vector<std::pair<std::string, int>>;

// One file to lay out for a test. The path is relative with forward slashes, because it serves
// both as a member name inside an archive and as a path below a temporary folder.
struct File {
  std::string path;
  std::string bytes;
};

// Packs `files` into a zip archive at `path`, each deflated unless `store`.
void WriteZip(const std::string& path, const std::vector<File>& files, bool store = false) {
  // A failed ASSERT in this helper returns from the helper only, so the calling test goes on and
  // then fails on the archive it cannot read.
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  for (const File& file : files) {
    // The last argument 0 leaves the bytes with the caller. libzip reads them only when the
    // archive is closed, so `files` must stay alive and unchanged until zip_close.
    zip_source_t* source = zip_source_buffer(archive, file.bytes.data(), file.bytes.size(), 0);
    zip_int64_t index = zip_file_add(archive, file.path.c_str(), source, ZIP_FL_OVERWRITE);
    // zip_file_add gives -1 on failure, which the cast below would turn into a huge index, so the
    // check has to come first.
    ASSERT_GE(index, 0);
    zip_set_file_compression(archive, zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  // This is the step that compresses and writes the data. Errors in the queued entries can first
  // show here.
  ASSERT_EQ(zip_close(archive), 0);
}

// Lays the same files out as a plain folder tree. Parent folders are made first, since paths such
// as those of the Takeout case lie several levels deep.
void WriteFiles(const TempDir& dir, const std::vector<File>& files) {
  for (const File& file : files) {
    MakeDirectories(std::filesystem::path(dir / file.path).parent_path().string());
    WriteFile(dir / file.path, file.bytes);
  }
}

// A unit other than these two gives "?", so a sample handed over unconverted, in stones for
// example, would fail the comparison with the expected text.
std::string UnitName(WeightUnit unit) {
  return unit == WeightUnit::Kilograms ? "kg" : unit == WeightUnit::Pounds ? "lb" : "?";
}

// "YYYYMMDD seconds value unit line N", one per sample.
struct Collected {
  // The samples in the order the reader delivered them. The tests compare this order too.
  std::vector<std::string> samples;
  AppExportRead read;
};

// Runs the reader and turns each sample into one line of text, so that a failed comparison shows
// readable values. Samples delivered before an error stay in the result beside the error.
// `unstated` is the unit for weights whose file names none.
Collected Read(const std::string& path, WeightUnit unstated = WeightUnit::Pounds) {
  Collected collected;
  collected.read = ReadAppExport(
      path,
      [&](const WeightSample& s) {
        char text[96];
        // Four decimals hide the rounding noise of a unit conversion: 11.5 st times 14 prints as
        // 161.0000. Seconds count from midnight, so 07:30:00 prints as 27000.
        std::snprintf(text, sizeof text, "%d %d %.4f %s line %ld", s.day, s.seconds, s.value,
                      UnitName(s.unit).c_str(), s.line);
        collected.samples.push_back(text);
      },
      unstated);
  return collected;
}

// Keeps spaces and other special characters of a path from the shell. The text itself must hold no
// single quote, which would end the quoting early.
std::string Quote(const std::string& text) { return "'" + text + "'"; }

// scalepad-data --import PATH --name Ann --goal 150 [--kg] on a drive C with
// SCALEPAD installed and no database yet, on 06-16-2024: its status and output.
std::pair<int, std::string> Import(const TempDir& c, const std::string& path, bool kilograms = false) {
  // The folder alone stands for the installation; kDta names the database expected to appear in
  // it.
  MakeDirectories(c / "BRODMARK/SCALEPAD");
  // env -i drops the environment of the test run, so settings of the developer's own shell cannot
  // change the result. The date is fixed for the same reason. "2>&1" comes after the redirection
  // to the log, so that both streams land in it.
  std::string command = "env -i PATH=/usr/bin:/bin SCALEPAD_DRIVE_C=" + Quote(c.path()) +
                        " SCALEPAD_DATE=06-16-2024 " + Quote(SCALEPAD_DATA_PROGRAM) + " --import " + Quote(path) +
                        " --name Ann --goal 150" + (kilograms ? " --kg" : "") + " > " + Quote(c / "run.log") +
                        " 2>&1";
  // std::system returns a wait status, not an exit code, hence the unpacking below; -1 stands for
  // a shell that did not exit normally. The log is complete once the call returns.
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(c / "run.log")};
}

const char* const kDta = "BRODMARK/SCALEPAD/SCALEPAD.DTA";

const std::string kHealthXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE HealthData [\n"
    "<!ELEMENT HealthData (ExportDate,Me,(Record|Correlation|Workout|ActivitySummary|ClinicalRecord)*)>\n"
    "<!ATTLIST HealthData\n"
    "  locale CDATA #REQUIRED\n"
    ">\n"
    "]>\n"
    "<HealthData locale=\"en_US\">\n"
    " <ExportDate value=\"2024-02-10 09:00:00 -0800\"/>\n"
    " <Me HKCharacteristicTypeIdentifierDateOfBirth=\"\" "
    "HKCharacteristicTypeIdentifierBiologicalSex=\"HKBiologicalSexNotSet\"/>\n"
    " <Record type=\"HKQuantityTypeIdentifierStepCount\" sourceName=\"Phone\" unit=\"count\" "
    "creationDate=\"2024-02-06 08:00:00 -0800\" startDate=\"2024-02-06 07:00:00 -0800\" "
    "endDate=\"2024-02-06 07:10:00 -0800\" value=\"412\"/>\n"
    " <Record type=\"HKQuantityTypeIdentifierBodyMass\" sourceName=\"Scale &amp; Co\" sourceVersion=\"2.1\" "
    "unit=\"lb\" creationDate=\"2024-02-06 07:31:02 -0800\" startDate=\"2024-02-06 07:30:00 -0800\" "
    "endDate=\"2024-02-06 07:30:00 -0800\" value=\"165.2\">\n"
    "  <MetadataEntry key=\"HKWasUserEntered\" value=\"1\"/>\n"
    " </Record>\n"
    " <Record type=\"HKQuantityTypeIdentifierBodyMass\" sourceName=\"Health\" unit=\"kg\" "
    "creationDate=\"2024-02-07 23:59:00 +0100\" startDate=\"2024-02-07 23:50:00 +0100\" "
    "endDate=\"2024-02-07 23:50:00 +0100\" value=\"74.9\"/>\n"
    " <Correlation type=\"HKCorrelationTypeIdentifierBloodPressure\" startDate=\"2024-02-08 07:00:00 -0800\">\n"
    "  <Record type=\"HKQuantityTypeIdentifierBodyMass\" unit=\"lb\" startDate=\"2024-02-08 07:00:00 -0800\" "
    "value=\"170\"/>\n"
    " </Correlation>\n"
    " <Record type=\"HKQuantityTypeIdentifierBodyMass\" sourceName=\"Scale\" unit=\"st\" "
    "startDate=\"2024-02-09 06:15:30 +0000\" value=\"11.5\"/>\n"
    " <Workout workoutActivityType=\"HKWorkoutActivityTypeWalking\" duration=\"30\"/>\n"
    " <Record type=\"HKQuantityTypeIdentifierHeartRate\" unit=\"count/min\" "
    "startDate=\"2024-02-09 06:20:00 +0000\" value=\"61\"/>\n"
    "</HealthData>\n";

// Day and time are taken as written, without applying the offset: 23:50:00 +0100 stays 85800
// seconds on 02-07. The weight in stones arrives as pounds, 11.5 x 14 = 161, while kilograms stay
// kilograms.
const std::vector<std::string> kHealthSamples = {"20240206 27000 165.2000 lb line 12",
                                                 "20240207 85800 74.9000 kg line 15",
                                                 "20240209 22530 161.0000 lb line 19"};

// Fitbit writes its entries spread over lines; the line is the entry's first.
const std::string kFitbitMay =
    "[{\n"
    "  \"logId\" : 1431939600000,\n"
    "  \"weight\" : 165.2,\n"
    "  \"bmi\" : 23.71,\n"
    "  \"date\" : \"05/18/15\",\n"
    "  \"time\" : \"07:30:00\",\n"
    "  \"source\" : \"API\"\n"
    "},{\n"
    "  \"logId\" : 1432079999000,\n"
    "  \"weight\" : 164,\n"
    "  \"bmi\" : 23.57,\n"
    "  \"fat\" : 21.5,\n"
    "  \"date\" : \"05/19/15\",\n"
    "  \"time\" : \"23:59:59\",\n"
    "  \"source\" : \"Aria\"\n"
    "}]\n";
// A whole entry on one line, in a second file, so that the Takeout cases have two files to put
// together.
const std::string kFitbitJune =
    "[{\"logId\":1433228400000,\"weight\":163.8,\"bmi\":23.5,\"date\":\"06/02/15\",\"time\":\"07:00:00\","
    "\"source\":\"Web\"}]";
// Entries without a weight or a date. Among the Takeout files this one is passed over without
// being counted; opened alone it is refused.
const std::string kFitbitSteps = "[{\"dateTime\":\"05/18/15 00:00:00\",\"value\":\"12\"}]";

const std::vector<std::string> kFitbitSamples = {"20150518 27000 165.2000 lb line 1",
                                                 "20150519 86399 164.0000 lb line 8",
                                                 "20150602 25200 163.8000 lb line 1"};

// The database holds whole pounds, rounded to the nearest: 165.2 becomes 165 and 163.8 becomes
// 164.
const Days kFitbitDays = {{"05-18-2015", 165}, {"05-19-2015", 164}, {"06-02-2015", 164}};
// 74.9 kg is 165.1 lb; 11.5 st is 161 lb.
const Days kHealthDays = {{"02-06-2024", 165}, {"02-07-2024", 165}, {"02-09-2024", 161}};

const std::vector<File> kTakeout = {
    {"Takeout/archive_browser.html", "<html></html>"},
    {"Takeout/Fitbit/Global Export Data/weight-2015-06-01.json", kFitbitJune},
    {"Takeout/Fitbit/Global Export Data/steps-2015-05-18.json", kFitbitSteps},
    {"Takeout/Fitbit/Global Export Data/weight-2015-05-01.json", kFitbitMay},
};

// One export with what both tests below expect of it: the samples straight from the reader, and
// the days after a full import.
struct ExportCase {
  const char* name;
  std::vector<File> files;
  const char* zip;   // "": the files as they are; else packed into this archive
  const char* open;  // the path handed to the reader
  // The unit for weights the file gives without one. Kilograms also makes the import test pass
  // --kg.
  WeightUnit unstated;
  const char* format;
  std::vector<std::string> samples;
  // Records the reader counts as something other than a weight; when above 0, the import summary
  // must report them.
  long otherRecords;
  Days days;  // the database `scalepad --import` makes of it
};

// The same Fitbit file is read in both units: 165.2 kg is 364.2 lb, stored as 364, and 164 kg is
// 361.6 lb, stored as 362. An entry with its own weightUnit overrides the default: 74.5 kg is
// 164.2 lb, stored as 164. That entry also shows year 99 read as 1999 and a time without seconds.
// The table copies the constants above, which must stay defined before it, as they are initialised
// from top to bottom.
const ExportCase kExportCases[] = {
    {"AppleHealthXml", {{"export.xml", kHealthXml}}, "", "export.xml", WeightUnit::Pounds, "Apple Health export",
     kHealthSamples, 2, kHealthDays},
    {"AppleHealthZip",
     {{"apple_health_export/export_cda.xml", "<?xml version=\"1.0\"?><ClinicalDocument/>"},
      {"apple_health_export/workout-routes/route_2024-02-06.gpx", "<gpx/>"},
      {"apple_health_export/export.xml", kHealthXml}},
     "export.zip", "export.zip", WeightUnit::Pounds, "Apple Health export", kHealthSamples, 2, kHealthDays},
    {"AppleHealthUnpackedFolder",
     {{"apple_health_export/export.xml", kHealthXml}, {"apple_health_export/export_cda.xml", "<x/>"}}, "",
     "apple_health_export", WeightUnit::Pounds, "Apple Health export", kHealthSamples, 2, kHealthDays},
    {"FitbitJsonInTheAccountsPounds", {{"weight-2015-05-01.json", kFitbitMay}}, "", "weight-2015-05-01.json",
     WeightUnit::Pounds, "Fitbit weight export",
     {kFitbitSamples[0], kFitbitSamples[1]}, 0, {{"05-18-2015", 165}, {"05-19-2015", 164}}},
    {"FitbitJsonInKilogramsWhenTheUserSaysSo", {{"weight-2015-05-01.json", kFitbitMay}}, "",
     "weight-2015-05-01.json", WeightUnit::Kilograms, "Fitbit weight export",
     {"20150518 27000 165.2000 kg line 1", "20150519 86399 164.0000 kg line 8"}, 0,
     {{"05-18-2015", 364}, {"05-19-2015", 362}}},
    {"FitbitJsonStatingItsUnitWithATwoDigitYear",
     {{"w.json", "[{\"logId\":1,\"weight\":74.5,\"weightUnit\":\"kg\",\"date\":\"01/02/99\",\"time\":\"06:00\"}]"}},
     "", "w.json", WeightUnit::Pounds, "Fitbit weight export", {"19990102 21600 74.5000 kg line 1"}, 0,
     {{"01-02-1999", 164}}},
    {"FitbitFolderOfAnUnpackedTakeout", kTakeout, "", "Takeout", WeightUnit::Pounds, "Fitbit weight export",
     kFitbitSamples, 0, kFitbitDays},
    {"FitbitTakeoutZip", kTakeout, "takeout-20250101T000000Z-001.zip", "takeout-20250101T000000Z-001.zip",
     WeightUnit::Pounds, "Fitbit weight export (Google Takeout)", kFitbitSamples, 0, kFitbitDays},
};

// GoogleTest finds this by the argument's type and prints the case name on a failure, in place of
// a dump of the structure's raw bytes.
void PrintTo(const ExportCase& c, std::ostream* out) { *out << c.name; }

class AppExport : public ::testing::TestWithParam<ExportCase> {};

// Checks the reader by itself, without the program. The vector comparison covers value, unit, day,
// time, line and order at once; the record count must equal the number of samples delivered.
TEST_P(AppExport, YieldsEachWeightWithItsUnitDayTimeAndLine) {
  const ExportCase& c = GetParam();
  TempDir dir;
  if (*c.zip != '\0')
    WriteZip(dir / c.zip, c.files);
  else
    WriteFiles(dir, c.files);
  Collected got = Read(dir / c.open, c.unstated);
  EXPECT_TRUE(got.read.recognised);
  EXPECT_EQ(got.read.error, "");
  EXPECT_EQ(got.read.format, c.format);
  EXPECT_EQ(got.samples, c.samples);
  EXPECT_EQ(got.read.records, long(c.samples.size()));
  EXPECT_EQ(got.read.otherRecords, c.otherRecords);
}

// The same export through `scalepad --import`: the database it makes and the
// summary naming the format.
TEST_P(AppExport, ImportsIntoANewDatabase) {
  const ExportCase& c = GetParam();
  // The export and drive C are in separate folders, so the import starts from a drive without a
  // database.
  TempDir dir, drive;
  if (*c.zip != '\0')
    WriteZip(dir / c.zip, c.files);
  else
    WriteFiles(dir, c.files);
  auto [status, out] = Import(drive, dir / c.open, c.unstated == WeightUnit::Kilograms);
  ASSERT_EQ(status, 0) << out;
  std::string read = "read: " + std::string(c.format) + ", " + std::to_string(c.samples.size()) + " weights from " +
                     (dir / c.open) + "\n";
  // The line is expected only when something was passed over. With a count of 0 the test does not
  // look for it.
  if (c.otherRecords > 0)
    read += "passed over: " + std::to_string(c.otherRecords) + " rows of other tables or other measurements\n";
  EXPECT_NE(out.find(read), std::string::npos) << read << out;
  EXPECT_NE(out.find("days added: " + std::to_string(c.days.size()) + "\n"), std::string::npos) << out;
  // Goal and name are the ones Import passes on the command line. The whole file is compared, so a
  // surplus or missing day fails as well.
  EXPECT_EQ(ReadFile(drive / kDta), DatabaseBytes(150, "Ann", c.days));
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, AppExport, ::testing::ValuesIn(kExportCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  const char* file;
  std::string bytes;
  // False means the reader makes no claim on the file and reports no error, so that another reader
  // can try it. True with an error means the file's kind was identified and refused.
  bool recognised;
  std::string error;  // the whole message
};

const char* const kLaughs =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE HealthData [\n"
    " <!ENTITY lol \"lol\">\n"
    " <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
    "]>\n"
    "<HealthData>&lol2;</HealthData>\n";

std::string Health(const std::string& record) {
  return "<?xml version=\"1.0\"?>\n<HealthData locale=\"en_US\">\n" + record + "\n</HealthData>\n";
}

const RefusalCase kRefusals[] = {
    {"CsvIsLeftToTheCsvReader", "log.csv", "Date,Weight\n2024-01-15,180\n", false, ""},
    {"XmlOfAnotherApp", "route.gpx", "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"><trk/></gpx>\n", true,
     "this is an XML file that is not an Apple Health export (it holds <gpx>, not <HealthData>)"},
    {"EntityDeclarationsAreNeverExpanded", "export.xml", kLaughs, true,
     "line 3: the file declares an entity (lol): SCALEPAD does not expand entities, and an Apple Health "
     "export has none"},
    {"BodyMassValueNotANumber", "export.xml",
     Health(" <Record type=\"HKQuantityTypeIdentifierBodyMass\" unit=\"lb\" "
            "startDate=\"2024-02-06 07:30:00 -0800\" value=\"165,2\"/>"),
     true, "line 3: a body-mass record whose value \"165,2\" is not a number"},
    {"BodyMassDateNotADate", "export.xml",
     Health(" <Record type=\"HKQuantityTypeIdentifierBodyMass\" unit=\"lb\" startDate=\"2024-02-30 07:30:00\" "
            "value=\"165\"/>"),
     true,
     "line 3: a body-mass record whose startDate \"2024-02-30 07:30:00\" is not a date such as 2024-02-06 "
     "07:30:00 -0800"},
    {"BodyMassInAnUnknownUnit", "export.xml",
     Health(" <Record type=\"HKQuantityTypeIdentifierBodyMass\" unit=\"mg\" startDate=\"2024-02-06\" "
            "value=\"1\"/>"),
     true, "line 3: a body-mass record in \"mg\", a unit SCALEPAD does not read (it reads kg, g, lb, st and oz)"},
    {"XmlCutShort", "export.xml",
     "<?xml version=\"1.0\"?>\n<HealthData>\n <Record type=\"HKQuantityTypeIdentifierBodyMass\" unit=\"lb\" "
     "startDate=\"2024-02-06\" value=\"165\"/>\n <Record type=\"HKQuantityTypeIdentifierBodyMass\" unit=",
     true, "line 4: the XML is damaged here (unclosed token)"},
    {"JsonObjectIsNoFitbitFile", "data.json", "{\"weight\": 165}", true,
     "this is a JSON file that is not a Fitbit weight export (Fitbit writes an array of weight entries, not "
     "one object)"},
    {"JsonOfOtherRecords", "steps-2015-05-18.json", kFitbitSteps, true,
     "this is a JSON file that is not a Fitbit weight export (its entries have no \"weight\" and \"date\")"},
    {"FitbitDateNotADate", "weight-2015-05-01.json",
     "[{\"weight\":165,\"date\":\"05/18/15\"},\n{\"weight\":166,\n\"date\":\"13/45/15\"}]", true,
     "line 2: the date \"13/45/15\" is not a date such as 05/18/15"},
    {"FitbitWeightAsText", "weight-2015-05-01.json", "[\n{\"weight\":\"165\",\"date\":\"05/18/15\"}]", true,
     "line 2: the weight \"165\" is not a number"},
    {"FitbitWeightBeyondAnyNumber", "weight-2015-05-01.json", "[{\"weight\":1e400,\"date\":\"05/18/15\"}]", true,
     "line 1: the JSON is damaged here (number overflow parsing '1e400')"},
    {"FitbitJsonCutShort", "weight-2015-05-01.json", "[{\"weight\":165,\"date\":\"05/18/15\"},\n{\"wei", true,
     "line 2: the JSON is damaged here (syntax error while parsing object key - invalid string: missing closing "
     "quote; last read: '\"wei'; expected string literal)"},
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class AppExportRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(AppExportRefusal, SaysWhatTheFileIs) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / c.file, c.bytes);
  Collected got = Read(dir / c.file);
  EXPECT_EQ(got.read.recognised, c.recognised);
  EXPECT_EQ(got.read.error, c.error);
  // A file left to another reader has no refusal to look for in the program's output, so the
  // import half applies only to recognised files.
  if (!c.recognised) return;
  // `scalepad --import` says so and makes no database.
  TempDir drive;
  // The same message must reach the user with the path in front. The comparison covers the whole
  // output, so any extra line fails too.
  auto [status, out] = Import(drive, dir / c.file);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "scalepad: " + (dir / c.file) + ": " + c.error + "; nothing was changed\n");
  EXPECT_FALSE(FileExists(drive / kDta));
}

// The prefix makes this suite Files/AppExportRefusal, separate from the plain AppExportRefusal
// test below.
INSTANTIATE_TEST_SUITE_P(Files, AppExportRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Archives and folders: what they lack or where they are damaged, named by
// the member; a link is never followed.
TEST(AppExportRefusal, ArchivesFoldersAndLinks) {
  TempDir dir;
  WriteZip(dir / "photos.zip", {{"IMG_0001.txt", "not a photo"}});
  EXPECT_EQ(Read(dir / "photos.zip").read.error,
            "this zip archive holds neither an Apple Health export.xml nor Fitbit weight-YYYY-MM-DD.json files: "
            "unpack the file you mean and import that");

  MakeDirectories(dir / "empty");
  // A folder counts as recognised even when nothing in it fits, so the user gets a message about
  // the folder.
  Collected empty = Read(dir / "empty");
  EXPECT_TRUE(empty.read.recognised);
  EXPECT_EQ(empty.read.error,
            "this folder holds neither an Apple Health export.xml nor Fitbit weight-YYYY-MM-DD.json files");

  // The first entry is a good one and the second is an array. The message names the file relative
  // to the opened folder, hence "Fitbit/" without "takeout/".
  WriteFiles(dir, {{"takeout/Fitbit/weight-2015-05-01.json", "[{\"weight\":165,\"date\":\"05/18/15\"},\n[1]]"}});
  EXPECT_EQ(Read(dir / "takeout").read.error,
            "Fitbit/weight-2015-05-01.json: this is a JSON file that is not a Fitbit weight export (its array "
            "holds arrays, not weight entries)");

  // One byte of a stored entry changed: the archive's checksum refuses it.
  WriteZip(dir / "export.zip", {{"apple_health_export/export.xml", kHealthXml}}, true);
  std::string archive = ReadFile(dir / "export.zip");
  // The text can be found in the archive's bytes only because the entry was stored, not deflated.
  std::size_t at = archive.find("value=\"74.9\"");
  ASSERT_NE(at, std::string::npos);
  // value=" takes 7 characters, so offset 8 is the second digit and 74.9 becomes 78.9. The XML
  // stays well formed and the weight plausible, which leaves the checksum as the only sign of the
  // change.
  archive[at + 8] = '8';
  WriteFile(dir / "export.zip", archive);
  Collected damaged = Read(dir / "export.zip");
  EXPECT_EQ(damaged.read.error,
            "apple_health_export/export.xml: cannot be unpacked to its end: the archive is damaged (CRC error)");

  WriteFile(dir / "real.xml", kHealthXml);
  std::filesystem::create_symlink(dir / "real.xml", dir / "link.xml");
  // The link points to a good export, so an unrecognised result without samples shows that the
  // link itself was judged, not its target.
  Collected link = Read(dir / "link.xml");
  EXPECT_FALSE(link.read.recognised);
  EXPECT_TRUE(link.samples.empty());

  // One real file, reachable by two more ways: a link to the file under a June name, and a link to
  // its folder. Following either would deliver the May entries again, so exactly two samples are
  // expected.
  WriteFiles(dir, {{"linked/Fitbit/real/weight-2015-05-01.json", kFitbitMay}});
  std::filesystem::create_symlink(dir / "linked/Fitbit/real/weight-2015-05-01.json",
                                  dir / "linked/weight-2015-06-01.json");
  std::filesystem::create_directory_symlink(dir / "linked/Fitbit/real", dir / "linked/Fitbit/again");
  EXPECT_EQ(Read(dir / "linked").samples, (std::vector<std::string>{kFitbitSamples[0], kFitbitSamples[1]}));
}

}  // namespace
