// Databases for the benchmarks: Ann's SCALEPAD.DTA with `count` daily
// weights from day `firstDay` (counted from 01-01-1901), and the files
// they are written to and read from.
#pragma once

#include <string>

std::string BenchDatabase(long firstDay, long count);
void WriteBytes(const std::string& path, const std::string& bytes);
