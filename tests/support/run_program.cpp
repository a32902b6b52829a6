/*
 * Runs a distribution program as a child process with a controlled environment and turns its
 * output and end into a RunResult. StartInBackground writes the script, forks and hands back the
 * process id and the pipes' read ends; WaitFor drains the pipes, reaps the child and releases the
 * scratch folder, so each started program needs that call. RunHeadless does both in a row. The
 * other helpers manage temporary folders and files, read snapshots and build database images.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "scalepad-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the pattern holds the real folder name
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Make everything writable again first, in case a test made a folder read-only.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // The rights are added before the iterator steps on, so a locked folder can be entered by the
    // next increment.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

std::string DistPath(const std::string& name) { return std::string(SCALEPAD_DIST) + "/" + name; }

std::string ReadFile(const std::string& hostPath) {
  // A file that cannot be opened reads as an empty string; FileExists tells a missing file from an
  // empty one.
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& hostPath, const std::string& bytes) {
  fs::path p(hostPath);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& hostPath) { return fs::exists(hostPath); }

void MakeDirectories(const std::string& hostPath) { fs::create_directories(hostPath); }

namespace {

// The environment of the child: ours, minus any SCALEPAD_ setting, plus the run's.
std::vector<std::string> ChildEnvironment(const ProgramRun& run, const std::string& scriptPath,
                                          const std::string& dataHome) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    auto eq = entry.find('=');
    if (eq == std::string::npos) continue;
    std::string name = entry.substr(0, eq);
    // Settings from the developer's own shell would otherwise reach the program and change the
    // test.
    if (name.rfind("SCALEPAD_", 0) == 0) continue;
    env[name] = entry.substr(eq + 1);
  }
  env["SCALEPAD_VIDEO"] = "headless";
  env["SCALEPAD_INPUT"] = scriptPath;
  env["XDG_DATA_HOME"] = dataHome;
  for (char drive = 'A'; drive <= 'E'; ++drive) {
    auto it = run.drives.find(drive);
    // An unmapped drive is passed as an empty value rather than left out.
    env[std::string("SCALEPAD_DRIVE_") + drive] = it == run.drives.end() ? "" : it->second;
  }
  if (!run.snapshots.empty()) env["SCALEPAD_SNAPSHOTS"] = run.snapshots;
  if (!run.date.empty()) env["SCALEPAD_DATE"] = run.date;
  if (!run.mouse) env["SCALEPAD_MOUSE"] = "none";
  // No test prints on a real printer: the first parallel port is unmapped
  // unless the test maps it.
  env["SCALEPAD_LPT1"] = "";
  // Comes last, so the run's own settings win over the defaults above, SCALEPAD_LPT1 included.
  for (const auto& [name, value] : run.environment) env[name] = value;

  std::vector<std::string> out;
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

// Does one read per call. Zero bytes mean that the writers have closed the pipe; an interrupted or
// empty read leaves the stream open for the next round.
void DrainInto(int fd, std::string& sink, bool& open) {
  char buffer[4096];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) {
    sink.append(buffer, static_cast<size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    open = false;
  }
}

}  // namespace

RunningProgram StartInBackground(const ProgramRun& run) {
  RunningProgram running;
  // The result owns the folder, so the script file outlives this function and stays until WaitFor
  // resets the structure.
  running.scratch = std::make_unique<TempDir>();
  TempDir& scratch = *running.scratch;
  std::string scriptPath = scratch / "input.script";
  WriteFile(scriptPath, run.script);
  std::string dataHome = scratch / "data";
  fs::create_directories(dataHome);

  std::string workingDirectory = run.workingDirectory;
  if (workingDirectory.empty()) {
    auto c = run.drives.find('C');
    workingDirectory = c != run.drives.end() ? c->second : scratch.path();
  }

  std::vector<std::string> env = ChildEnvironment(run, scriptPath, dataHome);
  std::vector<char*> envp;
  // These pointers lead into the strings of env, which must not be changed or moved before the
  // exec; argv below depends on args in the same way.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string program = DistPath(run.program);
  std::vector<std::string> args = {program};
  args.insert(args.end(), run.arguments.begin(), run.arguments.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Close-on-exec, so that a second program started meanwhile does not hold them.
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setpgid(0, 0);  // a group of its own, so a timeout ends any program it loads too
    // The copy made by dup2 does not carry close-on-exec, so the streams survive the exec while
    // the original pipe ends close.
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, STDIN_FILENO);
    close(outPipe[0]);
    close(errPipe[0]);
    // Status 126 means the working folder could not be entered, 127 that the program could not be
    // started. _exit skips the exit handlers and buffers copied from the test process.
    if (chdir(workingDirectory.c_str()) != 0) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // Set from both sides, since either process may run first; the group must exist before a
  // time-out signals it.
  setpgid(pid, pid);
  // While the parent held a write end, the read end would never report the end of the output.
  close(outPipe[1]);
  close(errPipe[1]);
  running.pid = pid;
  running.outFd = outPipe[0];
  running.errFd = errPipe[0];
  return running;
}

RunResult RunHeadless(const ProgramRun& run, int timeoutSeconds) {
  RunningProgram running = StartInBackground(run);
  return WaitFor(running, timeoutSeconds);
}

RunResult WaitFor(RunningProgram& running, int timeoutSeconds) {
  const pid_t pid = running.pid;
  RunResult result;
  bool outOpen = true, errOpen = true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  bool timedOut = false;
  // The end comes when each process holding the write ends has closed them, so a program loaded by
  // the first one is waited for too.
  while (outOpen || errOpen) {
    pollfd fds[2] = {{running.outFd, POLLIN, 0}, {running.errFd, POLLIN, 0}};
    // Wakes at least every 200 ms, so the deadline is checked even when the program prints
    // nothing.
    int ready = poll(fds, 2, 200);
    if (ready > 0) {
      if (outOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) DrainInto(running.outFd, result.standardOutput, outOpen);
      if (errOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) DrainInto(running.errFd, result.standardError, errOpen);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // The negative id signals the whole process group.
      kill(-pid, SIGKILL);
      timedOut = true;
      break;
    }
  }
  close(running.outFd);
  close(running.errFd);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
  if (timedOut) result.standardError += "\n[test harness: killed after the time-out]\n";
  // Dropping the old value deletes the scratch folder and clears the process id and descriptors,
  // which are no longer valid.
  running = RunningProgram();
  return result;
}

std::vector<std::string> SnapshotText(const std::string& folder, const std::string& name) {
  std::vector<std::string> rows;
  // A missing snapshot gives no rows, so SnapshotShows answers false for it.
  std::istringstream in(ReadFile(folder + "/" + name + ".txt"));
  std::string line;
  while (std::getline(in, line)) rows.push_back(line);
  return rows;
}

bool SnapshotShows(const std::string& folder, const std::string& name, const std::string& text) {
  for (const auto& row : SnapshotText(folder, name)) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

namespace {

std::string Field(const std::string& text) {
  std::string r = text.substr(0, 15);
  r.resize(15, ' ');
  return r;
}

}  // namespace

std::string DatabaseBytes(int goal, const std::string& name,
                          const std::vector<std::pair<std::string, int>>& days,
                          const std::string& printerSettings) {
  std::string bytes;
  bytes += Field(" " + std::to_string(3 + days.size()));
  std::string goalText = " " + std::to_string(goal);
  // The goal takes 4 characters and the settings 11, which together fill the 15 of record 2: 150
  // becomes " 150".
  goalText.resize(4, ' ');
  std::string settings = printerSettings;
  settings.resize(11, ' ');
  bytes += goalText + settings;
  bytes += Field(name);
  for (const auto& [date, weight] : days) {
    std::string w = " " + std::to_string(weight);
    // Keeps the units of two- and three-digit weights in the same column, as
    // DatabaseModel::Records does.
    if (w.size() == 3) w = " " + w;
    bytes += Field(date + w + " ");
  }
  return bytes;
}

}  // namespace testing_support
