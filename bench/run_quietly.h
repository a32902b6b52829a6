// Starting a program for a benchmark, its output thrown away.
#pragma once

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
