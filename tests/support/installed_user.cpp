/*
 * Prepares a temporary drive C and runs the program on it with a fixed date, so that results do
 * not depend on the day of the test. Run passes the description from UserRun straight to
 * RunHeadless; a test may change that description first. Snapshots and the bell log share one
 * folder, which Shows, Screen and Bells read afterwards.
 */
#include "tests/support/installed_user.h"

#include <utility>

namespace testing_support {

void InstalledUserTest::SetUp() {
  // WriteFile creates the folders above the file, so the install folder needs no call of its own.
  WriteFile(driveC / "BRODMARK/SCALEPAD/SCALEPAD.EXE", "");
  MakeDirectories(driveC / "USER");
}

ProgramRun InstalledUserTest::UserRun(std::vector<std::string> arguments, const std::string& script) const {
  ProgramRun run;
  run.arguments = std::move(arguments);
  run.workingDirectory = driveC / "USER";
  run.drives = {{'C', driveC.path()}};
  run.script = script;
  run.snapshots = snapshots.path();
  run.date = "06-16-1995";
  run.environment["SCALEPAD_BELLS"] = snapshots / "bells.log";
  return run;
}

RunResult InstalledUserTest::Run(std::vector<std::string> arguments, const std::string& script) {
  return RunHeadless(UserRun(std::move(arguments), script));
}

std::vector<std::string> InstalledUserTest::Bells() const {
  std::vector<std::string> lines;
  std::string text = FileExists(snapshots / "bells.log") ? ReadFile(snapshots / "bells.log") : "";
  // Takes lines that end in a newline; an unfinished last line is left out.
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

bool InstalledUserTest::Shows(const std::string& snapshot, const std::string& text) const {
  return SnapshotShows(snapshots.path(), snapshot, text);
}

std::string InstalledUserTest::Screen(const std::string& snapshot) const {
  std::string text;
  for (const auto& row : SnapshotText(snapshots.path(), snapshot))
    if (row.find_first_not_of(' ') != std::string::npos) text += row + "\n";
  return text;
}

}  // namespace testing_support
