// Starting a program for a benchmark, its output thrown away.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// What a finished program used: from its /proc/PID/io the bytes it sent to
// the storage layer and the bytes its write calls passed; its peak resident
// memory in kilobytes.
struct ProcessUsage {
  long long storageBytes = -1;
  long long callBytes = -1;
  long peakKilobytes = -1;
};

// Runs a program in `directory` with `environment` added and waits for it;
// returns its exit status (128 + the signal when a signal ended it). With
// `usage`, what it wrote is read just before it is reaped, and its peak
// resident memory once it is.
int Run(const std::vector<std::string>& arguments, const std::string& directory,
        const std::vector<std::pair<std::string, std::string>>& environment, ProcessUsage* usage = nullptr);

// The best of several runs of one program: the lowest time, the highest peak
// resident memory, and the exit status of a run that failed (0 when none did).
struct BestRun {
  double seconds = 1e9;
  long peakKilobytes = 0;
  int status = 0;
};

// Runs a program `runs` times as Run does, `before` (when given) ahead of each.
BestRun BestOf(int runs, const std::vector<std::string>& arguments, const std::string& directory,
               const std::vector<std::pair<std::string, std::string>>& environment,
               const std::function<void()>& before = {});
