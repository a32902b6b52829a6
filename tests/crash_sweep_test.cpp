// The power going off before each disk-changing step of every writing
// operation: the next start finds a whole database holding the old or the
// new content, and reads it without an error.
#include <gtest/gtest.h>

#include "tests/support/write_operations.h"
#include "tests/support/fault_switch.h"

namespace {

using namespace testing_support;

// The texts are fragments, so "err =" catches a report with any number after it. The first one
// found in the snapshot settles the answer.
bool ShowsError(const std::string& folder, const std::string& name) {
  for (const char* text : {"err =", "disk full", "disk write protected", "is not ready", "disk media error"})
    if (SnapshotShows(folder, name, text)) return true;
  return false;
}

class CrashSweep : public ::testing::TestWithParam<WriteOperation> {};

TEST_P(CrashSweep, TheNextStartFindsAWholeDatabase) {
  SKIP_WITHOUT_FAULT_INJECTION();
  const WriteOperation& op = GetParam();
  // This run is not interrupted. It supplies the new content, the final files and the numbered
  // step log that the sweep below measures each crash against.
  OperationSandbox reference(op);
  const auto filesBefore = reference.Files();
  RunResult done = reference.Run(op.events, op.arguments);
  ASSERT_TRUE(done.status == 0 || done.status == 3) << done.standardError;
  const std::string newDb = reference.Database();
  const auto filesDone = reference.Files();
  const std::vector<std::string> log = reference.FaultLog();
  const long steps = static_cast<long>(log.size());
  // Without a logged step the loop would not run, and nothing would have been tested.
  ASSERT_GT(steps, 0);
  auto oldRecords = LogicalRecords(op.database), newRecords = LogicalRecords(newDb);

  long tried = 0;
  for (long n = 1; n <= steps; ++n) {
    // Steps count from 1 and the log from 0, so step 1 is log[0]. An empty stepsOn takes every
    // step.
    if (!op.stepsOn.empty() && log[size_t(n - 1)].find(op.stepsOn) == std::string::npos) continue;
    ++tried;
    SCOPED_TRACE("power off before step " + std::to_string(n) + " of " + std::to_string(steps));
    OperationSandbox sandbox(op);
    RunResult crashed = sandbox.Run(op.events, op.arguments, {{"SCALEPAD_CRASH_AT", std::to_string(n)}});
    // Any other status means the run did not stop at step n, and the checks below would judge the
    // wrong state.
    ASSERT_EQ(crashed.status, 99) << crashed.standardError;

    const std::string db = sandbox.Database();
    EXPECT_EQ(WholenessProblem(db), "") << "|" << db << "|";
    auto records = LogicalRecords(db);
    // The test on records comes first because two unreadable databases would otherwise compare as
    // equal.
    bool isOld = records && records == oldRecords, isNew = records && records == newRecords;
    for (const std::string& between : op.alsoWhole) isOld = isOld || (records && records == LogicalRecords(between));
    EXPECT_TRUE(isOld || isNew) << "|" << db << "|";
    // This is stricter than comparing records: the bytes must match one of the two files exactly.
    if (op.wholeFile) { EXPECT_TRUE(db == op.database || db == newDb) << "a replaced file is torn"; }
    // The backup is checked only once the new file is in place, when it must hold the old one.
    if (db == newDb && !op.backup.empty()) {
      EXPECT_EQ(sandbox.UserFile(op.backup).value_or("<none>"), op.database) << "backup";
    }
    if (op.filesProblem) { EXPECT_EQ(op.filesProblem(filesBefore, sandbox.Files(), filesDone, true), ""); }

    // The next start shows all weights and reads the file as it stands.
    RunResult next = sandbox.Run({"snapshot graph"}, {"G"});
    EXPECT_EQ(next.status, 3) << next.standardError;
    EXPECT_FALSE(ShowsError(sandbox.snapshots(), "graph"));
    EXPECT_EQ(sandbox.Database(), db) << "the graph start changed the database";
    // The first bad crash point ends the sweep, so later steps do not bury its report.
    if (HasFailure()) return;
  }
  // A stepsOn text that matches no logged step would skip them all and pass unnoticed.
  ASSERT_GT(tried, 0) << "no step on " << op.stepsOn;
  std::printf("%s: %ld crash points of %ld steps\n", op.name.c_str(), tried, steps);
  RecordProperty("crash_points", std::to_string(tried));
}

INSTANTIATE_TEST_SUITE_P(Operations, CrashSweep, ::testing::ValuesIn(WriteOperations()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
