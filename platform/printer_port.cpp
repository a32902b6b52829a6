// Printer ports over host files, devices, programs and the CUPS spooler.
#include "platform/printer_port.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"

extern char** environ;

namespace ports {
namespace {

constexpr int kPortCount = 5;
constexpr int kReady = 0x90;     // selected, not busy
constexpr int kNotReady = 0x09;  // time-out, I/O error
constexpr size_t kJobBuffer = 64 * 1024;
const char* const kSettings[kPortCount] = {"SCALEPAD_LPT1", "SCALEPAD_LPT2", "SCALEPAD_LPT3",
                                           "SCALEPAD_COM1", "SCALEPAD_COM2"};

enum class Kind { None, File, Device, Program, Cups, DriveFile };

struct Mapping {
  Kind kind = Kind::None;
  std::string path;               // File, Device
  std::vector<std::string> argv;  // Program
  std::string destination;        // Cups
};

struct PortState {
  bool loaded = false;
  Mapping map;
  bool raw = false;
  // The open job.
  bool open = false;
  int fd = -1;
  pid_t child = -1;
  std::string pending;
  // The last spooler status and when it was asked.
  int cupsStatus = kNotReady;
  double cupsAsked = -1e9;
};

PortState state[kPortCount];
bool exitHookSet = false;
bool destinationAsked = false;
std::string defaultDestination;

double Now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Splits "prog a 'b c' "d"" on blanks; quotes group, and are removed.
std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (char c : text) {
    if (quote != 0) {
      if (c == quote) quote = 0;
      else word += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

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

// The CUPS default destination, asked once per process.
std::string DefaultDestination() {
  if (destinationAsked) return defaultDestination;
  destinationAsked = true;
  std::string& destination = defaultDestination;
  if (FindProgram("lp").empty()) return destination;
  std::optional<std::string> out = RunAndRead({"lpstat", "-d"});
  const std::string marker = "system default destination: ";
  size_t at = out ? out->find(marker) : std::string::npos;
  if (at == std::string::npos) return destination;
  size_t start = at + marker.size();
  size_t end = out->find_first_of(" \t\r\n", start);
  destination = out->substr(start, end == std::string::npos ? std::string::npos : end - start);
  return destination;
}

Mapping ReadMapping(int port) {
  Mapping map;
  const char* value = std::getenv(kSettings[port]);
  if (value == nullptr) {
    if (port != kLpt1) return map;
    std::string destination = DefaultDestination();
    if (!destination.empty()) {
      map.kind = Kind::Cups;
      map.destination = destination;
    } else {
      map.kind = Kind::DriveFile;  // C:\LPT1.PRN, found wherever drive C: is then
    }
    return map;
  }
  std::string text = value;
  if (text.empty()) return map;
  if (text[0] == '|') {
    map.argv = SplitArguments(std::string_view(text).substr(1));
    if (!map.argv.empty()) map.kind = Kind::Program;
    return map;
  }
  struct stat st;
  map.kind = (stat(text.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) ? Kind::Device : Kind::File;
  map.path = text;
  if (map.kind == Kind::File && text[0] != '/') {
    // A relative file is taken from where the program started, not from
    // wherever the DOS current directory has moved since.
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) map.path = std::string(cwd) + "/" + text;
  }
  return map;
}

PortState* StateOf(int port) {
  if (port < 0 || port >= kPortCount) return nullptr;
  PortState& p = state[port];
  if (!p.loaded) {
    p.map = ReadMapping(port);
    p.loaded = true;
  }
  return &p;
}

std::string FilePath(const Mapping& map) {
  if (map.kind != Kind::DriveFile) return map.path;
  std::optional<std::string> host = dos::HostPath("C:\\LPT1.PRN");
  return host ? *host : "";
}

bool FileWritable(const std::string& path) {
  if (path.empty()) return false;
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  if (errno != ENOENT) return false;
  // A file yet to be made: its folder must take it.
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct statvfs fs;
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(dir.c_str(), W_OK) == 0 &&
         statvfs(dir.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) == 0;
}

int CupsStatus(PortState& p) {
  if (Now() - p.cupsAsked < 2.0) return p.cupsStatus;  // polled often: ask the spooler seldom
  std::optional<std::string> printer = RunAndRead({"lpstat", "-p", p.map.destination});
  std::optional<std::string> accepting = RunAndRead({"lpstat", "-a", p.map.destination});
  bool enabled = printer && printer->find("printer " + p.map.destination) != std::string::npos &&
                 printer->find(" disabled") == std::string::npos &&
                 (printer->find(" enabled") != std::string::npos ||
                  printer->find(" is idle") != std::string::npos ||
                  printer->find(" now printing") != std::string::npos);
  bool accepts = accepting && accepting->find(p.map.destination + " accepting requests") !=
                                  std::string::npos;
  p.cupsStatus = enabled && accepts ? kReady : kNotReady;
  p.cupsAsked = Now();
  return p.cupsStatus;
}

// The command line of the spooler or program a job is piped into.
std::vector<std::string> JobCommand(const PortState& p) {
  std::vector<std::string> argv;
  if (p.map.kind == Kind::Cups) {
    argv = {"lp", "-s", "-d", p.map.destination};
  } else {
    argv = p.map.argv;
  }
  size_t slash = argv[0].rfind('/');
  std::string name = slash == std::string::npos ? argv[0] : argv[0].substr(slash + 1);
  if (p.raw && name == "lp") argv.insert(argv.begin() + 1, {"-o", "raw"});
  return argv;
}

// Starts a job: opens the file or device, or starts the program with a pipe
// on its standard input. Returns the error number, 0 when started.
int StartJob(PortState& p) {
  if (p.map.kind == Kind::None) return dos::kDeviceFault;
  if (p.map.kind == Kind::Program || p.map.kind == Kind::Cups) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return dos::kDeviceIoError;
    std::vector<std::string> argv = JobCommand(p);
    std::vector<char*> args = Pointers(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[0]);
    if (spawned != 0) {
      close(pipeFds[1]);
      return dos::kDeviceFault;
    }
    p.fd = pipeFds[1];
    p.child = pid;
  } else {
    int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
    if (p.map.kind != Kind::Device) flags |= O_CREAT | O_APPEND;
    std::string path = FilePath(p.map);
    p.fd = path.empty() ? -1 : open(path.c_str(), flags, 0666);
    if (p.fd < 0) return dos::kDeviceFault;
  }
  p.open = true;
  return 0;
}

// Writes bytes to a job's file or pipe; a reader that has gone shows as
// EPIPE, never as a signal that ends the program.
bool WriteOut(int fd, const std::string& bytes) {
  sigset_t pipeSignal, old;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
  bool ok = true;
  size_t done = 0;
  backend::BeginBlocking();  // a slow reader may keep the write waiting
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += size_t(n);
  }
  backend::EndBlocking();
  if (!ok) {
    struct timespec zero = {0, 0};
    sigtimedwait(&pipeSignal, nullptr, &zero);  // take the pending SIGPIPE
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

// Ends the open job; returns the error number, 0 when it was handed on.
int FinishJob(PortState& p) {
  int error = 0;
  if (!p.open) {
    if (p.pending.empty()) return 0;
    error = StartJob(p);
    if (error != 0) {
      p.pending.clear();
      return error;
    }
  }
  if (!p.pending.empty() && !WriteOut(p.fd, p.pending)) error = dos::kDeviceIoError;
  p.pending.clear();
  if (close(p.fd) != 0 && error == 0) error = dos::kDeviceIoError;
  p.fd = -1;
  if (p.child > 0) {
    int status = 0;
    backend::BeginBlocking();  // the job's program may take its time to finish
    while (waitpid(p.child, &status, 0) < 0 && errno == EINTR) {
    }
    backend::EndBlocking();
    if (error == 0 && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
      error = dos::kDeviceIoError;
    p.child = -1;
  }
  p.open = false;
  return error;
}

void AtProgramEnd() { EndAllJobs(); }

}  // namespace

int Status(int port) {
  PortState* p = StateOf(port);
  if (p == nullptr) return kNotReady;
  switch (p->map.kind) {
    case Kind::None: return kNotReady;
    case Kind::File:
    case Kind::DriveFile: return FileWritable(FilePath(p->map)) ? kReady : kNotReady;
    case Kind::Device: {
      int fd = open(p->map.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) return kNotReady;
      close(fd);
      return kReady;
    }
    case Kind::Program: return FindProgram(p->map.argv[0]).empty() ? kNotReady : kReady;
    case Kind::Cups: return CupsStatus(*p);
  }
  return kNotReady;
}

bool Write(int port, std::string_view bytes) {
  PortState* p = StateOf(port);
  if (p == nullptr || p->map.kind == Kind::None) {
    dos::RaiseError(dos::kDeviceFault);
    return false;
  }
  if (!exitHookSet) {
    exitHookSet = true;
    std::atexit(AtProgramEnd);
  }
  p->pending.append(bytes);
  if (p->pending.size() < kJobBuffer) return true;
  int error = p->open ? 0 : StartJob(*p);
  if (error == 0 && !WriteOut(p->fd, p->pending)) error = dos::kDeviceIoError;
  p->pending.clear();
  if (error != 0) {
    if (p->open) FinishJob(*p);  // the job is abandoned
    dos::RaiseError(error);
    return false;
  }
  return true;
}

void EndJob(int port) {
  PortState* p = StateOf(port);
  if (p == nullptr) return;
  int error = FinishJob(*p);
  if (error != 0) dos::RaiseError(error);
}

void SetRaw(int port, bool raw) {
  PortState* p = StateOf(port);
  if (p != nullptr) p->raw = raw;
}

void EndAllJobs() {
  for (int port = 0; port < kPortCount; ++port) {
    if (state[port].open || !state[port].pending.empty()) FinishJob(state[port]);
  }
}

void Reload() {
  EndAllJobs();
  for (PortState& p : state) p = PortState();
  destinationAsked = false;
  defaultDestination.clear();
}

}  // namespace ports
