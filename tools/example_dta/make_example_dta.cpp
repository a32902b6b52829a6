// Writes EXAMPLE.DTA, the sample database of the diskette: "Example", goal
// 170 lbs, 160 daily weights from early 1996 on, losing about a pound a week
// with day-to-day scatter and the odd day without a weighing.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Record(std::string text) {
  text.resize(15, ' ');
  return text;
}

std::string DateText(std::chrono::year_month_day d) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02u-%02u-%04d", unsigned(d.month()), unsigned(d.day()),
                int(d.year()));
  return buffer;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_example_dta OUTPUT\n");
    return 2;
  }
  using namespace std::chrono;
  constexpr int kWeights = 160;
  unsigned seed = 1996;
  auto next = [&seed] {  // a small fixed generator: the file is the same on every build
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };

  std::vector<std::string> records;
  sys_days day = sys_days{year{1996} / January / 2};
  double trend = 211.0;
  for (int i = 0; i < kWeights; ++i) {
    double scatter = (static_cast<double>(next() % 300) - 150.0) / 100.0;
    int weight = static_cast<int>(std::lround(trend + scatter));
    std::string w = " " + std::to_string(weight);
    records.push_back(Record(DateText(year_month_day{day}) + w + " "));
    trend -= 0.14;
    day += days{next() % 9 == 0 ? 2 : 1};
  }

  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << Record(" " + std::to_string(3 + kWeights));
  out << Record(" 170");
  out << Record("Example");
  for (const auto& r : records) out << r;
  return out ? 0 : 1;
}
