// Saving a large database, whole process: SCALEPAD started headless saves
// the table editor (the last weight changed) and synchronises with a
// diskette (half of its days new) on 20,000 and 40,000 weights, beside
// /usr/bin/python3 running plain_save.py, which writes the same file with
// the same forced writes. Prints the best time of a few runs, the ratio to
// Python, the bytes sent to the disk per save against the new file's size,
// and (with strace) the forced writes of one run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "bench/bench_database.h"
#include "bench/run_quietly.h"

namespace fs = std::filesystem;

namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Figures {
  double seconds = 1e9;
  long long storageBytes = -1;
  int forcedWrites = -1;
  std::string result;  // the saved database
};

// One job: `prepare` sets the files up afresh before each run.
struct Job {
  std::vector<std::string> command;
  std::string directory;
  Environment environment;
};

Figures Measure(const Job& job, const std::string& database, const std::string& content, const std::string& other,
                const std::string& otherContent, int tries) {
  Figures f;
  for (int t = 0; t < tries; ++t) {
    WriteBytes(database, content);
    if (!other.empty()) WriteBytes(other, otherContent);
    for (const char* stale : {"SCALEPAD.BAK", "SCALEPAD.BKK", "PLAIN.BAK", "PLAIN.BKK"})
      fs::remove(fs::path(database).parent_path() / stale);
    ProcessUsage writes;
    auto start = std::chrono::steady_clock::now();
    int status = Run(job.command, job.directory, job.environment, &writes);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) std::printf("  (%s ended with %d)\n", job.command[0].c_str(), status);
    f.seconds = std::min(f.seconds, s);
    f.storageBytes = writes.storageBytes;
    f.result = ReadBytes(database);
  }
  // The forced writes of one more run, counted by strace where it is installed.
  if (std::system("command -v strace > /dev/null 2>&1") == 0) {
    WriteBytes(database, content);
    if (!other.empty()) WriteBytes(other, otherContent);
    std::string log = (fs::temp_directory_path() / ("bench_save_strace_" + std::to_string(::getpid()))).string();
    std::vector<std::string> traced = {"strace", "-f", "-qq", "-e", "trace=fsync,fdatasync,syncfs,sync", "-o", log};
    traced.insert(traced.end(), job.command.begin(), job.command.end());
    Run(traced, job.directory, job.environment);
    std::ifstream in(log);
    std::string line;
    f.forcedWrites = 0;
    while (std::getline(in, line))
      if (line.find("sync") != std::string::npos && line.find("= 0") != std::string::npos) ++f.forcedWrites;
    fs::remove(log);
  }
  return f;
}

}  // namespace

int main() {
  const std::string root = (fs::temp_directory_path() / ("bench_save_" + std::to_string(::getpid()))).string();
  const std::string c = root + "/c", a = root + "/a";
  fs::create_directories(c);
  fs::create_directories(a);
  const std::string program = std::string(SCALEPAD_DIST) + "/SCALEPAD.EXE";
  const std::string python = "/usr/bin/python3";
  const std::string script = std::string(SCALEPAD_BENCH_DIR) + "/plain_save.py";
  const std::string local = c + "/SCALEPAD.DTA", other = a + "/SCALEPAD.DTA";
  const Environment headless = {{"SCALEPAD_VIDEO", "headless"}, {"SCALEPAD_MOUSE", "none"},
                                {"SCALEPAD_DRIVE_C", c},        {"SCALEPAD_DRIVE_A", a},
                                {"SCALEPAD_DATE", "01-17-2024"}};
  auto withScript = [&](const std::string& name, const std::string& text) {
    std::string path = root + "/" + name;
    WriteBytes(path, text);
    Environment e = headless;
    e.push_back({"SCALEPAD_INPUT", path});
    return e;
  };
  // The menu's Weights menu, its item, and the program ended with Esc.
  const Environment editor =
      withScript("editor.txt", "type W\nkey Down\nkey Down\nkey Down\nkey Enter\ntype 149\nkey Esc\ntype Y\ntype Y\nkey Esc\n");
  const Environment synchronise =
      withScript("sync.txt", "type W\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\ntype A\nkey Enter\nkey Esc\n");
  const int tries = 9;

  std::printf("%-12s %8s  %10s  %10s  %6s  %14s  %12s  %s\n", "job", "weights", "SCALEPAD", "python", "ratio",
              "disk bytes/new", "forced writes", "same file");
  for (long n : {20000L, 40000L}) {
    struct Case {
      const char* name;
      Job program, plain;
      std::string otherContent;
    } cases[] = {
        {"editor save", {{program, "M"}, c, editor}, {{python, script, "save", local}, c, {}}, ""},
        {"synchronise", {{program, "M"}, c, synchronise}, {{python, script, "merge", local, other}, c, {}},
         BenchDatabase(n / 2, n)},
    };
    for (const Case& k : cases) {
      const std::string content = BenchDatabase(0, n);
      const std::string otherPath = k.otherContent.empty() ? "" : other;
      Figures mine = Measure(k.program, local, content, otherPath, k.otherContent, tries);
      Figures plain = Measure(k.plain, local, content, otherPath, k.otherContent, tries);
      double perNew = mine.result.empty() ? 0 : double(mine.storageBytes) / double(mine.result.size());
      std::printf("%-12s %8ld  %7.1f ms  %7.1f ms  %5.2fx  %8.2fx       %3d / %-3d     %s\n", k.name, n,
                  mine.seconds * 1000, plain.seconds * 1000, mine.seconds / plain.seconds, perNew,
                  mine.forcedWrites, plain.forcedWrites, mine.result == plain.result ? "yes" : "NO");
    }
  }
  fs::remove_all(root);
  return 0;
}
