// Starting a program for a benchmark, its output thrown away.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Runs a program in `directory` with `environment` added and waits for it;
// returns its exit status (128 + the signal when a signal ended it).
// `peakKilobytes`, when given, receives the program's peak resident memory.
int Run(const std::vector<std::string>& arguments, const std::string& directory,
        const std::vector<std::pair<std::string, std::string>>& environment, long* peakKilobytes = nullptr);
