/*
 * Holds the table of operations that write files, the sandbox they run in, and the checks on what
 * they leave. Each entry gives a starting database, further files, arguments and script events.
 * The sandbox lays these out as drive folders, and its runs leave their changes there, so a later
 * run in the same sandbox starts from what the earlier one left. Files and Database read the
 * result back, for the entries' own filesProblem checks and for WholenessProblem, which judges a
 * database's bytes.
 */
#include "tests/support/write_operations.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "install/diskette_files.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {

using Days = std::vector<std::pair<std::string, int>>;

// Twelve weights, 06-03-1995 to 06-14-1995: enough that the menu shows no
// "only a few weights" notice first. Record 2 carries printer settings,
// which no operation of the main program may alter.
Days TwelveDays() {
  Days days;
  for (int d = 3; d <= 14; ++d) {
    std::string date = "06-" + std::string(d < 10 ? "0" : "") + std::to_string(d) + "-1995";
    // The weights cycle through 150 to 153, so neighbouring days differ: day 3 has 153, day 4 has
    // 150 and day 14 has 152.
    days.push_back({date, 150 + d % 4});
  }
  return days;
}

// Exactly 11 bytes, the room record 2 has after the goal: five letters, four blanks, the digit and
// the last byte.
const std::string kPrinter = "EPSON    3\x01";

// The extra days are appended without sorting, so they must be later than 06-14-1995 and in order
// themselves to keep the database in date order.
std::string Base(Days extra = {}) {
  Days days = TwelveDays();
  days.insert(days.end(), extra.begin(), extra.end());
  return DatabaseBytes(150, "Ann", days, kPrinter);
}

// Here `downs` counts the Down keys, not the entry: 0 takes the first entry of the menu and 2 the
// third. The events in `then` follow directly after the Enter.
std::vector<std::string> Menu(char title, int downs, std::vector<std::string> then) {
  std::vector<std::string> events = {std::string("type ") + title};
  for (int i = 0; i < downs; ++i) events.push_back("key Down");
  events.push_back("key Enter");
  events.insert(events.end(), then.begin(), then.end());
  return events;
}

// What the print program needs beside the main program: its own program
// file (an empty one runs the built program) and the printer list and
// driver library of the distribution.
std::map<std::string, std::string> PrintFiles() {
  return {{"C/BRODMARK/SCALEPAD/CHARTOUT.EXE", ""},
          {"C/BRODMARK/SCALEPAD/PRINTERS.TXT", ReadFile(DistPath("PRINTERS.TXT"))},
          {"C/BRODMARK/SCALEPAD/PRINTDRV.LIB", ReadFile(DistPath("PRINTDRV.LIB"))}};
}

// A distribution diskette in A: of small stand-ins for the 28 files (one
// of them 5000 bytes, copied in three pieces), and an earlier install's
// older README.TXT.
std::map<std::string, std::string> Diskette() {
  std::map<std::string, std::string> files;
  for (const char* name : distributionList)
    files[std::string("A/") + name] = std::string("new ") + name + "\r\n";
  files["A/MANUAL.TXT"] = std::string(5000, 'm');
  files["C/BRODMARK/SCALEPAD/README.TXT"] = "the old README\r\n";
  return files;
}

// The boot file is the old one or the whole new one; the saved copy is the
// older saved copy until the old boot file has been copied whole, and that
// copy once the new boot file stands. The temporary file goes after a
// failure (a power-off may leave it).
std::string BootFileProblem(const WriteOperation::Files& before, const WriteOperation::Files& after,
                            const WriteOperation::Files& done, bool crashed) {
  auto get = [](const WriteOperation::Files& files, const char* path) {
    auto it = files.find(path);
    return it == files.end() ? std::string("<none>") : it->second;
  };
  const std::string oldBoot = get(before, "C/AUTOEXEC.BAT"), newBoot = get(done, "C/AUTOEXEC.BAT");
  const std::string boot = get(after, "C/AUTOEXEC.BAT"), saved = get(after, "C/AUTOEXEC.SVD");
  // The undisturbed run is judged first, because the checks below take its boot file as the whole
  // new one. Were it equal to the old file, they could not tell a finished change from none.
  if (newBoot == oldBoot) return "the undisturbed run left the boot file as it was";
  if (get(done, "C/AUTOEXEC.SVD") != oldBoot) return "the undisturbed run saved no copy of the old boot file";
  if (boot != oldBoot && boot != newBoot) return "boot file torn: |" + boot + "|";
  // The old boot file must be saved before the new one takes its place; otherwise a stop between
  // the two steps would lose the user's original.
  if (boot == newBoot && saved != oldBoot) return "the new boot file stands without the old one saved: |" + saved + "|";
  if (saved != oldBoot && saved != get(before, "C/AUTOEXEC.SVD")) return "saved copy torn: |" + saved + "|";
  if (!crashed && after.count("C/AUTOEXEC.$$$")) return "the temporary boot file stays behind";
  return "";
}

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// The entries use designated initializers, so a field not named keeps the default that
// WriteOperation gives it.
std::vector<WriteOperation> BuildTable() {
  std::vector<WriteOperation> ops;
  auto add = [&](WriteOperation op) { ops.push_back(std::move(op)); };
  const std::vector<std::string> weigh = {"type y", "type 150", "key Enter", "key Enter", "type x"};

  add({.name = "DailyWeight", .database = Base(), .events = weigh});
  add({.name = "NoWeightMark", .database = Base(), .events = {"type n", "key Enter"}});
  // The next day the old mark goes (record 1 only); Later writes nothing more.
  add({.name = "DropOldMark", .database = Base({{"06-15-1995", 0}}), .events = {"type l", "key Enter"}});
  // The weight of that day then goes over the old mark's record.
  add({.name = "WeightOverOldMark", .database = Base({{"06-15-1995", 0}}), .events = weigh,
       .alsoWhole = {Base()}});
  add({.name = "MenuRemoveLastWeight", .database = Base(), .arguments = {"M"},
       .events = Menu('W', 2, {"type Y", "key Enter", "key Enter"}), .menu = true});
  add({.name = "MenuRemoveMark", .database = Base({{"06-16-1995", 0}}), .arguments = {"M"},
       .events = Menu('W', 2, {"type Y"}), .menu = true});
  {
    // With a single weight the menu opens behind a notice, which this Enter answers before the hot
    // letter is typed. Base() has enough weights to need no such key.
    std::vector<std::string> events = {"key Enter"};  // the few-weights notice
    auto rest = Menu('W', 2, {"key Enter"});
    events.insert(events.end(), rest.begin(), rest.end());
    add({.name = "MenuRemoveOnlyWeight",
         .database = DatabaseBytes(150, "Ann", {{"06-14-1995", 151}}, kPrinter),
         .arguments = {"M"}, .events = events, .menu = true});
  }
  add({.name = "ProfileSave", .database = Base(), .arguments = {"P"},
       .events = {"type Bob", "key Enter", "type 140", "key Enter", "type y"}});
  add({.name = "MenuGoal", .database = Base(), .arguments = {"M"},
       .events = Menu('W', 1, {"type x", "type 140", "key Enter"}), .menu = true});
  add({.name = "MenuName", .database = Base(), .arguments = {"M"},
       .events = Menu('F', 1, {"type Bob", "key Enter"}), .menu = true});
  add({.name = "MenuNameAndGoal", .database = Base(), .arguments = {"M"},
       .events = Menu('W', 5, {"type n", "type Bob", "key Enter", "type 140", "key Enter", "type y"}),
       .menu = true});
  add({.name = "TableEditorSave", .database = Base(), .arguments = {"M"},
       .events = Menu('W', 3, {"key Down", "type 160", "key Esc", "type Y", "type Y"}), .menu = true,
       .wholeFile = true, .backup = "SCALEPAD.BAK"});
  {
    // The diskette's days: two older ones, a day both hold, one newer.
    std::string other = DatabaseBytes(
        150, "Ann", {{"06-01-1995", 149}, {"06-02-1995", 148}, {"06-08-1995", 190}, {"06-15-1995", 147}});
    // Base() holds 150 for 06-08-1995 (150 + 8 % 4) and the diskette 190, so the day both hold has
    // two different weights. The diskette's other days lie outside Base()'s range, two before
    // 06-03 and one after 06-14.
    add({.name = "Synchronise", .database = Base(), .files = {{"A/SCALEPAD.DTA", other}},
         .arguments = {"M"}, .events = Menu('W', 4, {"type A", "key Enter"}), .menu = true,
         .wholeFile = true, .backup = "SCALEPAD.BKK"});
  }
  {
    // The first print: the driver list, a driver, port 1 and "Yes"; the
    // print program stores the choice in record 2 and restarts the menu.
    WriteOperation print{.name = "PrinterSettingsStore",
                         .database = DatabaseBytes(150, "Ann", TwelveDays()),
                         .files = PrintFiles(),
                         .arguments = {"G"},
                         .events = {"type P", "key Down", "key Enter", "type 1", "type Y"}};
    // The database above is built without kPrinter, so record 2 starts with blank printer settings
    // for the print program to fill in.
    print.printCycle = true;
    print.filesProblem = [](const auto& before, const auto& after, const auto&, bool) -> std::string {
      const std::string was = before.at("C/USER/SCALEPAD.DTA"), is = after.at("C/USER/SCALEPAD.DTA");
      // Record 2 starts at byte 15, and its first four bytes are the goal; the 11 after them,
      // bytes 19 to 29, may change because the settings are stored there. The size test comes
      // first so that both records are there in full.
      if (is.size() < 30 || is.substr(15, 4) != was.substr(15, 4)) return "the goal weight in record 2 changed";
      return "";
    };
    add(print);
  }
  {
    // A reinstallation from drive A over an earlier one that holds the
    // user's database; the boot file is left alone ("n").
    WriteOperation install{.name = "InstallationCopy", .database = Base(), .files = Diskette(),
                           .arguments = {"instal"}, .events = {"type Y", "type A", "type n", "key Enter"},
                           .wholeFile = true, .product = "EXAMPLE.DTA"};
    // The sandbox writes the starting database into this folder, so the installation finds the
    // user's data where it copies its files.
    install.folder = "C/BRODMARK/SCALEPAD";
    install.ownMessages = {{61, "drive \"C\" is full!"},
                           {70, " drive \"C\" is write protected! "},
                           {71, " drive \"C\" not ready  --  is the drive door shut? "},
                           {72, " disk media error! "}};
    install.afterError = "Is the Installation Software in drive \"A\", \"B\", \"C\", \"D\", or \"E\"?";
    install.rotateCodes = true;
    install.stepsOn = "C:\\BRODMARK\\SCALEPAD\\";  // the copies, not the started copy's steps
    install.ownFiles = {"C/BRODMARK/SCALEPAD/"};
    add(install);

    // The same with "y": the boot file gets the three lines.
    WriteOperation boot = install;
    // The copy keeps what is not set again below, such as the database, the diskette, the folder
    // and the arguments. A change to the installation entry therefore reaches this one too.
    boot.name = "AutoexecChange";
    boot.events = {"type Y", "type A", "type y", "key Enter"};
    boot.files["C/AUTOEXEC.BAT"] = "@ECHO OFF\r\nPATH C:\\DOS\r\n";
    // The old boot file and the older saved copy have different contents, so BootFileProblem can
    // tell which of them a file holds after a disturbed run.
    boot.files["C/AUTOEXEC.SVD"] = "an older saved copy\r\n";
    boot.ownMessages = {};
    boot.afterError = "";
    boot.rotateCodes = false;
    boot.stepsOn = "c:\\AUTOEXEC.";  // the boot file's steps (the copy's are "C:\\BRODMARK...")
    boot.ownFiles = {"C/BRODMARK/SCALEPAD/", "C/AUTOEXEC.BAT", "C/AUTOEXEC.SVD", "C/AUTOEXEC.$$$"};
    boot.filesProblem = [](const auto& before, const auto& after, const auto& done, bool crashed) {
      return BootFileProblem(before, after, done, crashed);
    };
    add(boot);
  }
  const std::pair<const char*, const char*> exports[] = {
      {"I", "SCALEPAD.DIF"}, {"D", "SCALEPAD.DBF"}, {"C", "SCALEPAD.CSV"}};
  for (const auto& [key, file] : exports) {
    // Adding 9 skips "SCALEPAD.", so "SCALEPAD.DIF" gives the name "ExportDIF". A file name with a
    // shorter or longer stem would need another offset.
    add({.name = std::string("Export") + (file + 9), .database = Base(), .arguments = {"M"},
         .events = Menu('W', 6, {std::string("type ") + key, "key Enter"}), .menu = true,
         .product = file});
  }
  return ops;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// There is no length check here: the caller must see to it that `from` + `count` lies within the
// string. A count of 0 gives true.
bool Digits(const std::string& s, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

}  // namespace

// The table is built on the first call, which also reads the printer list and the driver library
// from the distribution, and is then shared by later callers. The reference stays valid until the
// program ends.
const std::vector<WriteOperation>& WriteOperations() {
  static const std::vector<WriteOperation> table = BuildTable();
  return table;
}

OperationSandbox::OperationSandbox(const WriteOperation& op) : date_(op.date), folder_(op.folder) {
  WriteFile(root_ / "C/BRODMARK/SCALEPAD/SCALEPAD.EXE", "");
  MakeDirectories(root_ / "C/USER");
  // Both diskette folders are made even when the operation puts nothing in them, since Run maps A
  // and B in each run.
  MakeDirectories(root_ / "A");
  MakeDirectories(root_ / "B");
  WriteFile(root_ / folder_ + "/SCALEPAD.DTA", op.database);
  // Written last, so an operation's own file replaces one laid out above under the same path.
  for (const auto& [path, bytes] : op.files) WriteFile(root_ / path, bytes);
}

RunResult OperationSandbox::Run(const std::vector<std::string>& events,
                                const std::vector<std::string>& arguments,
                                const std::map<std::string, std::string>& environment) {
  std::string script;
  for (const std::string& e : events) script += e + "\n";
  ProgramRun run;
  run.arguments = arguments;
  run.workingDirectory = user();
  run.drives = {{'A', root_ / "A"}, {'B', root_ / "B"}, {'C', root_ / "C"}};
  run.script = script;
  run.snapshots = snapshots_.path();
  run.date = date_;
  run.mouse = false;
  run.environment = environment;
  // Set after the caller's environment is copied in, so these two settings override any values the
  // caller gave for them.
  run.environment["SCALEPAD_LPT1"] = scratch_ / "lpt1";
  // The old log is removed so that FaultLog tells of the latest run only; removing a file that is
  // not there is no error.
  fs::remove(scratch_ / "fault.log");
  run.environment["SCALEPAD_FAULT_LOG"] = scratch_ / "fault.log";
  return RunHeadless(run, 60);
}

// Names are compared without regard to case, as DOS does, because the host folder may hold either
// spelling. No value means that there is no such file, unlike an empty string, which is an empty
// file.
std::optional<std::string> OperationSandbox::UserFile(const std::string& dosName) const {
  for (const auto& entry : fs::directory_iterator(user())) {
    if (Upper(entry.path().filename().string()) == Upper(dosName)) return ReadFile(entry.path().string());
  }
  return std::nullopt;
}

// A missing database and an empty one both come back as "", which LogicalRecords rejects as too
// short.
std::string OperationSandbox::Database() const { return UserFile("SCALEPAD.DTA").value_or(""); }

std::map<std::string, std::string> OperationSandbox::Files() const {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root_.path())) {
    if (!entry.is_regular_file()) continue;
    // Keys are upper-case paths from the root, such as "C/USER/SCALEPAD.DTA", the form in which
    // the filesProblem checks look files up.
    files[Upper(fs::relative(entry.path(), root_.path()).string())] = ReadFile(entry.path().string());
  }
  return files;
}

std::vector<std::string> OperationSandbox::FaultLog() const {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(scratch_ / "fault.log"));
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Cuts the file into 15-byte records up to the last one that record 1 names. Twelve weights after
// the three head records make 15, so at least 225 bytes must be there. Bytes beyond that end are
// ignored, so a file that kept its length when its last record was dropped still passes. No value
// comes back when the number is missing, below 3 or beyond the file.
std::optional<std::vector<std::string>> LogicalRecords(const std::string& bytes) {
  if (bytes.size() < 45) return std::nullopt;
  std::string first = bytes.substr(0, 15);
  size_t i = first.find_first_not_of(' ');
  if (i == std::string::npos || !std::isdigit(static_cast<unsigned char>(first[i]))) return std::nullopt;
  long last = std::strtol(first.c_str() + i, nullptr, 10);
  if (last < 3 || static_cast<size_t>(last) * 15 > bytes.size()) return std::nullopt;
  std::vector<std::string> records;
  for (long r = 1; r <= last; ++r) records.push_back(bytes.substr(static_cast<size_t>(r - 1) * 15, 15));
  return records;
}

// Returns "" for a whole database, otherwise the first problem found with the record it is in.
std::string WholenessProblem(const std::string& bytes) {
  auto records = LogicalRecords(bytes);
  if (!records) return "record 1 names no logical end inside the file of " + std::to_string(bytes.size()) + " bytes";
  // February is allowed 29 days in each year; leap years are not worked out.
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::string previous;
  // Index 3 is the fourth record, the first after the three head records; a database without
  // weights skips the loop and passes.
  for (size_t r = 3; r < records->size(); ++r) {
    const std::string& rec = (*records)[r];
    std::string where = "record " + std::to_string(r + 1) + " |" + rec + "|: ";
    if (!Digits(rec, 0, 2) || rec[2] != '-' || !Digits(rec, 3, 2) || rec[5] != '-' || !Digits(rec, 6, 4))
      return where + "no date";
    int month = std::stoi(rec.substr(0, 2)), day = std::stoi(rec.substr(3, 2));
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return where + "impossible date";
    // Year, month and day in this order make text comparison follow the calendar: "06-08-1995"
    // becomes "19950608". An equal key is refused as well, so no date may occur twice.
    std::string key = rec.substr(6, 4) + rec.substr(0, 2) + rec.substr(3, 2);
    if (!previous.empty() && key <= previous) return where + "out of date order";
    previous = key;
    std::string weight = rec.substr(10, 5);
    size_t start = weight.find_first_not_of(' ');
    size_t end = weight.find_last_not_of(' ');
    // Blanks around the number are allowed but not inside it, so " 153 " passes and " 1 3 " does
    // not.
    if (start == std::string::npos || !Digits(weight, start, end - start + 1)) return where + "no weight";
    int w = std::stoi(weight.substr(start, end - start + 1));
    // 0 is the no-weight mark and passes; any other weight must be from 90 to 500.
    if (w != 0 && (w < 90 || w > 500)) return where + "weight out of range";
    if (rec[14] != ' ') return where + "no blank at the end";
  }
  return "";
}

}  // namespace testing_support
