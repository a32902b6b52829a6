// Printer ports over host files, devices, programs and the CUPS spooler.
#include "platform/printer_port.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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
  std::string filePath;  // the file being written (File: beside the one it replaces)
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

PortState* StateOf(int port) {
  if (port < 0 || port >= kPortCount) return nullptr;
  PortState& p = state[port];
  if (!p.loaded) {
    p.map = ReadMapping(port);
    p.loaded = true;
  }
  return &p;
}

std::string Parent(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool WritableFolder(const std::string& dir) {
  struct statvfs fs;
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(dir.c_str(), W_OK | X_OK) == 0 &&
         statvfs(dir.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) == 0;
}

// A folder that is there to take files, or that can be made: the nearest
// part of its path that exists is a writable folder.
bool FolderReady(const std::string& dir) {
  std::string at = dir;
  struct stat st;
  while (lstat(at.c_str(), &st) != 0) {
    if (errno != ENOENT || at == "/") return false;
    at = Parent(at);
  }
  return WritableFolder(at);
}

// A file is replaced by a new one beside it: its folder must take files.
bool FileReady(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
  return WritableFolder(Parent(path));
}

bool MakeFolders(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (dir != "/" && !MakeFolders(Parent(dir))) return false;
  return mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST;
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

// Creates a new file that nothing else names yet; a link or file of the
// same name is never opened, the next number is tried instead.
int CreateNew(const std::string& stem, const std::string& extension, std::string& made) {
  for (int sequence = 1; sequence <= 999; ++sequence) {
    std::string path = stem + std::to_string(sequence) + extension;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      made = path;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// "SCALEPAD-2026-12-22-201503-": a job file's name up to its number.
std::string JobFileStem(const std::string& dir) {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  return dir + "/SCALEPAD-" + stamp + "-";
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
  if (name != "lp") return argv;
  if (p.type == JobType::Pcl || p.type == JobType::EscP) {
    argv.insert(argv.begin() + 1, {"-o", "raw"});
  } else if (p.type != JobType::Text) {
    argv.insert(argv.begin() + 1, {"-t", "SCALEPAD graph"});
  }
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
  } else if (p.map.kind == Kind::Device) {
    p.fd = open(p.map.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (p.fd < 0) return dos::kDeviceFault;
  } else {
    if (p.map.kind == Kind::Folder && !MakeFolders(p.map.path)) return dos::kDeviceFault;
    std::string stem = p.map.kind == Kind::Folder ? JobFileStem(p.map.path)
                                                  : p.map.path + ".part" + std::to_string(getpid()) + "-";
    p.fd = CreateNew(stem, p.map.kind == Kind::Folder ? Extension(p.type) : "", p.filePath);
    if (p.fd < 0) return dos::kDeviceFault;
  }
  p.open = true;
  return 0;
}

// Says where a finished job went.
void ReportJob(const PortState& p) {
  switch (p.map.kind) {
    case Kind::Folder: std::fprintf(stderr, "SCALEPAD: printed to %s\n", p.filePath.c_str()); break;
    case Kind::File: std::fprintf(stderr, "SCALEPAD: printed to %s\n", p.map.path.c_str()); break;
    case Kind::Device: std::fprintf(stderr, "SCALEPAD: printed on %s\n", p.map.path.c_str()); break;
    case Kind::Program: std::fprintf(stderr, "SCALEPAD: printed through %s\n", p.map.argv[0].c_str()); break;
    case Kind::Cups: std::fprintf(stderr, "SCALEPAD: printed on %s\n", p.map.destination.c_str()); break;
    case Kind::None: break;
  }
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
    int failure = errno;
    struct timespec zero = {0, 0};
    sigtimedwait(&pipeSignal, nullptr, &zero);  // take the pending SIGPIPE
    errno = failure;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

// The error of a failed write or close: a full disk is a disk full.
int DeviceError() { return errno == ENOSPC ? dos::kDiskFull : dos::kDeviceIoError; }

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
  if (!p.pending.empty() && !WriteOut(p.fd, p.pending)) error = DeviceError();
  p.pending.clear();
  bool file = !p.filePath.empty();
  // A job file is complete on the disk before it counts as printed.
  if (file && error == 0 && fsync(p.fd) != 0) error = DeviceError();
  if (close(p.fd) != 0 && error == 0) error = DeviceError();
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
  if (file && error == 0 && p.map.kind == Kind::File && rename(p.filePath.c_str(), p.map.path.c_str()) != 0)
    error = DeviceError();
  // A job that failed leaves no part of itself behind.
  if (file && error != 0) unlink(p.filePath.c_str());
  if (error == 0) ReportJob(p);
  p.filePath.clear();
  p.open = false;
  return error;
}

// Ends a job that failed: its file is removed, its program waited for.
void AbandonJob(PortState& p) {
  p.pending.clear();
  close(p.fd);
  p.fd = -1;
  if (p.child > 0) {
    int status = 0;
    while (waitpid(p.child, &status, 0) < 0 && errno == EINTR) {
    }
    p.child = -1;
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
  if (error == 0 && !WriteOut(p->fd, p->pending)) error = DeviceError();
  p->pending.clear();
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

void Reload() {
  EndAllJobs();
  for (PortState& p : state) p = PortState();
  destinationAsked = false;
  defaultDestination.clear();
}

}  // namespace ports
