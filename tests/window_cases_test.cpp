// The case folders of tests/cases played in the real window: each case runs
// once headless and once in an SDL2 window on an X server of its own, with
// the keys of its script sent by xdotool. At every snapshot of the script the
// window must equal the headless picture, the headless text must be the
// case's recorded text, and the files the window run leaves must be the
// case's recorded files; a run that ends by itself ends the same in the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/case_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/window_test.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const fs::path kCases = SCALEPAD_CASES;

// The script's keys and snapshots as window steps; a wait needs no step (the
// window settles after every key). Any other line is a problem.
std::vector<FlowStep> Steps(const std::string& script, std::vector<std::string>& problems) {
  std::vector<FlowStep> steps;
  std::istringstream in(script);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::size_t blank = line.find(' ');
    const std::string command = line.substr(0, blank), rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (command == "type") steps.push_back(TypeStep(rest));
    else if (command == "key") steps.push_back(KeyStep(rest));
    else if (command == "snapshot") steps.push_back(MomentStep(rest, {}));
    else if (command != "wait" && !command.empty())
      problems.push_back("script.txt line " + std::to_string(number) + ": the window cannot play \"" + line + "\"");
  }
  return steps;
}

// Names every file that is missing, extra or different.
void ExpectSameFiles(const char* what, const FileTree& actual, const FileTree& want) {
  for (const auto& [name, bytes] : want) {
    auto it = actual.find(name);
    if (it == actual.end()) ADD_FAILURE() << what << " " << name << " is missing";
    else if (it->second != bytes) ADD_FAILURE() << what << " " << name << " differs";
  }
  for (const auto& entry : actual)
    if (want.count(entry.first) == 0) ADD_FAILURE() << what << " " << entry.first << " was not expected";
}

class WindowCase : public WindowTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(WindowCase, TheWindowPlaysTheCaseAsRecorded) {
  const fs::path folder = kCases / GetParam(), expected = folder / "expected";
  const CaseSettings settings = ReadCaseSettings((folder / "case.txt").string());
  ASSERT_EQ(settings.problems, std::vector<std::string>{});
  std::vector<std::string> problems;
  const std::vector<FlowStep> steps = Steps(ReadFile((folder / "script.txt").string()), problems);
  ASSERT_EQ(problems, std::vector<std::string>{});

  // Headless first, without a mouse as in the window: its snapshots are what
  // the window must show, and their texts are the recorded ones.
  const std::string headlessWork = root_ / "headless", windowWork = root_ / "window";
  ProgramRun headless = PrepareCase(folder.string(), settings.values, headlessWork);
  headless.mouse = false;
  const RunResult result = RunHeadless(headless, 60);
  EXPECT_EQ(std::to_string(result.status) + "\n", ReadFile((expected / "status.txt").string()))
      << result.standardError;
  for (const FlowStep& step : steps) {
    if (step.kind != FlowStep::kMoment) continue;
    EXPECT_EQ(ReadFile(headless.snapshots + "/" + step.text + ".txt"),
              ReadFile((expected / "screens" / (step.text + ".txt")).string()))
        << "the headless screen " << step.text;
  }

  const ProgramRun run = PrepareCase(folder.string(), settings.values, windowWork);
  std::vector<std::string> argv = {DistPath(run.program)};
  argv.insert(argv.end(), run.arguments.begin(), run.arguments.end());
  date_ = run.date;
  Start(argv, run.drives, run.workingDirectory, Settings(run.environment.begin(), run.environment.end()));
  ASSERT_TRUE(FindWindow());
  Play(steps, headless.snapshots);
  // A run that ends by itself (status 3 is the headless script running out)
  // ends in the window too, with the recorded status.
  const std::string status = ReadFile((expected / "status.txt").string());
  if (status != "3\n") {
    EXPECT_EQ(std::to_string(WaitForEnd(10)) + "\n", status) << ProgramLog();
  }
  StopProgram();
  ExpectSameFiles("file", CaseDrivesLeft(windowWork + "/drives", settings.values),
                  ReadFileTree((expected / "drives").string()));
  ExpectSameFiles("print", ReadFileTree(windowWork + "/printed"), ReadFileTree((expected / "printed").string()));
}

// Every case but those whose settings say `window = no` (their scripts click,
// which the window tier does not play).
std::vector<std::string> WindowCaseNames() {
  std::vector<std::string> names;
  for (const std::string& name : CaseNames(kCases.string())) {
    const CaseSettings settings = ReadCaseSettings((kCases / name / "case.txt").string());
    if (settings.values.count("window") == 0) names.push_back(name);
  }
  return names;
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowCase, ::testing::ValuesIn(WindowCaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
