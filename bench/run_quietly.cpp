/*
 * Forks a child that runs a command with its output sent to /dev/null, waits for it, and can
 * repeat this to keep the extremes of several runs. The usage figures are gathered in two steps
 * around the reaping: the byte counters from /proc before it, the peak memory from wait4 itself.
 * The time BestOf takes spans the whole call of Run, so starting the process and reading its
 * counters are part of it.
 */
#include "bench/run_quietly.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

int Run(const std::vector<std::string>& arguments, const std::string& directory,
        const std::vector<std::pair<std::string, std::string>>& environment, ProcessUsage* usage) {
  pid_t pid = fork();
  if (pid == 0) {
    // The child leaves through _exit, so it neither runs the parent's exit handlers nor flushes
    // its copied stdio buffers. Status 126 means the directory could not be entered, 127 that the
    // program could not be started.
    if (chdir(directory.c_str()) != 0) _exit(126);
    for (auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (usage != nullptr) {
    // Ended but not yet reaped: its counters are still there to read.
    siginfo_t info{};
    // WNOWAIT leaves the ended child in place. Without it, the /proc entry would be gone and wait4
    // below would have nothing to collect.
    waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT);
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value) {
      if (name == "write_bytes:") usage->storageBytes = value;
      if (name == "wchar:") usage->callBytes = value;
    }
  }
  int status = 0;
  struct rusage resources {};
  wait4(pid, &status, 0, &resources);
  if (usage != nullptr) usage->peakKilobytes = resources.ru_maxrss;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

BestRun BestOf(int runs, const std::vector<std::string>& arguments, const std::string& directory,
               const std::vector<std::pair<std::string, std::string>>& environment,
               const std::function<void()>& before) {
  BestRun best;
  for (int run = 0; run < runs; ++run) {
    // Runs ahead of the clock, so its preparation is not timed.
    if (before) before();
    ProcessUsage usage;
    auto start = std::chrono::steady_clock::now();
    int status = Run(arguments, directory, environment, &usage);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best.seconds = std::min(best.seconds, seconds);
    best.peakKilobytes = std::max(best.peakKilobytes, usage.peakKilobytes);
    // A later success does not clear a failure: statuses 0, 2, 0 give 2. Of several failures the
    // last one stays.
    if (status != 0) best.status = status;
  }
  return best;
}
