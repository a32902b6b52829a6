// Every disk-changing step of every writing operation, made to fail in turn
// with each of the four disk errors: the user sees the right message, the
// database is the old file or the complete new one (with its backup), and
// nothing outside the working folder changes.
#include <gtest/gtest.h>

#include <set>

#include "tests/support/write_operations.h"
#include "tests/support/fault_switch.h"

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

std::string TrimmedRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The messages a step failing with the fault may show, each a set of texts
// that stand on one row: the error handler's, or the operation's own line.
std::vector<std::vector<std::string>> Messages(const WriteOperation& op, const Fault& fault) {
  std::vector<std::vector<std::string>> messages;
  auto own = op.ownMessages.find(fault.code);
  if (own != op.ownMessages.end()) messages.push_back({TrimmedRight(own->second)});
  else messages.push_back(fault.lines);
  if (op.printCycle) messages.push_back({"err = " + std::to_string(fault.code)});
  return messages;
}

bool ShowsOneOf(const std::string& folder, const std::string& name,
                const std::vector<std::vector<std::string>>& messages) {
  for (const auto& lines : messages)
    if (Shows(folder, name, lines)) return true;
  return false;
}

// Files outside the working folder must stay as they were; inside it only
// the program's own files may appear, and the operation's own files change.
void ExpectOnlyOwnFilesChanged(const WriteOperation& op, const std::map<std::string, std::string>& before,
                               const std::map<std::string, std::string>& after) {
  static const std::set<std::string> own = {"C/USER/SCALEPAD.DTA", "C/USER/SCALEPAD.BAK",
                                            "C/USER/SCALEPAD.BKK", "C/USER/BRODMARK.$$$",
                                            "C/USER/SCALEPAD.DIF", "C/USER/SCALEPAD.DBF",
                                            "C/USER/SCALEPAD.CSV"};
  auto isOwn = [&](const std::string& path) {
    if (own.count(path)) return true;
    for (const std::string& mine : op.ownFiles)
      if (mine.back() == '/' ? path.rfind(mine, 0) == 0 : path == mine) return true;
    return false;
  };
  for (const auto& [path, bytes] : after) {
    if (isOwn(path)) continue;
    auto it = before.find(path);
    EXPECT_TRUE(it != before.end()) << "new file " << path;
    if (it != before.end()) { EXPECT_EQ(it->second, bytes) << "changed " << path; }
  }
  for (const auto& [path, bytes] : before)
    if (!isOwn(path)) { EXPECT_TRUE(after.count(path)) << "removed " << path; }
}

class FaultSweep : public ::testing::TestWithParam<WriteOperation> {};

TEST_P(FaultSweep, EveryFailingStepLeavesTheDatabaseWholeAndSaysWhy) {
  SKIP_WITHOUT_FAULT_INJECTION();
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
  if (op.product.empty()) { ASSERT_NE(newDb, op.database) << "the operation wrote nothing"; }
  else { ASSERT_TRUE(reference.UserFile(op.product)) << op.product << " not written"; }
  if (!op.backup.empty()) { EXPECT_EQ(reference.UserFile(op.backup).value_or("<none>"), op.database); }
  const auto filesDone = reference.Files();
  ExpectOnlyOwnFilesChanged(op, filesBefore, filesDone);
  if (op.filesProblem) { EXPECT_EQ(op.filesProblem(filesBefore, filesDone, filesDone, false), ""); }
  const std::vector<std::string> log = reference.FaultLog();
  const long steps = static_cast<long>(log.size());
  ASSERT_GT(steps, 0);
  auto oldRecords = LogicalRecords(op.database), newRecords = LogicalRecords(newDb);

  // The steps to fail, then one past the last, which must change nothing.
  std::vector<long> sweep;
  for (long n = 1; n <= steps; ++n)
    if (op.stepsOn.empty() || log[size_t(n - 1)].find(op.stepsOn) != std::string::npos) sweep.push_back(n);
  ASSERT_FALSE(sweep.empty()) << "no step on " << op.stepsOn;
  sweep.push_back(steps + 1);

  long injected = 0;
  for (long n : sweep) {
    for (const Fault& fault : kFaults) {
      if (op.rotateCodes && &fault != &kFaults[size_t(n) % std::size(kFaults)] && n <= steps) continue;
      SCOPED_TRACE("step " + std::to_string(n) + " fails with " + std::to_string(fault.code));
      const auto messages = Messages(op, fault);
      std::map<std::string, std::string> env = {{"SCALEPAD_FAULT_AT", std::to_string(n)},
                                                {"SCALEPAD_FAULT_CODE", std::to_string(fault.code)}};
      // First pass: where the message comes up.
      OperationSandbox first(op);
      RunResult r = first.Run(Watched(op.events, op.events.size()), op.arguments, env);
      if (static_cast<long>(first.FaultLog().size()) < n) {
        // The run ended before step n: the sweep is complete.
        EXPECT_EQ(first.Database(), newDb);
        EXPECT_EQ(n, steps + 1) << "a run failing at a step ended before it";
        RecordProperty("steps", std::to_string(steps));
        RecordProperty("faults", std::to_string(injected));
        std::printf("%s: %ld steps, %zu swept, %ld faults injected\n", op.name.c_str(), steps,
                    sweep.size() - 1, injected);
        return;
      }
      ++injected;
      size_t at = op.events.size() + 1;
      for (size_t i = 0; i <= op.events.size() && at > op.events.size(); ++i)
        if (ShowsOneOf(first.snapshots(), "e" + std::to_string(i), messages)) at = i;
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
      EXPECT_TRUE(ShowsOneOf(sandbox.snapshots(), "error", messages));
      // The print program's fatal error waits for a key without saying so.
      EXPECT_TRUE(Shows(sandbox.snapshots(), "error", {"press any key to continue"}) ||
                  (op.printCycle && Shows(sandbox.snapshots(), "error", {"err = "})));
      if (!op.afterError.empty()) {
        EXPECT_EQ(second.status, 3) << second.standardError;
        EXPECT_TRUE(Shows(sandbox.snapshots(), "after", {op.afterError})) << "not at " << op.afterError;
      } else if (op.printCycle) {
        // Ended by the error, or back in the restarted main program's menu.
        EXPECT_TRUE(second.status == 0 || (second.status == 3 && Shows(sandbox.snapshots(), "after", {kMenuLine})))
            << second.status << " " << second.standardError;
      } else if (op.menu) {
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
      if (isNew && !op.backup.empty()) {
        EXPECT_EQ(sandbox.UserFile(op.backup).value_or("<none>"), op.database) << "backup";
      }
      EXPECT_EQ(WholenessProblem(db), "");
      const auto after = sandbox.Files();
      ExpectOnlyOwnFilesChanged(op, before, after);
      if (op.filesProblem) { EXPECT_EQ(op.filesProblem(before, after, filesDone, false), ""); }
      if (HasFailure()) return;  // one broken step is enough to show
    }
  }
  ADD_FAILURE() << "the run past the last step still failed";
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultSweep, ::testing::ValuesIn(WriteOperations()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
