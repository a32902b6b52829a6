// End-to-end cases kept as data: each folder of tests/cases is replayed
// headless with the real programs and its screens and drives compared
// exactly with the ones recorded there (the folder's README.md tells its
// layout). On a difference the actual output is written to the build tree;
// SCALEPAD_REBASELINE=1 records the actual output as the new expectation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const fs::path kCases = SCALEPAD_CASES;
const fs::path kActual = SCALEPAD_CASES_ACTUAL;
// The distribution files that a case with "install = dist" gets in C:\BRODMARK\SCALEPAD.
const std::vector<std::string> kDistribution = {"SCALEPAD.EXE", "CHARTOUT.EXE", "PRINTERS.TXT", "PRINTDRV.LIB"};
const std::string kInstall = "C/BRODMARK/SCALEPAD/";

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kCases))
    if (fs::exists(entry.path() / "case.txt")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// case.txt: "key = value" lines; blank lines and lines starting with # skipped.
std::map<std::string, std::string> ReadSettings(const fs::path& file) {
  std::map<std::string, std::string> settings;
  std::istringstream in(ReadFile(file.string()));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      ADD_FAILURE() << file << ": not a setting: " << line;
      continue;
    }
    auto trim = [](std::string s) {
      s.erase(0, s.find_first_not_of(' '));
      s.erase(s.find_last_not_of(' ') + 1);
      return s;
    };
    settings[trim(line.substr(0, equals))] = trim(line.substr(equals + 1));
  }
  return settings;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Every file under `root` by its path relative to it, with its bytes.
using Tree = std::map<std::string, std::string>;
Tree ReadTree(const fs::path& root) {
  Tree tree;
  if (!fs::exists(root)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) tree[fs::relative(entry.path(), root).string()] = ReadFile(entry.path().string());
  return tree;
}

void WriteTree(const fs::path& root, const Tree& tree) {
  fs::remove_all(root);
  fs::create_directories(root);
  for (const auto& [name, bytes] : tree) {
    fs::create_directories((root / name).parent_path());
    WriteFile((root / name).string(), bytes);
  }
}

// A DOS folder "C:\USER" as a path under the drives' root ("C/USER").
std::string HostFolder(const std::string& dos) {
  std::string path(1, dos.at(0));
  std::string rest = dos.substr(2);
  std::replace(rest.begin(), rest.end(), '\\', '/');
  return path + rest;
}

// What a run leaves, in the layout of a case's expected folder.
struct Outcome {
  Tree screens;  // NAME.txt of every snapshot, NAME.png of the pictures asked for
  Tree drives;   // every file on the drives but the distribution copied in
  Tree printed;  // the files printed into
  std::string status;
  std::string log;  // the programs' standard error, for failure messages only
  bool Same(const Outcome& o) const {
    return screens == o.screens && drives == o.drives && printed == o.printed && status == o.status;
  }
};

Outcome Replay(const fs::path& folder, std::map<std::string, std::string> settings) {
  TempDir work;
  const fs::path drives = fs::path(work.path()) / "drives", shots = fs::path(work.path()) / "shots",
                 printed = fs::path(work.path()) / "printed";
  fs::copy(folder / "drives", drives, fs::copy_options::recursive);
  fs::create_directories(shots);
  fs::create_directories(printed);
  const bool withDistribution = settings["install"] == "dist";
  if (withDistribution)
    for (const std::string& file : kDistribution)
      WriteFile((drives / (kInstall + file)).string(), ReadFile(DistPath(file)));

  ProgramRun run;
  if (!settings["program"].empty()) run.program = settings["program"];
  run.arguments = Words(settings["arguments"]);
  run.workingDirectory = (drives / HostFolder(settings["directory"].empty() ? "C:\\" : settings["directory"])).string();
  fs::create_directories(run.workingDirectory);
  for (const auto& drive : fs::directory_iterator(drives))
    run.drives[drive.path().filename().string().at(0)] = drive.path().string();
  run.script = ReadFile((folder / "script.txt").string());
  run.snapshots = shots.string();
  run.date = settings["date"];
  run.mouse = settings["mouse"] != "none";
  // A value "@NAME" is the file NAME in the run's printed folder.
  for (const auto& [key, value] : settings)
    if (key.starts_with("SCALEPAD_"))
      run.environment[key] = value.starts_with("@") ? (printed / value.substr(1)).string() : value;
  RunResult result = RunHeadless(run, 60);

  Outcome outcome;
  for (const auto& entry : fs::directory_iterator(shots))
    if (entry.path().extension() == ".txt")
      outcome.screens[entry.path().filename().string()] = ReadFile(entry.path().string());
  for (const std::string& name : Words(settings["pictures"])) {
    const std::string png = (shots / (name + ".png")).string();
    outcome.screens[name + ".png"] = FileExists(png) ? ReadFile(png) : "";
  }
  outcome.drives = ReadTree(drives);
  if (withDistribution)
    for (const std::string& file : kDistribution) outcome.drives.erase(kInstall + file);
  outcome.printed = ReadTree(printed);
  outcome.status = std::to_string(result.status) + "\n";
  outcome.log = result.standardError;
  return outcome;
}

Outcome Read(const fs::path& folder) {
  return {ReadTree(folder / "screens"), ReadTree(folder / "drives"), ReadTree(folder / "printed"),
          FileExists((folder / "status.txt").string()) ? ReadFile((folder / "status.txt").string()) : "", ""};
}

void Write(const fs::path& folder, const Outcome& outcome) {
  fs::remove_all(folder);
  WriteTree(folder / "screens", outcome.screens);
  WriteTree(folder / "drives", outcome.drives);
  if (!outcome.printed.empty()) WriteTree(folder / "printed", outcome.printed);
  WriteFile((folder / "status.txt").string(), outcome.status);
}

// Names every file that is missing, extra or different.
void ExpectSame(const char* what, const Tree& actual, const Tree& want) {
  for (const auto& [name, bytes] : want) {
    auto it = actual.find(name);
    if (it == actual.end()) ADD_FAILURE() << what << " " << name << " is missing";
    else if (it->second != bytes)
      ADD_FAILURE() << what << " " << name << " differs" << (name.ends_with(".txt") ? ", now:\n" + it->second : "");
  }
  for (const auto& entry : actual)
    if (want.count(entry.first) == 0) ADD_FAILURE() << what << " " << entry.first << " was not expected";
}

bool Rebaselining() {
  const char* setting = std::getenv("SCALEPAD_REBASELINE");
  return setting != nullptr && std::string(setting) == "1";
}

class Case : public ::testing::TestWithParam<std::string> {};

TEST_P(Case, ReplaysAsRecorded) {
  const fs::path folder = kCases / GetParam(), expectedFolder = folder / "expected",
                 actualFolder = kActual / GetParam();
  const Outcome actual = Replay(folder, ReadSettings(folder / "case.txt"));
  if (Rebaselining()) {
    Write(expectedFolder, actual);
    GTEST_SKIP() << "recorded the run as the expectation in " << expectedFolder;
  }
  const Outcome expected = Read(expectedFolder);
  EXPECT_EQ(actual.status, expected.status) << actual.log;
  ExpectSame("screen", actual.screens, expected.screens);
  ExpectSame("file", actual.drives, expected.drives);
  ExpectSame("print", actual.printed, expected.printed);
  fs::remove_all(actualFolder);
  if (!actual.Same(expected)) {
    Write(actualFolder, actual);
    ADD_FAILURE() << "the actual output is in " << actualFolder;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Case, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
