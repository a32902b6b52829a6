// Every disk-changing step of every writing operation, made to fail in turn
// with each of the four disk errors: the user sees the right message, the
// database is the old file or the complete new one (with its backup), and
// nothing outside the working folder changes.
#include <gtest/gtest.h>

#include <set>

#include "tests/support/write_operations.h"

namespace {

using namespace testing_support;

struct Fault {
  int code;
  std::vector<std::string> lines;  // all must stand on one snapshot row each
};

const Fault kFaults[] = {
    {61, {"disk full"}},
    {70, {"disk write protected"}},
    {71, {"Diskdrive \"", "\" is not ready - Is the drive door shut?"}},
    {72, {"disk media error"}},
};

const std::string kMenuLine = "press \"F1\" for instructions, \"Esc\" to quit";

bool Shows(const std::string& folder, const std::string& name, const std::vector<std::string>& lines) {
  for (const auto& row : SnapshotText(folder, name)) {
    bool all = true;
    for (const auto& l : lines) all = all && row.find(l) != std::string::npos;
    if (all) return true;
  }
  return false;
}

bool ShowsAnyError(const std::string& folder, const std::string& name) {
  for (const Fault& f : kFaults)
    if (Shows(folder, name, f.lines)) return true;
  return Shows(folder, name, {"err ="});
}

// The events with a snapshot before each one and one after the last.
std::vector<std::string> Watched(const std::vector<std::string>& events, size_t count) {
  std::vector<std::string> out;
  for (size_t i = 0; i < count; ++i) {
    out.push_back("snapshot e" + std::to_string(i));
    out.push_back(events[i]);
  }
  out.push_back("snapshot e" + std::to_string(count));
  return out;
}

// Files outside C:\USER must stay as they were; inside it only the
// program's own files may appear.
void ExpectOnlyOwnFilesChanged(const std::map<std::string, std::string>& before,
                               const std::map<std::string, std::string>& after) {
  static const std::set<std::string> own = {"C/USER/SCALEPAD.DTA", "C/USER/SCALEPAD.BAK",
                                            "C/USER/SCALEPAD.BKK", "C/USER/BRODMARK.$$$",
                                            "C/USER/SCALEPAD.DIF", "C/USER/SCALEPAD.DBF",
                                            "C/USER/SCALEPAD.CSV"};
  for (const auto& [path, bytes] : after) {
    if (own.count(path)) continue;
    auto it = before.find(path);
    EXPECT_TRUE(it != before.end()) << "new file " << path;
    if (it != before.end()) EXPECT_EQ(it->second, bytes) << "changed " << path;
  }
  for (const auto& [path, bytes] : before)
    if (!own.count(path)) EXPECT_TRUE(after.count(path)) << "removed " << path;
}

class FaultSweep : public ::testing::TestWithParam<WriteOperation> {};

TEST_P(FaultSweep, EveryFailingStepLeavesTheDatabaseWholeAndSaysWhy) {
  const WriteOperation& op = GetParam();

  // The undisturbed run: what the operation writes, and how many steps.
  OperationSandbox reference(op);
  auto filesBefore = reference.Files();
  RunResult done = reference.Run(Watched(op.events, op.events.size()), op.arguments);
  ASSERT_TRUE(done.status == 0 || done.status == 3) << done.standardError;
  for (size_t i = 0; i <= op.events.size(); ++i)
    ASSERT_FALSE(ShowsAnyError(reference.snapshots(), "e" + std::to_string(i))) << "event " << i;
  const std::string newDb = reference.Database();
  EXPECT_EQ(WholenessProblem(newDb), "");
  if (op.product.empty()) ASSERT_NE(newDb, op.database) << "the operation wrote nothing";
  else ASSERT_TRUE(reference.UserFile(op.product)) << op.product << " not written";
  if (!op.backup.empty()) EXPECT_EQ(reference.UserFile(op.backup).value_or("<none>"), op.database);
  ExpectOnlyOwnFilesChanged(filesBefore, reference.Files());
  const long steps = static_cast<long>(reference.FaultLog().size());
  ASSERT_GT(steps, 0);
  auto oldRecords = LogicalRecords(op.database), newRecords = LogicalRecords(newDb);

  long injected = 0;
  for (long n = 1;; ++n) {
    ASSERT_LT(n, 2000) << "the sweep does not end";
    for (const Fault& fault : kFaults) {
      SCOPED_TRACE("step " + std::to_string(n) + " fails with " + std::to_string(fault.code));
      std::map<std::string, std::string> env = {{"SCALEPAD_FAULT_AT", std::to_string(n)},
                                                {"SCALEPAD_FAULT_CODE", std::to_string(fault.code)}};
      // First pass: where the message comes up.
      OperationSandbox first(op);
      RunResult r = first.Run(Watched(op.events, op.events.size()), op.arguments, env);
      if (static_cast<long>(first.FaultLog().size()) < n) {
        // The run ended before step n: the sweep is complete.
        EXPECT_EQ(first.Database(), newDb);
        EXPECT_EQ(n, steps + 1);
        RecordProperty("steps", std::to_string(steps));
        RecordProperty("faults", std::to_string(injected));
        std::printf("%s: %ld steps, %ld faults injected\n", op.name.c_str(), steps, injected);
        return;
      }
      ++injected;
      size_t at = op.events.size() + 1;
      for (size_t i = 0; i <= op.events.size() && at > op.events.size(); ++i)
        if (Shows(first.snapshots(), "e" + std::to_string(i), fault.lines)) at = i;
      ASSERT_LE(at, op.events.size()) << "no message; the run said: " << r.standardError
                                      << "\nfault log:\n" << ::testing::PrintToString(first.FaultLog());

      // Second pass: stop on the message, dismiss it, see where the program goes.
      OperationSandbox sandbox(op);
      auto before = sandbox.Files();
      auto events = Watched(op.events, at);
      events.back() = "snapshot error";
      events.push_back("key Enter");
      events.push_back("snapshot after");
      RunResult second = sandbox.Run(events, op.arguments, env);
      EXPECT_TRUE(Shows(sandbox.snapshots(), "error", fault.lines));
      EXPECT_TRUE(Shows(sandbox.snapshots(), "error", {"press any key to continue"}));
      if (op.menu) {
        EXPECT_EQ(second.status, 3) << second.standardError;
        // Back in the menu (or at its few-weights notice, shown before the menu).
        EXPECT_TRUE(Shows(sandbox.snapshots(), "after", {kMenuLine}) ||
                    Shows(sandbox.snapshots(), "after", {"Because you have only"}))
            << "not back in the menu";
      } else {
        EXPECT_EQ(second.status, 0) << second.standardError;
      }

      const std::string db = sandbox.Database();
      bool isOld = db == op.database, isNew = db == newDb;
      if (!op.wholeFile && !isOld && !isNew) {
        // Records written in place: the logical content is the old or the new one.
        auto records = LogicalRecords(db);
        isOld = records && records == oldRecords;
        isNew = records && records == newRecords;
        for (const std::string& between : op.alsoWhole) isOld = isOld || (records && records == LogicalRecords(between));
      }
      EXPECT_TRUE(isOld || isNew) << "database torn:\n|" << db << "|";
      if (isNew && !op.backup.empty())
        EXPECT_EQ(sandbox.UserFile(op.backup).value_or("<none>"), op.database) << "backup";
      EXPECT_EQ(WholenessProblem(db), "");
      ExpectOnlyOwnFilesChanged(before, sandbox.Files());
      if (HasFailure()) return;  // one broken step is enough to show
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultSweep, ::testing::ValuesIn(WriteOperations()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
