// The programs behind the ports, started without a shell: a job's program
// (or "lp") with a pipe on its standard input, and the short questions
// asked of the spooler's tools, whose answers are read back.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos_errors.h"
#include "platform/printer/printer_port_internal.h"

extern char** environ;

namespace ports::internal {
namespace {

// The environment of a child, with the C locale so that its messages can be parsed.
std::vector<char*> CLocaleEnvironment(std::vector<std::string>& storage) {
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "LC_ALL=", 7) == 0 || std::strncmp(*e, "LANG=", 5) == 0 ||
        std::strncmp(*e, "LANGUAGE=", 9) == 0)
      continue;
    storage.push_back(*e);
  }
  storage.push_back("LC_ALL=C");
  storage.push_back("LANG=C");
  std::vector<char*> pointers;
  for (std::string& entry : storage) pointers.push_back(entry.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<char*> Pointers(std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    std::string dir = dirs.substr(start, colon - start);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = colon + 1;
  }
  return "";
}

// Runs a program (no shell) and returns what it writes on its standard
// output, or nothing when it cannot run, fails, or takes over 5 seconds.
std::optional<std::string> RunAndRead(std::vector<std::string> argv) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> envStorage;
  std::vector<char*> env = CLocaleEnvironment(envStorage);
  std::vector<char*> args = Pointers(argv);
  pid_t pid;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return std::nullopt;
  }
  std::string output;
  double deadline = Now() + 5.0;
  bool timedOut = false;
  for (;;) {
    double left = deadline - Now();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    struct pollfd p = {pipeFds[0], POLLIN, 0};
    int ready = poll(&p, 1, int(left * 1000) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[1024];
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (output.size() < 65536) output.append(buffer, size_t(n));
  }
  close(pipeFds[0]);
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

// Starts the job's program (or the spooler) with a pipe on its standard
// input. Returns the error number, 0 when started.
int StartProgram(PortState& p) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return Fail(p, dos::kDeviceIoError, std::string("cannot start ") +
                                                  ProgramName(p) + ": " + std::strerror(errno));
  std::vector<std::string> argv = JobCommand(p);
  std::vector<char*> args = Pointers(argv);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // A group of its own, so that stopping the job stops what it started too.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid;
  int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return Fail(p, dos::kDeviceFault, "cannot start " + ProgramName(p) + ": " + std::strerror(spawned));
  }
  // Written without blocking, so that a close can end a job that is not read.
  // The read end stays open here until the program has ended.
  fcntl(pipeFds[1], F_SETFL, fcntl(pipeFds[1], F_GETFL) | O_NONBLOCK);
  p.fd = pipeFds[1];
  p.readFd = pipeFds[0];
  p.child = pid;
  p.exited = false;
  return 0;
}

// Ends the bookkeeping of a job's program: its pipe's read end, its number.
// Returns the bytes it left unread.
int ForgetProgram(PortState& p) {
  int unread = 0;
  if (p.readFd >= 0 && ioctl(p.readFd, FIONREAD, &unread) != 0) unread = 0;
  if (p.readFd >= 0) close(p.readFd);
  p.readFd = -1;
  p.child = -1;
  p.exited = false;
  return unread;
}

// The program a job is piped into, as the user named it.
std::string ProgramName(const PortState& p) {
  return p.map.kind == Kind::Cups ? "lp" : BaseName(p.map.argv[0]);
}

// The exit status of the job's program, in plain words; "" for success.
std::string ProgramFailure(const PortState& p, int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  if (WIFEXITED(status)) return ProgramName(p) + " failed with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return ProgramName(p) + " was ended by signal " + std::to_string(WTERMSIG(status));
  return ProgramName(p) + " failed";
}

}  // namespace ports::internal
