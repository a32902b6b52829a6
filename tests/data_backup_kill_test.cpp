// The backup beside a replaced database, for the three writers that keep one
// (import, the menu's synchronisation, the table editor's save): stopped or
// failing with a full disk at each disk-changing step, SCALEPAD.BKK or
// SCALEPAD.BAK is the backup before or the old database, whole; once the new
// database stands it is the old one; the import's message says which.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/fault_switch.h"
#include "tests/support/run_program.h"
#include "tests/support/write_operations.h"

namespace {

using namespace testing_support;

const std::string kPrevious = "an earlier backup, not a database\r\n";

struct Outcome {
  int status = -1;
  std::string out, database, backup;
  std::vector<std::string> log;  // the fault log: one disk-changing step a line
  std::vector<std::string> files;  // the names in the database's folder
};

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Writer {
  std::string name;
  std::string backup;  // the backup's DOS name
  std::string database;
  // One run with the further settings given; with `again`, then one more
  // undisturbed run on the files it left, whose outcome is returned.
  Outcome (*run)(const Writer&, const std::map<std::string, std::string>&, bool again);
  const WriteOperation* menuOperation = nullptr;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::string Quote(const std::string& text) { return "'" + text + "'"; }

// scalepad-data --import into the installed database, with a backup there.
Outcome RunImport(const Writer& w, const std::map<std::string, std::string>& settings, bool again) {
  TempDir drive, work;
  MakeDirectories(drive / "BRODMARK/SCALEPAD");
  WriteFile(drive / "BRODMARK/SCALEPAD/SCALEPAD.DTA", w.database);
  WriteFile(drive / "BRODMARK/SCALEPAD/SCALEPAD.BKK", kPrevious);
  WriteFile(work / "log.csv", "date,weight (lb)\n1995-06-01,149\n1995-06-15,151\n");
  std::string command = "cd " + Quote(work.path()) + " && env -i PATH=/usr/bin:/bin SCALEPAD_DRIVE_C=" +
                        Quote(drive.path()) + " SCALEPAD_DATE=06-16-1995 SCALEPAD_FAULT_LOG=" +
                        Quote(work / "fault.log");
  for (const auto& [name, value] : settings) command += " " + name + "=" + value;
  command += " " + Quote(SCALEPAD_DATA_PROGRAM) + " --import log.csv > " + Quote(work / "out.txt") + " 2>&1";
  int status = std::system(command.c_str());
  if (again) {
    std::string plain = "cd " + Quote(work.path()) + " && env -i PATH=/usr/bin:/bin SCALEPAD_DRIVE_C=" +
                        Quote(drive.path()) + " SCALEPAD_DATE=06-16-1995 " + Quote(SCALEPAD_DATA_PROGRAM) +
                        " --import log.csv > " + Quote(work / "out.txt") + " 2>&1";
    status = std::system(plain.c_str());
  }
  Outcome o;
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = ReadFile(work / "out.txt");
  o.database = ReadFile(drive / "BRODMARK/SCALEPAD/SCALEPAD.DTA");
  o.backup = FileExists(drive / "BRODMARK/SCALEPAD/SCALEPAD.BKK") ? ReadFile(drive / "BRODMARK/SCALEPAD/SCALEPAD.BKK")
                                                                  : "<none>";
  o.log = FileExists(work / "fault.log") ? Lines(ReadFile(work / "fault.log")) : std::vector<std::string>{};
  o.files = Names(drive / "BRODMARK/SCALEPAD");
  return o;
}

// The menu's operation from the sweeps' table, with a backup beside the database.
Outcome RunMenuOperation(const Writer& w, const std::map<std::string, std::string>& settings, bool again) {
  WriteOperation op = *w.menuOperation;
  op.files["C/USER/" + w.backup] = kPrevious;
  OperationSandbox sandbox(op);
  // A snapshot before each event and after the last: the out text is every
  // row they showed.
  std::vector<std::string> events;
  for (std::size_t i = 0; i <= op.events.size(); ++i) {
    events.push_back("snapshot e" + std::to_string(i));
    if (i < op.events.size()) events.push_back(op.events[i]);
  }
  RunResult r = sandbox.Run(events, op.arguments, settings);
  if (again) r = sandbox.Run(events, op.arguments);
  Outcome o;
  o.status = r.status;
  for (std::size_t i = 0; i <= op.events.size(); ++i)
    for (const std::string& row : SnapshotText(sandbox.snapshots(), "e" + std::to_string(i))) o.out += row + "\n";
  o.database = sandbox.Database();
  o.backup = sandbox.UserFile(w.backup).value_or("<none>");
  o.log = sandbox.FaultLog();
  o.files = Names(sandbox.user());
  return o;
}

const WriteOperation* Operation(const std::string& name) {
  for (const WriteOperation& op : WriteOperations())
    if (op.name == name) return &op;
  return nullptr;
}

std::vector<Writer> Writers() {
  const WriteOperation* editor = Operation("TableEditorSave");
  const WriteOperation* sync = Operation("Synchronise");
  return {
      {"Import", "SCALEPAD.BKK", DatabaseBytes(150, "Ann", {{"06-10-1995", 150}, {"06-12-1995", 152}}), RunImport},
      {"Synchronise", "SCALEPAD.BKK", sync ? sync->database : "", RunMenuOperation, sync},
      {"EditorSave", "SCALEPAD.BAK", editor ? editor->database : "", RunMenuOperation, editor},
  };
}

void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }

class BackupAtEveryStep : public ::testing::TestWithParam<Writer> {};

TEST_P(BackupAtEveryStep, IsTheBackupBeforeOrTheOldDatabase) {
  SKIP_WITHOUT_FAULT_INJECTION();
  const Writer& w = GetParam();
  ASSERT_FALSE(w.database.empty());
  const Outcome done = w.run(w, {}, false);
  ASSERT_EQ(done.status == 0 || done.status == 3, true) << done.out;
  ASSERT_NE(done.database, w.database) << "the undisturbed run wrote nothing";
  ASSERT_EQ(done.backup, w.database);
  const std::size_t steps = done.log.size();
  ASSERT_GT(steps, 0u);

  struct Stop {
    const char* how;
    std::map<std::string, std::string> settings;
  };
  int lost = 0, tried = 0, told = 0, heldToo = 0;
  for (std::size_t n = 1; n <= steps; ++n) {
    const Stop stops[] = {{"killed", {{"SCALEPAD_CRASH_AT", std::to_string(n)}}},
                          {"disk full", {{"SCALEPAD_FAULT_AT", std::to_string(n)}, {"SCALEPAD_FAULT_CODE", "61"}}}};
    for (const Stop& stop : stops) {
      SCOPED_TRACE(std::string(stop.how) + " at step " + std::to_string(n) + " of " + std::to_string(steps) + ": " +
                   done.log[n - 1]);
      Outcome o = w.run(w, stop.settings, false);
      ++tried;
      if (o.out.find("Nothing was saved") != std::string::npos || o.out.find("left as they were") != std::string::npos ||
          o.out.find("now holds it too") != std::string::npos)
        ++told;
      if (o.out.find("now holds") != std::string::npos) ++heldToo;
      bool oldDb = o.database == w.database, newDb = o.database == done.database;
      EXPECT_TRUE(oldDb || newDb) << "database torn: |" << o.database << "|";
      bool whole = o.backup == kPrevious || o.backup == w.database;
      if (!whole) ++lost;
      EXPECT_TRUE(whole) << "backup: |" << o.backup << "|";
      if (newDb) { EXPECT_EQ(o.backup, w.database) << "the new database stands without the old one kept"; }
      if (oldDb) {
        // Run again undisturbed: the save completes as the first would
        // have, and nothing of the stopped one stays behind.
        Outcome next = w.run(w, stop.settings, true);
        EXPECT_EQ(next.database, done.database);
        EXPECT_EQ(next.backup, w.database);
        EXPECT_EQ(next.files, done.files);
      }
      if (w.run != RunImport && std::string(stop.how) == "disk full" && !newDb &&
          o.out.find("Nothing was saved") != std::string::npos) {
        const char* said = o.backup == kPrevious ? "are left as they were." : "now holds the same";
        EXPECT_NE(o.out.find(said), std::string::npos) << o.out;
      }
      if (w.run == RunImport && std::string(stop.how) == "disk full" && !newDb) {
        // The message names what was kept.
        const char* said = o.backup == kPrevious ? "the database and C:\\BRODMARK\\SCALEPAD\\SCALEPAD.BKK are left as "
                                                   "they were"
                                                 : "now holds it too";
        bool readStep = o.out.find("nothing was changed") != std::string::npos;
        EXPECT_TRUE(readStep || o.out.find(said) != std::string::npos) << o.out;
        EXPECT_NE(o.out.find("the disk is full"), std::string::npos) << o.out;
      }
    }
  }
  // The full disk at the replace's own steps says what was kept.
  EXPECT_GE(told, 3);
  EXPECT_GE(heldToo, 1) << "no step failed between the backup's rename and the database's";
  std::printf("%s: %zu steps, %d stops, %d lost the backup, %d said what was kept\n", w.name.c_str(), steps, tried,
              lost, told);
}

// On a file system without hard links the old database is copied under
// the staging name and forced to the disk first: the save completes, and a
// kill at any step of that way keeps the backup whole too.
TEST_P(BackupAtEveryStep, WithoutLinksIsACopyForcedFirst) {
  SKIP_WITHOUT_FAULT_INJECTION();
  const Writer& w = GetParam();
  const Outcome done = w.run(w, {}, false);
  std::size_t link = 0;
  for (std::size_t n = 1; n <= done.log.size() && link == 0; ++n)
    if (done.log[n - 1].find(" link ") != std::string::npos) link = n;
  ASSERT_GT(link, 0u) << "no link step";
  const std::map<std::string, std::string> noLinks = {{"SCALEPAD_FAULT_AT", std::to_string(link)},
                                                      {"SCALEPAD_FAULT_CODE", "73"}};
  const Outcome copied = w.run(w, noLinks, false);
  EXPECT_EQ(copied.database, done.database);
  EXPECT_EQ(copied.backup, w.database);
  ASSERT_GT(copied.log.size(), done.log.size()) << "no copy was written";
  for (std::size_t n = link + 1; n <= copied.log.size(); ++n) {
    SCOPED_TRACE("killed at step " + std::to_string(n) + ": " + copied.log[n - 1]);
    auto settings = noLinks;
    settings["SCALEPAD_CRASH_AT"] = std::to_string(n);
    Outcome o = w.run(w, settings, false);
    EXPECT_TRUE(o.database == w.database || o.database == done.database) << "|" << o.database << "|";
    EXPECT_TRUE(o.backup == kPrevious || o.backup == w.database) << "backup: |" << o.backup << "|";
    if (o.database == done.database) { EXPECT_EQ(o.backup, w.database); }
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, BackupAtEveryStep, ::testing::ValuesIn(Writers()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
