/*
 * Turns a test case's folder into a ProgramRun and reads back the files a run leaves.
 * ReadCaseSettings parses case.txt into a map and a list of problems, and leaves it to the caller
 * to act on the problems. The map then goes to PrepareCase, which fills a work folder, and to
 * CasePictures and CaseDrivesLeft for the comparison. PrepareCase and CaseDrivesLeft need the same
 * map, because one adds the distribution files and the other takes them out again by the same
 * "install" setting.
 */
#include "tests/support/case_folder.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// The settings a case may give, with the value allowed ("" = any value).
const std::map<std::string, std::string> kKnownSettings = {
    {"program", ""}, {"arguments", ""}, {"directory", ""}, {"date", ""},
    {"mouse", "none"}, {"pictures", ""}, {"install", "dist"}, {"window", "no"}};

// The file name is appended as it is, so the closing slash is needed. The same string serves as a
// path under the drives and as the start of a FileTree key.
const std::string kInstall = "C/BRODMARK/SCALEPAD/";
const std::vector<std::string> kDistribution = {"SCALEPAD.EXE", "CHARTOUT.EXE", "PRINTERS.TXT", "PRINTDRV.LIB"};

// For an all-blank string the first erase removes everything; the second search then gives npos,
// and npos + 1 wraps to 0, a valid position in the empty string.
std::string Trim(std::string s) {
  s.erase(0, s.find_first_not_of(" \t\r"));
  s.erase(s.find_last_not_of(" \t\r") + 1);
  return s;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A DOS folder "C:\USER" as a path under the drives' root ("C/USER").
std::string HostFolder(const std::string& dos) {
  // "C:\USER" loses "C:", becomes "/USER" and gets its letter back as "C/USER". A text of fewer
  // than two characters makes substr throw.
  std::string rest = dos.substr(2);
  std::replace(rest.begin(), rest.end(), '\\', '/');
  return std::string(1, dos.at(0)) + rest;
}

std::string Setting(const std::map<std::string, std::string>& settings, const std::string& key) {
  auto it = settings.find(key);
  return it == settings.end() ? "" : it->second;
}

}  // namespace

std::vector<std::string> CaseNames(const std::string& cases) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(cases))
    if (fs::exists(entry.path() / "case.txt")) names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so the sort keeps the list the same on every machine.
  std::sort(names.begin(), names.end());
  return names;
}

CaseSettings ReadCaseSettings(const std::string& caseTxt) {
  CaseSettings settings;
  std::istringstream in(ReadFile(caseTxt));
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Only a # in the first column starts a comment: " # note" goes on and is reported as a
    // problem.
    if (Trim(line).empty() || line[0] == '#') continue;
    const std::string where = caseTxt + " line " + std::to_string(number) + ": ";
    // The first = divides the line, so "arguments = A=B" gives the value "A=B".
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      settings.problems.push_back(where + "not a setting: " + line);
      continue;
    }
    const std::string key = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
    // A line that fails a check is not stored, so on a duplicate the first value stays. SCALEPAD_
    // keys need no entry in the table and take any value.
    const auto known = kKnownSettings.find(key);
    if (known == kKnownSettings.end() && !key.starts_with("SCALEPAD_"))
      settings.problems.push_back(where + "unknown setting \"" + key + "\"");
    else if (known != kKnownSettings.end() && !known->second.empty() && value != known->second)
      settings.problems.push_back(where + "setting \"" + key + "\" takes only \"" + known->second + "\", not \"" +
                                  value + "\"");
    else if (settings.values.count(key) != 0)
      settings.problems.push_back(where + "setting \"" + key + "\" given twice");
    else
      settings.values[key] = value;
  }
  return settings;
}

FileTree ReadFileTree(const std::string& root) {
  FileTree tree;
  if (!fs::exists(root)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) tree[fs::relative(entry.path(), root).string()] = ReadFile(entry.path().string());
  return tree;
}

std::vector<std::string> CasePictures(const std::map<std::string, std::string>& settings) {
  return Words(Setting(settings, "pictures"));
}

FileTree CaseDrivesLeft(const std::string& drives, const std::map<std::string, std::string>& settings) {
  FileTree tree = ReadFileTree(drives);
  if (Setting(settings, "install") == "dist")
    for (const std::string& file : kDistribution) tree.erase(kInstall + file);
  return tree;
}

ProgramRun PrepareCase(const std::string& folder, const std::map<std::string, std::string>& settings,
                       const std::string& work) {
  const fs::path drives = fs::path(work) / "drives", shots = fs::path(work) / "shots",
                 printed = fs::path(work) / "printed";
  fs::create_directories(work);
  // Without an overwrite option this throws on a file that already exists, so each run needs a
  // fresh work folder.
  fs::copy(fs::path(folder) / "drives", drives, fs::copy_options::recursive);
  fs::create_directories(shots);
  fs::create_directories(printed);
  if (Setting(settings, "install") == "dist")
    for (const std::string& file : kDistribution)
      WriteFile((drives / (kInstall + file)).string(), ReadFile(DistPath(file)));

  ProgramRun run;
  if (!Setting(settings, "program").empty()) run.program = Setting(settings, "program");
  run.arguments = Words(Setting(settings, "arguments"));
  const std::string directory = Setting(settings, "directory");
  run.workingDirectory = (drives / HostFolder(directory.empty() ? "C:\\" : directory)).string();
  // Must come before the loop over the drives: with "D:\WORK" this creates drives/D, which the
  // loop then enters as drive D even if the case has no such folder.
  fs::create_directories(run.workingDirectory);
  for (const auto& drive : fs::directory_iterator(drives))
    run.drives[drive.path().filename().string().at(0)] = drive.path().string();
  run.script = ReadFile((fs::path(folder) / "script.txt").string());
  run.snapshots = shots.string();
  run.date = Setting(settings, "date");
  run.mouse = Setting(settings, "mouse") != "none";
  for (const auto& [key, value] : settings)
    if (key.starts_with("SCALEPAD_"))
      run.environment[key] = value.starts_with("@") ? (printed / value.substr(1)).string() : value;
  return run;
}

}  // namespace testing_support
