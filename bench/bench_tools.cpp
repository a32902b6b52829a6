// The data tools on large databases, in-process on the headless backend:
// synchronising two databases of N weights each (half of the other's days
// are new), and saving the table editor over an N-weight file. Prints the
// time of each, the growth from one size to the next, and beside it the
// time a plain Python script (plain_tools.py) takes for the same job on the
// same file. Also counts the read calls that loading 50,000 weights takes.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bench/bench_database.h"
#include "core/error_handler.h"
#include "database/database.h"
#include "database/synchronise.h"
#include "editor/table_editor.h"
#include "platform/control.h"
#include "platform/dos/dos_files.h"
#include "platform/host.h"
#include "screen/panels.h"

namespace fs = std::filesystem;

namespace {

// Writing the script and host::Start happen before the clock starts. The time does include setting
// up the panel screen inside RunProgram, a cost that does not depend on the number of weights.
double Seconds(const std::string& folder, const std::string& script, const std::function<void()>& body) {
  std::string path = folder + "/script.txt";
  std::ofstream(path) << script;
  setenv("SCALEPAD_INPUT", path.c_str(), 1);
  char program[] = "SCALEPAD.EXE";
  char* argv[] = {program, nullptr};
  host::Start(1, argv, "SCALEPAD.EXE");
  auto start = std::chrono::steady_clock::now();
  control::RunProgram([&] {
    InstallErrorHandler();
    // DOS numbers drives from 0 for A, so 2 is C. Changing the directory of a drive does not
    // select it under DOS, which is why both calls are made.
    dos::SetCurrentDrive(2);
    dos::ChangeDirectory("C:\\");
    NewPanelScreen();
    DisplayOn();
    body();
  });
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The time plain_tools.py reports for a job; -1 when it cannot run.
double PythonSeconds(const std::string& arguments) {
  std::string command = "python3 " SCALEPAD_BENCH_DIR "/plain_tools.py " + arguments;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  double seconds = -1;
  if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
  return pclose(pipe) == 0 ? seconds : -1;
}

// The read system calls this process has made so far (from /proc/self/io).
long ReadCalls() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long value = -1;
  while (io >> name >> value)
    if (name == "syscr:") return value;
  return -1;
}

void LoadFigures(const std::string& root) {
  const long n = 50000;
  WriteBytes(root + "/c/SCALEPAD.DTA", BenchDatabase(0, n));
  long before = 0, after = 0;
  double seconds = Seconds(root + "/c", "", [&] {
    before = ReadCalls();
    LoadDatabase();
    after = ReadCalls();
    dos::CloseAll();
  });
  std::printf("loading %ld weights: %ld read calls, %.1f ms\n\n", n, after - before, seconds * 1000);
}

}  // namespace

int main() {
  std::string root = (fs::temp_directory_path() / ("bench_tools_" + std::to_string(getpid()))).string();
  fs::create_directories(root + "/c");
  fs::create_directories(root + "/a");
  setenv("SCALEPAD_VIDEO", "headless", 1);
  setenv("SCALEPAD_MOUSE", "none", 1);
  setenv("SCALEPAD_DRIVE_C", (root + "/c").c_str(), 1);
  setenv("SCALEPAD_DRIVE_A", (root + "/a").c_str(), 1);

  LoadFigures(root);
  const long sizes[] = {5000, 20000, 80000};
  double lastSync = 0, lastEdit = 0;
  std::printf("%8s  %12s  %7s  %12s  %6s  %12s  %7s  %12s  %6s\n", "weights", "synchronise", "growth",
              "python", "ratio", "editor save", "growth", "python", "ratio");
  const std::string local = root + "/c/SCALEPAD.DTA", other = root + "/a/SCALEPAD.DTA";
  // Each figure is the best of a few runs on a fresh copy of the same file,
  // so that the load of the machine weighs on neither side.
  const int tries = 9;
  for (long n : sizes) {
    double sync = 1e9, syncPython = 1e9, edit = 1e9, editPython = 1e9;
    for (int t = 0; t < tries; ++t) {
      WriteBytes(local, BenchDatabase(0, n));
      WriteBytes(other, BenchDatabase(n / 2, n));
      sync = std::min(sync, Seconds(root + "/c", "type A\nkey Enter\n", [] { SynchroniseDatabases(); }));
      if (fs::file_size(local) != std::uintmax_t(15 * (3 + n + n / 2)))
        std::printf("synchronise: unexpected result size\n");
      WriteBytes(local, BenchDatabase(0, n));
      syncPython = std::min(syncPython, PythonSeconds("merge " + local + " " + other));
      if (fs::file_size(local) != std::uintmax_t(15 * (3 + n + n / 2)))
        std::printf("python merge: unexpected result size\n");

      WriteBytes(local, BenchDatabase(0, n));
      edit = std::min(edit, Seconds(root + "/c", "type 149\nkey Esc\ntype Y\ntype Y\n",
                                    [] { EditWeightTable(3, 2, 4, 1); }));
      if (!fs::exists(root + "/c/SCALEPAD.BAK") || fs::file_size(local) != std::uintmax_t(15 * (3 + n)))
        std::printf("editor: the table was not saved\n");
      WriteBytes(local, BenchDatabase(0, n));
      editPython = std::min(editPython, PythonSeconds("save " + local));
    }
    std::printf("%8ld  %9.1f ms  %6.2fx  %9.1f ms  %5.2fx  %9.1f ms  %6.2fx  %9.1f ms  %5.2fx\n", n,
                sync * 1000, lastSync > 0 ? sync / lastSync : 0.0, syncPython * 1000, sync / syncPython,
                edit * 1000, lastEdit > 0 ? edit / lastEdit : 0.0, editPython * 1000, edit / editPython);
    lastSync = sync;
    lastEdit = edit;
  }
  fs::remove_all(root);
  return 0;
}
