// The data tools on large databases, in-process on the headless backend:
// synchronising two databases of N weights each (half of the other's days
// are new), and saving the table editor over an N-weight file. Prints the
// time of each and the growth from one size to the next.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/error_handler.h"
#include "database/synchronise.h"
#include "editor/table_editor.h"
#include "platform/control.h"
#include "platform/dos_files.h"
#include "platform/host.h"
#include "screen/panels.h"

namespace fs = std::filesystem;

namespace {

// Pads to the 15 bytes of one database record; the size checks in main count on this length.
std::string Field(std::string text) {
  text.resize(15, ' ');
  return text;
}

// MM-DD-YYYY of day d counted from 01-01-1901, with every fourth year a leap year.
std::string DateOfDay(long d) {
  // Whole years are taken off first, then whole months, and what is left is the day counted from
  // 0. For d = 59, January leaves 28, February of 1901 leaves 0, and the result is 03-01-1901.
  static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int year = 1901;
  while (true) {
    int length = year % 4 == 0 ? 366 : 365;
    if (d < length) break;
    d -= length;
    ++year;
  }
  int month = 0;
  while (true) {
    int length = lengths[month] + (month == 1 && year % 4 == 0 ? 1 : 0);
    if (d < length) break;
    d -= length;
    ++month;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02ld-%04d", month + 1, d + 1, year);
  return text;
}

// Three header records come first, and the first of them holds the number of the last record.
// Weights run from 150 to 199 and repeat, so they keep three digits and date, spaces and weight
// come to exactly 15 characters.
std::string Database(long firstDay, long count) {
  std::string bytes = Field(" " + std::to_string(3 + count)) + Field(" 150") + Field("Ann");
  bytes.reserve(std::size_t(15 * (count + 3)));
  for (long i = 0; i < count; ++i) bytes += Field(DateOfDay(firstDay + i) + " " + std::to_string(150 + i % 50) + " ");
  return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The file is closed at the end of the statement, so its full size is there for the program that
  // opens it next.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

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

}  // namespace

int main() {
  std::string root = (fs::temp_directory_path() / ("bench_tools_" + std::to_string(getpid()))).string();
  fs::create_directories(root + "/c");
  fs::create_directories(root + "/a");
  setenv("SCALEPAD_VIDEO", "headless", 1);
  setenv("SCALEPAD_MOUSE", "none", 1);
  setenv("SCALEPAD_DRIVE_C", (root + "/c").c_str(), 1);
  setenv("SCALEPAD_DRIVE_A", (root + "/a").c_str(), 1);

  // Each size is four times the one before, so work in proportion to the weights shows a growth
  // near 4x, and quadratic work one near 16x.
  const long sizes[] = {5000, 20000, 80000};
  double lastSync = 0, lastEdit = 0;
  std::printf("%8s  %12s  %7s  %12s  %7s\n", "weights", "synchronise", "growth", "editor save", "growth");
  for (long n : sizes) {
    WriteBytes(root + "/c/SCALEPAD.DTA", Database(0, n));
    // The second database starts n / 2 days later. For n = 5000 the files hold days 0 to 4999 and
    // 2500 to 7499, together 7500 days, so the merged file should have 7503 records or 112,545
    // bytes.
    WriteBytes(root + "/a/SCALEPAD.DTA", Database(n / 2, n));
    double sync = Seconds(root + "/c", "type A\nkey Enter\n", [] { SynchroniseDatabases(); });
    if (fs::file_size(root + "/c/SCALEPAD.DTA") != std::uintmax_t(15 * (3 + n + n / 2)))
      std::printf("synchronise: unexpected result size\n");

    // Synchronising made the file half as long again, so it is written anew and the editor is
    // timed on n weights.
    WriteBytes(root + "/c/SCALEPAD.DTA", Database(0, n));
    double edit = Seconds(root + "/c", "type 149\nkey Esc\ntype Y\ntype Y\n", [] { EditWeightTable(3, 2, 4, 1); });
    if (!fs::exists(root + "/c/SCALEPAD.BAK") || fs::file_size(root + "/c/SCALEPAD.DTA") != std::uintmax_t(15 * (3 + n)))
      std::printf("editor: the table was not saved\n");
    // The first size has nothing to compare with and prints a growth of 0.00x.
    std::printf("%8ld  %10.1f ms  %6.2fx  %10.1f ms  %6.2fx\n", n, sync * 1000, lastSync > 0 ? sync / lastSync : 0.0,
                edit * 1000, lastEdit > 0 ? edit / lastEdit : 0.0);
    lastSync = sync;
    lastEdit = edit;
  }
  fs::remove_all(root);
  return 0;
}
