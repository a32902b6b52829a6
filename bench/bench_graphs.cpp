// The daily graphs on large databases: "SCALEPAD G" headless from the start
// of the process to the snapshot of the finished screen, for 100, 2,000 and
// 50,000 weights; beside it, gnuplot drawing the same weights with a fitted
// straight line into a 640x480 PNG.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/run_quietly.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRepeats = 5;

// Wall clock rather than a steady clock, because TimeScalepad subtracts this value from a file's
// modification time, which is counted from the same epoch.
double Now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A database record is 15 bytes with no separator, so short text is padded with spaces and longer
// text would be cut.
std::string Record(const std::string& text) {
  std::string r = text;
  r.resize(15, ' ');
  return r;
}

// Weights on consecutive days from 01-01-1989, a slow loss with noise.
struct Data {
  std::vector<std::string> dates;
  std::vector<int> weights;
};

// Seeding with the count gives the same weights on each run. The line falls by 150 from 300 over
// the whole range, with noise of -3 to +3: for 100 weights, i = 50 gives 300 - 75 = 225 before the
// noise. 50,000 days reach the year 2125, still before the 01-01-2130 that TimeScalepad sets as
// the date.
Data MakeData(int count) {
  Data data;
  std::mt19937 random(count);
  int y = 1989, m = 1, d = 1;
  auto length = [](int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && year % 4 == 0 ? 29 : days[month - 1];
  };
  for (int i = 0; i < count; ++i) {
    char date[48];
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", m, d, y);
    data.dates.push_back(date);
    data.weights.push_back(std::clamp(300 - i * 150 / count + static_cast<int>(random() % 7) - 3, 90, 500));
    if (++d > length(m, y)) {
      d = 1;
      if (++m > 12) m = 1, ++y;
    }
  }
  return data;
}

// The first record holds the number of the last record, counting the three header records, so 100
// weights give " 103". A weight record is the 10-character date, the weight in four columns and a
// space, which fills the 15 bytes exactly.
void WriteDatabase(const std::string& path, const Data& data) {
  std::string bytes = Record(" " + std::to_string(data.dates.size() + 3)) + Record(" 140") + Record("Bench");
  for (size_t i = 0; i < data.dates.size(); ++i) {
    char weight[8];
    std::snprintf(weight, sizeof weight, "%4d ", data.weights[i]);
    bytes += Record(data.dates[i] + weight);
  }
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before a program reads it.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that is not there gives -1, which TimeScalepad tests for as "no snapshot".
double Mtime(const std::string& path) {
  struct stat s {};
  if (stat(path.c_str(), &s) != 0) return -1;
  return s.st_mtim.tv_sec + s.st_mtim.tv_nsec / 1e9;
}

// Sorts its own copy and takes the middle: index 2 of five times. The list must not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Seconds from the process's start to its snapshot of the daily graphs.
double TimeScalepad(const std::string& folder) {
  std::string snapshots = folder + "/snap";
  fs::create_directories(snapshots);
  std::ofstream(folder + "/script.txt") << "snapshot daily\nkey Esc\n";
  std::vector<double> times;
  for (int r = 0; r < kRepeats; ++r) {
    // Otherwise a run that wrote no picture would be timed by the picture of the run before.
    fs::remove(snapshots + "/daily.png");
    double start = Now();
    int status = Run({std::string(SCALEPAD_DIST) + "/SCALEPAD.EXE", "G"}, folder,
                     {{"SCALEPAD_VIDEO", "headless"}, {"SCALEPAD_INPUT", folder + "/script.txt"},
                      {"SCALEPAD_SNAPSHOTS", snapshots}, {"SCALEPAD_DRIVE_C", folder},
                      {"SCALEPAD_DRIVE_A", ""}, {"SCALEPAD_DATE", "01-01-2130"}});
    // The clock stops at the last write to the picture, so the time the program takes to exit
    // afterwards is not counted.
    double shot = Mtime(snapshots + "/daily.png");
    if (status != 0 || shot < 0) {
      std::fprintf(stderr, "SCALEPAD G failed (status %d)\n", status);
      return -1;
    }
    times.push_back(shot - start);
  }
  return Median(times);
}

// Seconds for gnuplot to draw the weights and their least-squares line.
double TimeGnuplot(const std::string& folder, const Data& data) {
  {
    // The enclosing block closes this stream, so the whole file is on disk before gnuplot reads
    // it.
    std::ofstream out(folder + "/weights.dat");
    for (size_t i = 0; i < data.weights.size(); ++i) out << i << ' ' << data.weights[i] << '\n';
  }
  std::ofstream(folder + "/plot.gp") << "set terminal png size 640,480\n"
                                        "set output 'gnuplot.png'\n"
                                        "set fit quiet\n"
                                        "f(x) = a * x + b\n"
                                        "fit f(x) 'weights.dat' using 1:2 via a, b\n"
                                        "plot 'weights.dat' using 1:2 with linespoints pt 5 ps 0.3, f(x)\n";
  std::vector<double> times;
  for (int r = 0; r < kRepeats; ++r) {
    double start = Now();
    int status = Run({"gnuplot", "plot.gp"}, folder, {});
    // gnuplot is timed to the end of its process, unlike SCALEPAD. Its script can use bare file
    // names because Run starts it inside the folder.
    double end = Now();
    if (status != 0) {
      std::fprintf(stderr, "gnuplot failed (status %d)\n", status);
      return -1;
    }
    times.push_back(end - start);
  }
  return Median(times);
}

}  // namespace

int main() {
  std::printf("%-8s %16s %16s\n", "weights", "SCALEPAD G (ms)", "gnuplot (ms)");
  for (int count : {100, 2000, 50000}) {
    std::string folder = (fs::temp_directory_path() / ("bench-graphs-" + std::to_string(getpid()) + "-" +
                                                        std::to_string(count))).string();
    fs::create_directories(folder);
    Data data = MakeData(count);
    WriteDatabase(folder + "/SCALEPAD.DTA", data);
    double scalepad = TimeScalepad(folder);
    double gnuplot = TimeGnuplot(folder, data);
    // A program that failed returned -1 and so appears as -1000.0 in its column.
    std::printf("%-8d %16.1f %16.1f\n", count, scalepad * 1000, gnuplot * 1000);
    std::fflush(stdout);
    if (!std::getenv("BENCH_KEEP")) fs::remove_all(folder);
  }
  return 0;
}
