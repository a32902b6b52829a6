/*
 * Runs cupsd as a child process with its configuration, spool and logs in one folder, and finds
 * the PDF files that its jobs produce. Start writes the configuration, spawns the daemon, waits
 * for its socket and only then adds the queue; the destructor ends the child. To catch a job's
 * output, take Pdfs before printing and hand that map to WaitForNewPdf afterwards.
 */
#include "tests/support/cups_daemon.h"

#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

CupsDaemon::~CupsDaemon() {
  // No child was started, or the spawn failed; kill with -1 would signal every process it may
  // reach.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Gives the daemon 100 x 100 ms, about 10 s, to end by itself. The waitpid calls also reap it,
  // so no zombie stays behind.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::string CupsDaemon::WhyNot() {
  for (const char* file : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lp", "/usr/lib/cups/backend/cups-pdf",
                           "/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd"})
    if (!fs::exists(file)) return std::string(file) + " is not installed";
  if (geteuid() != 0) return "the cups-pdf backend runs only under a root daemon";
  return "";
}

bool CupsDaemon::Start(const std::string& queue) {
  for (const char* sub : {"etc", "spool", "tmp", "cache", "state", "log"}) fs::create_directories(folder_ + "/" + sub);
  // Filters run as the unprivileged user lp: the way down to the daemon's
  // files must be open to it.
  for (fs::path at = folder_; at.has_relative_path() && at != at.parent_path(); at = at.parent_path()) {
    // Stops below the shared temporary folder, so neither its permissions nor those of its parents
    // change.
    if (at == fs::temp_directory_path()) break;
    fs::permissions(at, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
  }
  // ... and their temporary files go here.
  fs::permissions(folder_ + "/tmp", fs::perms::all | fs::perms::sticky_bit);
  WriteFile(folder_ + "/etc/cupsd.conf", "Listen " + Socket() + "\nWebInterface No\nBrowsing No\nLogLevel info\n"
                                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  std::string files;
  for (const auto& [key, sub] : std::vector<std::pair<std::string, std::string>>{
           {"ServerRoot", "etc"}, {"RequestRoot", "spool"}, {"TempDir", "tmp"}, {"CacheDir", "cache"},
           {"StateDir", "state"}, {"ErrorLog", "log/error_log"}, {"AccessLog", "log/access_log"},
           {"PageLog", "log/page_log"}})
    files += key + " " + folder_ + "/" + sub + "\n";
  WriteFile(folder_ + "/etc/cups-files.conf", files);
  std::string conf = folder_ + "/etc/cupsd.conf", filesConf = folder_ + "/etc/cups-files.conf";
  // -f keeps cupsd in the foreground, so pid_ stays the daemon's own process for the destructor to
  // signal.
  const char* argv[] = {"/usr/sbin/cupsd", "-f", "-c", conf.c_str(), "-s", filesConf.c_str(), nullptr};
  if (posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    // After a failed spawn the pid is unspecified; -1 keeps the destructor from signalling a
    // stranger.
    pid_ = -1;
    return false;
  }
  for (int i = 0; i < 100 && !fs::exists(Socket()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // -E must follow -p to enable the queue; before it, lpadmin takes it as a request for
  // encryption.
  std::string add = "/usr/sbin/lpadmin -h " + Socket() + " -p " + queue +
                    " -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd >/dev/null 2>&1";
  return fs::exists(Socket()) && std::system(add.c_str()) == 0;
}

std::string CupsDaemon::Log() const { return ReadFile(folder_ + "/log/error_log"); }

// The home folder comes from the password database, so a changed HOME has no effect here.
std::string CupsPdfFolder() { return std::string(getpwuid(geteuid())->pw_dir) + "/PDF"; }

PdfTimes Pdfs(const std::string& folder) {
  PdfTimes found;
  std::error_code ignored;
  if (std::filesystem::exists(folder, ignored))
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
      if (entry.path().extension() == ".pdf") found[entry.path().string()] = entry.last_write_time(ignored);
  return found;
}

std::string WaitForNewPdf(const std::string& folder, const PdfTimes& before) {
  for (int i = 0; i < 300; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const auto& [pdf, written] : Pdfs(folder)) {
      auto old = before.find(pdf);
      std::error_code ignored;
      // On failure file_size returns the largest value, which passes "> 0"; the error check after
      // it rejects a file that vanished since the listing.
      if ((old == before.end() || old->second != written) && std::filesystem::file_size(pdf, ignored) > 0 &&
          !ignored)
        return pdf;
    }
  }
  return "";
}

}  // namespace testing_support
