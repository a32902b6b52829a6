// The program's operations that write to the disk, each as a headless run
// from a fixed starting state, for the fault and crash sweeps; and the checks
// that a database file is whole.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace testing_support {

struct WriteOperation {
  std::string name;                          // also the test's name: letters, digits, _
  std::string database;                      // C:\USER\SCALEPAD.DTA before the run
  std::map<std::string, std::string> files;  // further files, "A/SCALEPAD.DTA" -> bytes
  std::vector<std::string> arguments;        // the command tail
  std::string date = "06-16-1995";
  std::vector<std::string> events;           // the input script, one input event a line
  bool menu = false;                         // runs in menu mode (the error returns there)
  // The database is rewritten as a whole (atomic replacement): it must be
  // the old file or the new one byte for byte. Otherwise records are written
  // in place and records after the logical end may hold leftovers.
  bool wholeFile = false;
  std::string backup;                        // "SCALEPAD.BAK": the old file once the new one stands
  std::string product;                       // a file the operation makes ("SCALEPAD.CSV"), or ""
  // Databases that a step before the operation's own write completes (the
  // next day's dropping of an old mark): also whole, logically.
  std::vector<std::string> alsoWhole = {};
  // The working folder, relative to the sandbox's root; it holds the
  // database (for the installation: an earlier install's own).
  std::string folder = "C/USER";
  // The operation's own message line for each error code, where it reports
  // the error itself rather than through the error handler.
  std::map<int, std::string> ownMessages = {};
  // A print cycle: the print program's fatal "err = N" counts as the
  // message, and a dismissed message either ends the run or is followed by
  // the main program's menu.
  bool printCycle = false;
  std::string afterError = "";  // a text the screen shows once the message is dismissed
  bool rotateCodes = false;     // each step fails with one error in turn, not with all four
  std::string stepsOn = "";     // only the steps on files whose name holds this ("" = all)
  // Further paths (a folder when it ends in "/") that the operation may change.
  std::vector<std::string> ownFiles = {};
  // Why the files after a failed or interrupted run are wrong ("" when they
  // are right), given those before it and those of the undisturbed run.
  using Files = std::map<std::string, std::string>;
  std::function<std::string(const Files& before, const Files& after, const Files& done, bool crashed)>
      filesProblem = nullptr;
};

inline void PrintTo(const WriteOperation& op, std::ostream* os) { *os << op.name; }

// The table of operations, in the order of the write paths they cover.
const std::vector<WriteOperation>& WriteOperations();

// A host folder set up for one run of an operation: drive C with the
// installed program and the working folder (C:\USER), drives A and B
// diskettes; the printer port LPT1 a file outside the drives.
class OperationSandbox {
 public:
  explicit OperationSandbox(const WriteOperation& op);
  // Runs the operation's program with `events` as its script (one line
  // each) and further settings; the fault log of the run is returned too.
  RunResult Run(const std::vector<std::string>& events, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment = {});
  std::string Database() const;            // C:\USER\SCALEPAD.DTA, "" when missing
  std::optional<std::string> UserFile(const std::string& dosName) const;  // in C:\USER
  // Every file under the drives, upper-cased path relative to the root -> bytes.
  std::map<std::string, std::string> Files() const;
  std::vector<std::string> FaultLog() const;  // lines of the last run's log
  const std::string& snapshots() const { return snapshots_.path(); }
  std::string root() const { return root_.path(); }
  std::string user() const { return root_ / folder_; }

 private:
  std::string date_;
  std::string folder_;
  TempDir root_;
  TempDir snapshots_;
  TempDir scratch_;
};

// Records 1..lastRecordNumber of a database image, or nothing when record 1
// does not name a logical end inside the file.
std::optional<std::vector<std::string>> LogicalRecords(const std::string& bytes);
// Why a database image is not whole ("" when it is): record 1 names an end
// inside the file, and every weight record is a valid date followed by a
// weight of 0 or 90..500, in ascending date order.
std::string WholenessProblem(const std::string& bytes);

}  // namespace testing_support
