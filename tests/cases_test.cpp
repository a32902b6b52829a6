// End-to-end cases kept as data: each folder of tests/cases is replayed
// headless with the real programs and its screens and drives compared
// exactly with the ones recorded there (the folder's README.md tells its
// layout). On a difference the actual output is written to the build tree;
// SCALEPAD_REBASELINE=1 records the actual output as the new expectation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
std::map<std::string, std::string> Settings(const fs::path& file) {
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

class Case : public ::testing::TestWithParam<std::string> {};

TEST_P(Case, ReplaysAsRecorded) {
  const fs::path folder = kCases / GetParam();
  auto settings = Settings(folder / "case.txt");
  TempDir work;
  const fs::path drives = fs::path(work.path()) / "drives", shots = fs::path(work.path()) / "shots";
  fs::copy(folder / "drives", drives, fs::copy_options::recursive);
  fs::create_directories(shots);
  if (settings["install"] == "dist")
    for (const std::string& file : kDistribution) WriteFile((drives / (kInstall + file)).string(), ReadFile(DistPath(file)));

  ProgramRun run;
  if (!settings["program"].empty()) run.program = settings["program"];
  run.arguments = Words(settings["arguments"]);
  run.workingDirectory = (drives / HostFolder(settings["directory"].empty() ? "C:\\" : settings["directory"])).string();
  fs::create_directories(run.workingDirectory);
  for (const auto& drive : fs::directory_iterator(drives)) {
    char letter = drive.path().filename().string().at(0);
    run.drives[letter] = drive.path().string();
  }
  run.script = ReadFile((folder / "script.txt").string());
  run.snapshots = shots.string();
  run.date = settings["date"];
  run.mouse = settings["mouse"] != "none";
  // A value "@NAME" is the file NAME in the run's printed folder.
  const fs::path printed = fs::path(work.path()) / "printed";
  fs::create_directories(printed);
  for (const auto& [key, value] : settings)
    if (key.rfind("SCALEPAD_", 0) == 0)
      run.environment[key] = value.starts_with("@") ? (printed / value.substr(1)).string() : value;
  RunResult result = RunHeadless(run, 60);

  // What the run left: the text of every snapshot, the pictures asked for,
  // every file on the drives except the distribution copied in, and the
  // printed files.
  Tree screens;
  for (const auto& entry : fs::directory_iterator(shots))
    if (entry.path().extension() == ".txt")
      screens[entry.path().filename().string()] = ReadFile(entry.path().string());
  for (const std::string& name : Words(settings["pictures"]))
    screens[name + ".png"] = FileExists((shots / (name + ".png")).string()) ? ReadFile((shots / (name + ".png")).string()) : "";
  Tree files = ReadTree(drives);
  if (settings["install"] == "dist")
    for (const std::string& file : kDistribution) files.erase(kInstall + file);
  const Tree prints = ReadTree(printed);
  const std::string status = std::to_string(result.status) + "\n";

  const fs::path expected = folder / "expected";
  if (const char* rebaseline = std::getenv("SCALEPAD_REBASELINE"); rebaseline && std::string(rebaseline) == "1") {
    WriteTree(expected, {});
    WriteTree(expected / "screens", screens);
    WriteTree(expected / "drives", files);
    if (!prints.empty()) WriteTree(expected / "printed", prints);
    WriteFile((expected / "status.txt").string(), status);
    GTEST_SKIP() << "recorded the run as the expectation of " << expected;
  }

  const Tree wantScreens = ReadTree(expected / "screens"), wantFiles = ReadTree(expected / "drives"),
             wantPrints = ReadTree(expected / "printed");
  const std::string wantStatus = ReadFile((expected / "status.txt").string());
  EXPECT_EQ(status, wantStatus) << result.standardError;
  auto compare = [](const char* what, const Tree& actual, const Tree& want) {
    for (const auto& [name, bytes] : want) {
      auto it = actual.find(name);
      if (it == actual.end()) ADD_FAILURE() << what << " " << name << " is missing";
      else if (it->second != bytes)
        ADD_FAILURE() << what << " " << name << " differs" << (name.ends_with(".txt") ? ", now:\n" + it->second : "");
    }
    for (const auto& [name, bytes] : actual)
      if (want.count(name) == 0) ADD_FAILURE() << what << " " << name << " was not expected";
  };
  compare("screen", screens, wantScreens);
  compare("file", files, wantFiles);
  compare("print", prints, wantPrints);
  const fs::path actual = kActual / GetParam();
  fs::remove_all(actual);
  if (screens != wantScreens || files != wantFiles || prints != wantPrints || status != wantStatus) {
    WriteTree(actual / "screens", screens);
    WriteTree(actual / "drives", files);
    WriteTree(actual / "printed", prints);
    WriteFile((actual / "status.txt").string(), status);
    ADD_FAILURE() << "the actual output is in " << actual;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Case, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
