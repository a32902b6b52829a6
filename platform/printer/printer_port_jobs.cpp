// A print job on a port: started on the first full buffer or at its end,
// written into a ".part" file beside its place, a device or a program's
// pipe, and handed on whole (the file renamed, the program waited for), or
// abandoned without a trace; where it went is said, and why it failed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/desktop/desktop_notification.h"
#include "platform/dos/dos_errors.h"
#include "platform/printer/printer_port_internal.h"

namespace ports::internal {
namespace {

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

// Where a job is written, for messages.
std::string Where(const PortState& p) { return p.map.path; }

// "Documents/SCALEPAD/SCALEPAD-….pdf": a path inside the home folder from there.
std::string FromHome(const std::string& path) {
  std::string home = HomeFolder();
  if (home.size() > 1 && path.rfind(home + "/", 0) == 0) return path.substr(home.size() + 1);
  return path;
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

}  // namespace

// Records why the job failed (the first reason found counts) and returns the error number.
int Fail(PortState& p, int code, const std::string& words) {
  if (p.failure.empty()) p.failure = words;
  return code;
}

// A job that a close asked for stopped.
int StoppedByClose(PortState& p) {
  return Fail(p, dos::kDeviceIoError, "printing was stopped: the window was closed");
}

// A job whose program stopped reading it.
int StoppedReading(PortState& p) {
  return Fail(p, dos::kDeviceIoError, ProgramName(p) + " stopped reading the job");
}

// A failed write or close of a file or device, in plain words.
int WriteFailed(PortState& p, int err) {
  if (err == ENOSPC || err == EDQUOT) return Fail(p, dos::kDiskFull, "the disk is full (" + Where(p) + ")");
  return Fail(p, dos::kDeviceIoError, "cannot write " + Where(p) + ": " + std::strerror(err));
}

// A file is replaced by a new one beside it: its folder must take files.
bool FileReady(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
  return WritableFolder(Parent(path)) && SharedFolderRefusal(path).empty();
}

// Starts a job: opens the file or device, or starts the program with a pipe
// on its standard input. Returns the error number, 0 when started.
int StartJob(PortState& p) {
  p.closeSeen = -1;
  if (p.map.kind == Kind::None) return dos::kDeviceFault;
  if (p.map.kind == Kind::Program || p.map.kind == Kind::Cups) {
    int error = StartProgram(p);
    if (error != 0) return error;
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
  if (failure == ECANCELED) error = StoppedByClose(p);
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
      else if (failure != 0 || unread) error = StoppedReading(p);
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

}  // namespace ports::internal
