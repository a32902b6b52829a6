// Running the real programs headless from a test: a drive map of temporary
// folders, an input script, and the snapshots and files they leave.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct ProgramRun {
  std::string program = "SCALEPAD.EXE";   // a file of the distribution folder
  std::vector<std::string> arguments;      // the DOS command tail, word by word
  std::string workingDirectory;            // host folder to start in ("" = drive C's root)
  std::map<char, std::string> drives;      // 'A'..'E' -> host folder; unmapped when absent
  std::string script;                      // the headless input script's text
  std::string snapshots;                   // folder for snapshots ("" = none)
  std::string date;                        // SCALEPAD_DATE, "" = the real date
  bool mouse = true;                       // false: SCALEPAD_MOUSE=none
  std::map<std::string, std::string> environment;  // further settings
};

struct RunResult {
  int status = -1;  // exit status; 128 + signal when killed
  std::string standardOutput;
  std::string standardError;
};

// Runs the program headless and waits for it (and any program it loads).
RunResult RunHeadless(const ProgramRun& run, int timeoutSeconds = 120);

// A program started headless that runs on while the test goes on.
struct RunningProgram {
  int pid = -1;
  int outFd = -1, errFd = -1;
  std::unique_ptr<TempDir> scratch;  // its script and data folder
};
RunningProgram StartInBackground(const ProgramRun& run);
// Waits for it as RunHeadless does; killed after the time-out.
RunResult WaitFor(RunningProgram& running, int timeoutSeconds = 120);

std::string DistPath(const std::string& name);  // a file of the distribution folder
std::string ReadFile(const std::string& hostPath);
void WriteFile(const std::string& hostPath, const std::string& bytes);
bool FileExists(const std::string& hostPath);
void MakeDirectories(const std::string& hostPath);

// A snapshot's text: one line per text row.
std::vector<std::string> SnapshotText(const std::string& folder, const std::string& name);
// True when any row of the snapshot contains the text.
bool SnapshotShows(const std::string& folder, const std::string& name, const std::string& text);

// Builds a SCALEPAD.DTA image: record 1 = lastRecordNumber, record 2 = goal
// (+ 11 bytes of printer settings), record 3 = name, then the weight records
// given as "MM-DD-YYYY" and weight (0 = no-weight mark).
std::string DatabaseBytes(int goal, const std::string& name,
                          const std::vector<std::pair<std::string, int>>& days,
                          const std::string& printerSettings = std::string(11, ' '));

}  // namespace testing_support
