// Printer ports over host files, devices, programs and the CUPS spooler.
#include "platform/printer/printer_port.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/desktop/desktop_notification.h"
#include "platform/host.h"
#include "platform/printer/printer_port_internal.h"

extern char** environ;

namespace ports {
namespace {

using namespace internal;

constexpr int kPortCount = 5;
constexpr int kReady = 0x90;     // selected, not busy
constexpr int kNotReady = 0x09;  // time-out, I/O error
constexpr size_t kJobBuffer = 64 * 1024;
// A close asked for while a job is written or waited for: the port has
// this long to take the rest, then its program is stopped (SIGTERM, and
// SIGKILL after kStopWait).
constexpr double kCloseGrace = 4.0;
constexpr double kStopWait = 2.0;
// A program that has the whole job but does not end within this is a failed port.
constexpr double kExitWait = 30.0;
// How long one wait lasts before the close is looked at again.
constexpr int kSliceMilliseconds = 50;
const char* const kSettings[kPortCount] = {"SCALEPAD_LPT1", "SCALEPAD_LPT2", "SCALEPAD_LPT3",
                                           "SCALEPAD_COM1", "SCALEPAD_COM2"};

enum class Kind { None, File, Folder, Device, Program, Cups };

struct Mapping {
  Kind kind = Kind::None;
  std::string path;               // File, Folder, Device
  std::vector<std::string> argv;  // Program
  std::string destination;        // Cups
};

struct PortState {
  bool loaded = false;
  Mapping map;
  JobType type = JobType::Text;
  // The open job.
  bool open = false;
  int fd = -1;
  pid_t child = -1;
  // A job's program: a read end of its pipe kept here, to see what it left
  // unread; and its wait status once it has ended.
  int readFd = -1;
  bool exited = false;
  int exitStatus = 0;
  std::string filePath;  // the file being written (File: beside the one it replaces)
  std::string finalStem;  // Folder: the job's name up to its number
  std::string pending;
  double closeSeen = -1;  // when the job first saw a close asked for
  // Why the last job was not handed on, in plain words ("" when it was).
  std::string failure;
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

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  struct passwd* user = getpwuid(getuid());
  return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/tmp";
}

// The user's documents folder as user-dirs.dirs names it (the file that
// xdg-user-dir reads), else ~/Documents.
std::string DocumentsFolder() {
  std::string home = HomeFolder();
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string file = (config != nullptr && config[0] == '/' ? std::string(config) : home + "/.config") +
                     "/user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    // A documents folder set to the home folder itself means there is none.
    if (value[0] == '/' && value != home) return value;
  }
  return home + "/Documents";
}

// A relative path is taken from where the program started, not from
// wherever the DOS current directory has moved since; "~/" is the home folder.
std::string Absolute(const std::string& path) {
  if (path[0] == '/') return path;
  if (path.rfind("~/", 0) == 0) return HomeFolder() + path.substr(1);
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" + path : path;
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
      map.kind = Kind::Folder;
      map.path = DocumentsFolder() + "/SCALEPAD";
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
  text = Absolute(text);
  struct stat st;
  bool exists = stat(text.c_str(), &st) == 0;
  if (text.back() == '/' || (exists && S_ISDIR(st.st_mode))) {
    map.kind = Kind::Folder;
    while (text.size() > 1 && text.back() == '/') text.pop_back();
  } else {
    map.kind = exists && S_ISCHR(st.st_mode) ? Kind::Device : Kind::File;
  }
  map.path = text;
  return map;
}

// "LPT1" .. "COM2".
std::string PortLabel(int port) {
  return std::string(kSettings[port]).substr(std::string("SCALEPAD_").size());
}

// The leftovers of the jobs of a port's folder or file.
void RemoveLeftoversOf(const Mapping& map) {
  if (map.kind == Kind::Folder) RemoveLeftoversIn(map.path, "SCALEPAD-", true);
  if (map.kind == Kind::File) RemoveLeftoversIn(Parent(map.path), BaseName(map.path) + ".part", false);
}

PortState* StateOf(int port) {
  if (port < 0 || port >= kPortCount) return nullptr;
  PortState& p = state[port];
  if (!p.loaded) {
    p.map = ReadMapping(port);
    p.loaded = true;
    RemoveLeftoversOf(p.map);
  }
  return &p;
}

// A file is replaced by a new one beside it: its folder must take files.
bool FileReady(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
  return WritableFolder(Parent(path)) && SharedFolderRefusal(path).empty();
}

const char* Extension(JobType type) {
  switch (type) {
    case JobType::Text: return ".txt";
    case JobType::Pdf: return ".pdf";
    case JobType::PostScript: return ".ps";
    case JobType::Pcl: return ".pcl";
    case JobType::EscP: return ".prn";
    case JobType::Png: return ".png";
  }
  return ".prn";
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
  if (BaseName(argv[0]) != "lp") return argv;
  if (p.type == JobType::Pcl || p.type == JobType::EscP) {
    argv.insert(argv.begin() + 1, {"-o", "raw"});
  } else if (p.type != JobType::Text) {
    argv.insert(argv.begin() + 1, {"-t", "SCALEPAD graph"});
  }
  return argv;
}

// The program a job is piped into, as the user named it.
std::string ProgramName(const PortState& p) {
  return p.map.kind == Kind::Cups ? "lp" : BaseName(p.map.argv[0]);
}

// Where a job is written, for messages.
std::string Where(const PortState& p) { return p.map.path; }

// Records why the job failed (the first reason found counts) and returns the error number.
int Fail(PortState& p, int code, const std::string& words) {
  if (p.failure.empty()) p.failure = words;
  return code;
}

// A failed write or close of a file or device, in plain words.
int WriteFailed(PortState& p, int err) {
  if (err == ENOSPC || err == EDQUOT) return Fail(p, dos::kDiskFull, "the disk is full (" + Where(p) + ")");
  return Fail(p, dos::kDeviceIoError, "cannot write " + Where(p) + ": " + std::strerror(err));
}

// Starts a job: opens the file or device, or starts the program with a pipe
// on its standard input. Returns the error number, 0 when started.
int StartJob(PortState& p) {
  p.failure.clear();
  p.closeSeen = -1;
  if (p.map.kind == Kind::None) return dos::kDeviceFault;
  if (p.map.kind == Kind::Program || p.map.kind == Kind::Cups) {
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
  } else if (p.map.kind == Kind::Device) {
    p.fd = open(p.map.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (p.fd < 0) return Fail(p, dos::kDeviceFault, "cannot write " + p.map.path + ": " + std::strerror(errno));
  } else {
    if (p.map.kind == Kind::Folder && !MakeFolders(p.map.path))
      return Fail(p, dos::kDeviceFault, "cannot make the folder " + p.map.path + ": " + std::strerror(errno));
    std::string refusal = p.map.kind == Kind::File ? SharedFolderRefusal(p.map.path) : "";
    if (!refusal.empty()) return Fail(p, dos::kDeviceFault, refusal);
    // The job is written under a name of its own and gets its real name only
    // when it is complete: a killed job leaves only a ".part" file, which the
    // next run removes.
    std::string name = p.map.kind == Kind::Folder ? JobFileName(p.map.path) : p.map.path;
    if (p.map.kind == Kind::Folder) p.finalStem = name + "-";
    p.fd = CreateNew(name + ".part" + std::to_string(getpid()) + "-", "", p.filePath);
    if (p.fd < 0) {
      int err = errno;
      if (err == ENOSPC || err == EDQUOT) return WriteFailed(p, err);
      return Fail(p, dos::kDeviceFault, "cannot write " + Where(p) + ": " + std::strerror(err));
    }
    // A file that is replaced keeps its mode.
    struct stat old;
    if (p.map.kind == Kind::File && lstat(p.map.path.c_str(), &old) == 0 && OwnRegularFile(old))
      fchmod(p.fd, old.st_mode & 07777);
  }
  p.open = true;
  return 0;
}

// "Documents/SCALEPAD/SCALEPAD-….pdf": a path inside the home folder from there.
std::string FromHome(const std::string& path) {
  std::string home = HomeFolder();
  if (home.size() > 1 && path.rfind(home + "/", 0) == 0) return path.substr(home.size() + 1);
  return path;
}

// The queue a "|lp -d NAME ..." port prints on, or "".
std::string QueueOf(const std::vector<std::string>& argv) {
  for (size_t i = 1; i < argv.size(); ++i) {
    if (argv[i] == "-d" && i + 1 < argv.size()) return argv[i + 1];
    if (argv[i].rfind("-d", 0) == 0 && argv[i].size() > 2) return argv[i].substr(2);
  }
  return "";
}

// Says where a finished job went: on standard error, and in a desktop notification.
void ReportJob(const PortState& p, const std::string& placed) {
  const char* what = p.type == JobType::Text ? "Page" : "Graph";
  switch (p.map.kind) {
    case Kind::Folder:
    case Kind::File:
      std::fprintf(stderr, "SCALEPAD: printed to %s\n", placed.c_str());
      notification::Show(std::string(what) + " printed to " + FromHome(placed), placed);
      break;
    case Kind::Device:
      std::fprintf(stderr, "SCALEPAD: printed on %s\n", p.map.path.c_str());
      notification::Show(std::string(what) + " printed on " + p.map.path, "");
      break;
    case Kind::Program: {
      std::fprintf(stderr, "SCALEPAD: printed through %s\n", p.map.argv[0].c_str());
      std::string queue = BaseName(p.map.argv[0]) == "lp" ? QueueOf(p.map.argv) : "";
      notification::Show(queue.empty() ? "Sent to " + p.map.argv[0] : "Sent to printer " + queue, "");
      break;
    }
    case Kind::Cups:
      std::fprintf(stderr, "SCALEPAD: printed on %s\n", p.map.destination.c_str());
      notification::Show("Sent to printer " + p.map.destination, "");
      break;
    case Kind::None: break;
  }
}

// True once a close asked for has waited its grace: the job is to be ended now.
bool CloseDue(PortState& p) {
  if (!host::QuitRequested()) return false;
  double now = Now();
  if (p.closeSeen < 0) p.closeSeen = now;
  return now - p.closeSeen >= kCloseGrace;
}

// One short wait (until `fd` takes bytes, or for the slice), the window
// served meanwhile; the close is looked at between two of them.
void WaitSlice(int fd, short events = POLLOUT) {
  struct pollfd p = {fd, events, 0};
  backend::RunBlocking([&] {
    while (poll(&p, fd >= 0 ? 1 : 0, kSliceMilliseconds) < 0 && errno == EINTR) {
    }
  });
}

// Writes bytes to a job's file, device or pipe. Returns 0, the errno of
// the failure, or ECANCELED when a close ended the job. A reader that has
// gone shows as EPIPE, never as a signal that ends the program.
int WriteOut(PortState& p, const std::string& bytes) {
  sigset_t pipeSignal, old;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
  int failure = 0;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = 0;  // a slow disk or device may keep the write waiting
    backend::RunBlocking([&] { n = write(p.fd, bytes.data() + done, bytes.size() - done); });
    if (n > 0) {
      done += size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      if (CloseDue(p)) {
        failure = ECANCELED;
        break;
      }
      // A program that ended will read no more.
      if (p.child > 0 && waitpid(p.child, &p.exitStatus, WNOHANG) == p.child) {
        p.exited = true;
        failure = EPIPE;
        break;
      }
      WaitSlice(p.fd);
    } else {
      failure = n < 0 ? errno : EIO;
      break;
    }
  }
  if (failure == EPIPE) {
    struct timespec zero = {0, 0};
    sigtimedwait(&pipeSignal, nullptr, &zero);  // take the pending SIGPIPE
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return failure;
}

// Stops the job's program and all it started: SIGTERM, then SIGKILL.
void StopProgram(PortState& p) {
  if (p.exited) return;
  kill(-p.child, SIGTERM);
  int status = 0;
  double limit = Now() + kStopWait;
  while (waitpid(p.child, &status, WNOHANG) == 0) {
    if (Now() >= limit) {
      kill(-p.child, SIGKILL);
      while (waitpid(p.child, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    WaitSlice(-1);
  }
  kill(-p.child, SIGKILL);  // anything of its group still there
  p.exited = true;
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

// The wait of WaitForProgram until `limit`; `ended` (or -1) becomes
// readable when the program ends.
int WaitForEnd(PortState& p, int ended, double limit) {
  for (;;) {
    int status = 0;
    pid_t reaped = waitpid(p.child, &status, WNOHANG);
    if (reaped > 0 || (reaped < 0 && errno != EINTR)) {
      p.exited = true;
      p.exitStatus = reaped > 0 ? status : 0;  // none to wait for: nothing failed
      return p.exitStatus;
    }
    if (CloseDue(p)) {
      StopProgram(p);
      Fail(p, dos::kDeviceIoError, "printing was stopped: the window was closed");
      return -1;
    }
    if (Now() >= limit) {
      StopProgram(p);
      Fail(p, dos::kDeviceIoError, ProgramName(p) + " did not finish within 30 seconds");
      return -1;
    }
    WaitSlice(ended, POLLIN);
  }
}

// Waits for the job's program to end: its exit status, or -1 after it was
// stopped (too slow, or a close), with the reason recorded.
int WaitForProgram(PortState& p) {
  if (p.exited) return p.exitStatus;
  double limit = Now() + kExitWait;
  // A descriptor that becomes readable when the program ends, so that the
  // wait ends at once (without one, the wait looks again every slice).
  int ended = int(syscall(SYS_pidfd_open, p.child, 0));
  int status = WaitForEnd(p, ended, limit);
  if (ended >= 0) close(ended);
  return status;
}

// The exit status of the job's program, in plain words; "" for success.
std::string ProgramFailure(const PortState& p, int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  if (WIFEXITED(status)) return ProgramName(p) + " failed with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return ProgramName(p) + " was ended by signal " + std::to_string(WTERMSIG(status));
  return ProgramName(p) + " failed";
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
  bool pipe = p.child > 0;
  int failure = p.pending.empty() ? 0 : WriteOut(p, p.pending);
  p.pending.clear();
  if (failure == ECANCELED) error = Fail(p, dos::kDeviceIoError, "printing was stopped: the window was closed");
  else if (failure != 0 && !pipe) error = WriteFailed(p, failure);
  bool file = !p.filePath.empty();
  // A job file is complete on the disk before it counts as printed.
  if (file && error == 0) {
    int synced = 0;
    backend::RunBlocking([&] { synced = fsync(p.fd); });
    int err = errno;
    if (synced != 0) error = WriteFailed(p, err);
  }
  if (close(p.fd) != 0 && error == 0 && !pipe) error = WriteFailed(p, errno);
  p.fd = -1;
  if (pipe) {
    if (failure == ECANCELED) {
      StopProgram(p);
      ForgetProgram(p);
    } else {
      int status = WaitForProgram(p);
      bool unread = ForgetProgram(p) > 0;
      std::string words = status >= 0 ? ProgramFailure(p, status) : "";
      if (status < 0) error = dos::kDeviceIoError;
      else if (!words.empty()) error = Fail(p, dos::kDeviceIoError, words);
      else if (failure != 0 || unread)
        error = Fail(p, dos::kDeviceIoError, ProgramName(p) + " stopped reading the job");
    }
  }
  std::string placed = p.map.kind == Kind::File ? p.map.path : "";
  if (file && error == 0) {
    if (p.map.kind == Kind::File && rename(p.filePath.c_str(), p.map.path.c_str()) != 0)
      error = WriteFailed(p, errno);
    if (p.map.kind == Kind::Folder) {
      int err = PlaceJobFile(p.filePath, p.finalStem, Extension(p.type), placed);
      if (err != 0) error = WriteFailed(p, err);
    }
  }
  // A job that failed leaves no part of itself behind.
  if (file && error != 0) unlink(p.filePath.c_str());
  if (error == 0) ReportJob(p, placed);
  p.filePath.clear();
  p.open = false;
  return error;
}

// Ends a job that failed: its file is removed, its program stopped.
void AbandonJob(PortState& p) {
  p.pending.clear();
  close(p.fd);
  p.fd = -1;
  if (p.child > 0) {
    StopProgram(p);
    ForgetProgram(p);
  }
  if (!p.filePath.empty()) unlink(p.filePath.c_str());
  p.filePath.clear();
  p.open = false;
}

void AtProgramEnd() { EndAllJobs(); }

}  // namespace

int Status(int port) {
  PortState* p = StateOf(port);
  if (p == nullptr) return kNotReady;
  switch (p->map.kind) {
    case Kind::None: return kNotReady;
    case Kind::File: return FileReady(p->map.path) ? kReady : kNotReady;
    case Kind::Folder: return FolderReady(p->map.path) ? kReady : kNotReady;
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

bool Connected(int port) {
  PortState* p = StateOf(port);
  return p != nullptr && p->map.kind != Kind::None;
}

std::string NotConnected(int port) {
  if (port < 0 || port >= kPortCount) return "";
  return PortLabel(port) + " is not connected: set " + kSettings[port] + " to a folder, a file or |program";
}

std::string LastFailure(int port) {
  PortState* p = StateOf(port);
  if (p == nullptr) return "";
  if (p->map.kind == Kind::None) return p->failure.empty() ? "" : NotConnected(port);
  return p->failure;
}

bool Write(int port, std::string_view bytes) {
  PortState* p = StateOf(port);
  if (p == nullptr || p->map.kind == Kind::None) {
    if (p != nullptr) p->failure = NotConnected(port);
    dos::RaiseError(dos::kDeviceFault);
    return false;
  }
  if (!exitHookSet) {
    exitHookSet = true;
    std::atexit(AtProgramEnd);
  }
  if (!p->open && p->pending.empty()) p->failure.clear();
  p->pending.append(bytes);
  if (p->pending.size() < kJobBuffer) return true;
  int error = p->open ? 0 : StartJob(*p);
  int failure = error == 0 ? WriteOut(*p, p->pending) : 0;
  p->pending.clear();
  if (failure == ECANCELED) error = Fail(*p, dos::kDeviceIoError, "printing was stopped: the window was closed");
  else if (failure == EPIPE) error = Fail(*p, dos::kDeviceIoError, ProgramName(*p) + " stopped reading the job");
  else if (failure != 0) error = WriteFailed(*p, failure);
  if (error != 0) {
    if (p->open) AbandonJob(*p);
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

void SetJobType(int port, JobType type) {
  PortState* p = StateOf(port);
  if (p != nullptr) p->type = type;
}

void EndAllJobs() {
  for (int port = 0; port < kPortCount; ++port) {
    if (state[port].open || !state[port].pending.empty()) FinishJob(state[port]);
  }
}

void RemoveLeftovers() {
  for (int port = 0; port < kPortCount; ++port) {
    if (state[port].loaded) continue;  // done when it was loaded
    // LPT1's default folder is looked at whether or not CUPS is there, so
    // that the spooler is not asked here.
    Mapping map;
    if (port == kLpt1 && std::getenv(kSettings[port]) == nullptr) {
      map.kind = Kind::Folder;
      map.path = DocumentsFolder() + "/SCALEPAD";
    } else {
      map = ReadMapping(port);
    }
    RemoveLeftoversOf(map);
  }
}

void Reload() {
  EndAllJobs();
  for (PortState& p : state) p = PortState();
  destinationAsked = false;
  defaultDestination.clear();
}

}  // namespace ports
