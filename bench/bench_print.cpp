// Sizes of a printed daily graph in each printer language, beside what a
// peer writes for the same picture: "SCALEPAD G" headless on a year of
// weights, "P", the stored driver confirmed, the job written into a file.
// Ghostscript reads the PostScript job and writes its own PDF, PCL
// (LaserJet 4 at 300 dpi) and ESC/P of the page. The PostScript and PNG
// peers encode the very pixels of ours with netpbm: the PostScript page's
// 640x480 picture (read back from its rectangles) as pnmtops's run-length
// image on the same Letter page, and the PNG job's picture by pnmtopng at
// its best compression. The PostScript peer leaves out the footer line.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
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

long long Shell(const std::string& command, const std::string& out) {
  return std::system((command + " 2>/dev/null").c_str()) == 0 ? Size(out) : -1;
}

// The picture our PostScript page draws: every "x y width height r" of its
// 640x480 grid filled, as a plain PBM; false when the job has no marks.
bool PostScriptPicture(const std::string& job, const std::string& pbm) {
  std::ifstream in(job, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr int kWidth = 640, kHeight = 480;
  std::vector<char> black(kWidth * kHeight, 0);
  // Read as words: four whole numbers followed by "r" are one mark.
  std::istringstream words(text);
  std::vector<std::string> last;
  std::string word;
  int marks = 0;
  auto number = [](const std::string& w) { return !w.empty() && w.find_first_not_of("0123456789") == std::string::npos; };
  while (words >> word) {
    if (word == "r" && last.size() == 4 && std::all_of(last.begin(), last.end(), number)) {
      int x = std::stoi(last[0]), y = std::stoi(last[1]), w = std::stoi(last[2]), h = std::stoi(last[3]);
      for (int row = y; row < y + h && row < kHeight; ++row)
        for (int column = x; column < x + w && column < kWidth; ++column) black[row * kWidth + column] = 1;
      ++marks;
    }
    last.push_back(word);
    if (last.size() > 4) last.erase(last.begin());
  }
  std::ofstream out(pbm, std::ios::binary);
  out << "P1\n" << kWidth << " " << kHeight << "\n";
  for (int row = 0; row < kHeight; ++row) {
    for (int column = 0; column < kWidth; ++column) out << (black[row * kWidth + column] ? '1' : '0');
    out << '\n';
  }
  return marks > 0 && static_cast<bool>(out);
}

// netpbm's run-length PostScript of the same picture, placed as ours is on
// landscape Letter; -1 when it fails.
long long PostScriptPeer(const std::string& job, const std::string& root) {
  std::string pbm = root + "/ps-picture.pbm", out = root + "/peer-PSLTR";
  if (!PostScriptPicture(job, pbm)) return -1;
  return Shell("pnmtops -rle -noturn -nocenter -width=11 -height=8.5 -imagewidth=10.207 '" + pbm + "' > '" + out + "'",
               out);
}

// pnmtopng's PNG of the same pixels as our PNG job, checked to decode to
// them; -1 when it fails or they differ.
long long PngPeer(const std::string& job, const std::string& root) {
  std::string pnm = root + "/png-picture.pnm", out = root + "/peer-PNG", back = root + "/peer-PNG.pnm";
  if (Shell("pngtopnm '" + job + "' > '" + pnm + "'", pnm) <= 0) return -1;
  long long size = Shell("pnmtopng -compression 9 '" + pnm + "' > '" + out + "'", out);
  if (size <= 0 || Shell("pngtopnm '" + out + "' > '" + back + "'", back) <= 0) return -1;
  if (std::system(("cmp -s '" + pnm + "' '" + back + "'").c_str()) != 0) {
    std::fprintf(stderr, "the PNG peer's pixels differ from ours\n");
    return -1;
  }
  return size;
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
    const char* ghostscript;  // device options for the same page; null: a netpbm peer
  } cases[] = {
      {"PostScript, Letter", "PSLTR", nullptr},
      {"PDF, Letter", "PDFLTR", "-sDEVICE=pdfwrite"},
      {"PCL 300 dpi, modes 2+3", "PCLC300", "-sDEVICE=ljet4 -r300"},
      {"PCL 300 dpi, plain", "PCL300", "-sDEVICE=ljet4 -r300"},
      {"ESC/P 9-pin 240x72", "EP9HI", "-sDEVICE=epson -r240x72"},
      {"ESC/P 24-pin 360x180", "EP24HI", "-sDEVICE=epson -r360x180"},
      {"PNG 1280 x 928", "PNG1280", nullptr},
  };
  std::printf("%-22s %12s %12s %8s  %s\n", "page", "SCALEPAD", "peer", "ratio", "peer's writer");
  for (const Case& c : cases) {
    std::string job = PrintGraph(root, c.driver);
    long long ours = job.empty() ? -1 : Size(job);
    const bool gs = c.ghostscript != nullptr, png = std::string(c.driver) == "PNG1280";
    const char* peer = gs ? "Ghostscript" : png ? "netpbm pnmtopng -compression 9" : "netpbm pnmtops -rle";
    long long theirs = gs            ? Ghostscript(c.ghostscript, postscript, root + "/gs-" + c.driver)
                       : job.empty() ? -1
                       : png         ? PngPeer(job, root)
                                     : PostScriptPeer(job, root);
    std::printf("%-22s %12lld %12lld %8.2f  %s\n", c.what, ours, theirs, theirs > 0 ? double(ours) / theirs : 0.0,
                peer);
    std::fflush(stdout);
  }
  if (!std::getenv("BENCH_KEEP")) fs::remove_all(root);
  return 0;
}
