// Sizes of a printed daily graph in each printer language, beside what
// Ghostscript writes for the same page: "SCALEPAD G" headless on a year of
// weights, "P", the stored driver confirmed, the job written into a file;
// Ghostscript reads the PostScript job and writes its own PostScript, PDF,
// PCL (LaserJet 4 at 300 dpi), ESC/P and PNG of the page.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::string Record(const std::string& text) {
  std::string r = text;
  r.resize(15, ' ');
  return r;
}

// A year of daily weights from 01-01-1996, a slow loss with noise; the
// printer choice in record 2.
void WriteDatabase(const std::string& path, const std::string& driver) {
  std::string settings = driver;
  settings.resize(10, ' ');
  std::string bytes = Record(" 368") + " 150" + settings + '\x01' + Record("Bench");
  std::mt19937 random(3);
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int n = 0;
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= days[m - 1] && n < 365; ++d, ++n) {
      char line[32];
      std::snprintf(line, sizeof line, "%02d-%02d-1996%4d ", m, d, 210 - n * 40 / 365 + static_cast<int>(random() % 5));
      bytes += Record(line);
    }
  std::ofstream(path, std::ios::binary) << bytes;
}

// Prints the daily graph with a driver; returns the job file, "" on failure.
std::string PrintGraph(const std::string& root, const std::string& driver) {
  std::string user = root + "/C/USER", job = root + "/" + driver + ".job";
  WriteDatabase(user + "/SCALEPAD.DTA", driver);
  std::ofstream(root + "/script.txt") << "type P\ntype Y\n";
  fs::remove(job);
  Run({root + "/C/BRODMARK/SCALEPAD/SCALEPAD.EXE", "G"}, user,
      {{"SCALEPAD_VIDEO", "headless"}, {"SCALEPAD_INPUT", root + "/script.txt"}, {"SCALEPAD_DRIVE_C", root + "/C"},
       {"SCALEPAD_DRIVE_A", ""}, {"SCALEPAD_DATE", "12-31-1996"}, {"SCALEPAD_MOUSE", "none"},
       {"SCALEPAD_LPT1", job}});
  return fs::exists(job) ? job : "";
}

long long Size(const std::string& path) {
  std::error_code error;
  auto size = fs::file_size(path, error);
  return error ? -1 : static_cast<long long>(size);
}

// Ghostscript's own file of the page; -1 when it fails.
long long Ghostscript(const std::string& options, const std::string& in, const std::string& out) {
  std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sOutputFile='" + out + "' " + options + " '" + in +
                        "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? Size(out) : -1;
}

}  // namespace

int main() {
  std::string root = (fs::temp_directory_path() / ("bench-print-" + std::to_string(getpid()))).string();
  std::string install = root + "/C/BRODMARK/SCALEPAD";
  fs::create_directories(install);
  fs::create_directories(root + "/C/USER");
  for (const char* file : {"SCALEPAD.EXE", "CHARTOUT.EXE", "PRINTERS.TXT", "PRINTDRV.LIB"})
    fs::copy_file(std::string(SCALEPAD_DIST) + "/" + file, install + "/" + file);

  std::string postscript = PrintGraph(root, "PSLTR");
  if (postscript.empty()) {
    std::fprintf(stderr, "printing the graph failed\n");
    return 1;
  }
  struct Case {
    const char* what;
    const char* driver;
    const char* ghostscript;  // device options for the same page
  } cases[] = {
      {"PostScript, Letter", "PSLTR", "-sDEVICE=ps2write"},
      {"PDF, Letter", "PDFLTR", "-sDEVICE=pdfwrite"},
      {"PCL 300 dpi, modes 2+3", "PCLC300", "-sDEVICE=ljet4 -r300"},
      {"PCL 300 dpi, plain", "PCL300", "-sDEVICE=ljet4 -r300"},
      {"ESC/P 9-pin 240x72", "EP9HI", "-sDEVICE=epson -r240x72"},
      {"ESC/P 24-pin 360x180", "EP24HI", "-sDEVICE=epson -r360x180"},
      // The picture alone: the 8 by 5.8 inch image at 160 dpi.
      {"PNG 1280 x 928", "PNG1280",
       "-sDEVICE=pngmono -r160 -dFIXEDMEDIA -dDEVICEWIDTHPOINTS=576 -dDEVICEHEIGHTPOINTS=417.6 "
       "-c '<< /PageOffset [-18 -302.4] >> setpagedevice' -f"},
  };
  std::printf("%-22s %12s %12s %8s\n", "page", "SCALEPAD", "Ghostscript", "ratio");
  for (const Case& c : cases) {
    std::string job = PrintGraph(root, c.driver);
    long long ours = job.empty() ? -1 : Size(job);
    long long theirs = Ghostscript(c.ghostscript, postscript, root + "/gs-" + c.driver);
    std::printf("%-22s %12lld %12lld %8.2f\n", c.what, ours, theirs, theirs > 0 ? double(ours) / theirs : 0.0);
    std::fflush(stdout);
  }
  if (!std::getenv("BENCH_KEEP")) fs::remove_all(root);
  return 0;
}
