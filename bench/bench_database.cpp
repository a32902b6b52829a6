/*
 * Builds a database image in memory as fixed 15-byte records with no separators, three header
 * records followed by one for each consecutive day, and writes such bytes to a file, replacing
 * what it held.
 */
#include "bench/bench_database.h"

#include <cstdio>
#include <fstream>

namespace {

std::string Field(std::string text) {
  text.resize(15, ' ');
  return text;
}

// MM-DD-YYYY of day d counted from 01-01-1901, with every fourth year a leap year.
std::string DateOfDay(long d) {
  static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int year = 1901;
  while (d >= (year % 4 == 0 ? 366 : 365)) d -= (year++ % 4 == 0 ? 366 : 365);
  int month = 0;
  while (d >= lengths[month] + (month == 1 && year % 4 == 0 ? 1 : 0))
    d -= lengths[month] + (month == 1 && year % 4 == 0 ? 1 : 0), ++month;
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", month + 1, int(d + 1), year);
  return text;
}

}  // namespace

std::string BenchDatabase(long firstDay, long count) {
  std::string bytes = Field(" " + std::to_string(3 + count)) + Field(" 150") + Field("Ann");
  bytes.reserve(std::size_t(15 * (count + 3)));
  // Date, space, three digits and space fill the 15 bytes exactly, so Field cuts nothing; the
  // weights cycle through 150 to 199.
  for (long i = 0; i < count; ++i) bytes += Field(DateOfDay(firstDay + i) + " " + std::to_string(150 + i % 50) + " ");
  return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
