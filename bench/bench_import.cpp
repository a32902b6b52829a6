// Importing weight logs of other apps. In-process: reading a log of N rows
// (kilograms, two weights on every tenth day, newest first) and merging its
// days into a database that already holds every other day, with the growth
// of the time from one size to the next. Whole process: `scalepad-data
// --import` of a log into a new database beside a plain Python reader
// (plain_tools.py, the csv module) writing the same records, each the best
// of five runs, with its peak memory.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/run_quietly.h"
#include "launcher/import/weight_log.h"

namespace fs = std::filesystem;

namespace {

// YYYY-MM-DD of day d counted from 1990-01-01 (every fourth year a leap year).
void DateOfDay(long d, int& year, int& month, int& day) {
  static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  year = 1990;
  while (d >= (year % 4 == 0 ? 366 : 365)) d -= (year++ % 4 == 0 ? 366 : 365);
  month = 0;
  while (d >= lengths[month] + (month == 1 && year % 4 == 0)) d -= lengths[month] + (month == 1 && year % 4 == 0), ++month;
  ++month;
  day = int(d) + 1;
}

const char* const kHeading = "Date,\"Weight (kg)\",\"Fat mass (kg)\"\r\n";

std::string Log(long rows) {
  std::string text = kHeading;
  char line[96];
  for (long i = rows - 1; i >= 0; --i) {
    int y, m, d;
    DateOfDay(i, y, m, d);
    std::snprintf(line, sizeof line, "\"%04d-%02d-%02d 07:%02ld:00\",%.2f,20.1\r\n", y, m, d, i % 60,
                  70 + (i % 200) / 10.0);
    text += line;
    if (i % 10 == 0) {
      std::snprintf(line, sizeof line, "\"%04d-%02d-%02d 21:00:00\",%.2f,\r\n", y, m, d, 71.0);
      text += line;
    }
  }
  return text;
}

// A log of `days` days, newest first, with `perDay` weights a day at
// different hours, written to `path`; its size in bytes.
std::size_t WriteLog(const std::string& path, long days, int perDay) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << kHeading;
  std::size_t size = std::string(kHeading).size();
  char line[96];
  for (long i = days - 1; i >= 0; --i) {
    int y, m, d;
    DateOfDay(i, y, m, d);
    for (int k = 0; k < perDay; ++k) {
      int n = std::snprintf(line, sizeof line, "\"%04d-%02d-%02d %02d:%02ld:00\",%.2f,20.1\r\n", y, m, d, 3 + k,
                            (i + k) % 60, 70 + ((i + k) % 200) / 10.0);
      out.write(line, n);
      size += std::size_t(n);
    }
  }
  return size;
}

std::vector<std::string> Database(long days) {
  std::vector<std::string> records = {" 3             ", " 150           ", "Ann            "};
  for (long i = 0; i < days; i += 2) {
    int y, m, d;
    DateOfDay(i, y, m, d);
    char record[32];
    std::snprintf(record, sizeof record, "%02d-%02d-%04d 150 ", m, d, y);
    records.push_back(record);
  }
  return records;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void FreshDrive(const std::string& folder) {
  fs::remove_all(folder + "/c");
  fs::create_directories(folder + "/c/BRODMARK/SCALEPAD");
  fs::remove(folder + "/plain.dta");
}

void WholeProcess(long days, int perDay) {
  std::string folder = (fs::temp_directory_path() / ("scalepad-bench-import-" + std::to_string(days))).string();
  fs::create_directories(folder);
  std::size_t bytes = WriteLog(folder + "/log.csv", days, perDay);
  auto fresh = [&] { FreshDrive(folder); };
  BestRun ours = BestOf(5, {SCALEPAD_DATA_PROGRAM, "--import", "log.csv", "--name", "Ann", "--goal", "150"}, folder,
                        {{"SCALEPAD_DRIVE_C", folder + "/c"}, {"SCALEPAD_DATE", "12-31-2099"}}, fresh);
  std::string database = ReadAll(folder + "/c/BRODMARK/SCALEPAD/SCALEPAD.DTA");
  BestRun python =
      BestOf(5, {"/usr/bin/python3", SCALEPAD_BENCH_DIR "/plain_tools.py", "import", "log.csv", "plain.dta"}, folder, {},
             fresh);
  std::string plain = ReadAll(folder + "/plain.dta");
  std::printf("import of %7ld rows (%5.1f MB): scalepad-data %7.3f s, %6.1f MB peak; python3 csv %7.3f s, %6.1f MB "
              "peak; time x%.2f of python; %s\n",
              days * perDay, double(bytes) / 1e6, ours.seconds, double(ours.peakKilobytes) / 1024, python.seconds,
              double(python.peakKilobytes) / 1024, ours.seconds / python.seconds,
              ours.status != 0 || python.status != 0 ? "a run FAILED"
              : database == plain && !database.empty() ? "the same records"
                                                       : "the records DIFFER");
  fs::remove_all(folder);
}

}  // namespace

int main() {
  double previous = 0;
  for (long rows : {365L, 3650L, 36500L}) {
    std::string log = Log(rows);
    std::vector<std::string> records = Database(rows);
    auto start = std::chrono::steady_clock::now();
    WeightLog read = ReadWeightLog(log, LogOptions{WeightUnit::Unknown, 0, 20991231});
    LogMerge merge = MergeWeightLog(records, read.days);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("import of %6ld days (%7zu bytes): %8.2f ms, %d days added%s", rows, log.size(), ms, merge.added,
                read.error.empty() ? "" : " (refused)");
    if (previous > 0) std::printf(", x%.1f for x10 rows", ms / previous);
    std::printf("\n");
    previous = ms;
  }
  WholeProcess(36500, 1);
  WholeProcess(35000, 20);
  return 0;
}
