// What the printer port files share: the state of the five ports and the
// routines that one file of the ports offers the others. Private to platform/.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/printer/printer_port.h"

namespace ports::internal {

constexpr int kPortCount = 5;
constexpr int kReady = 0x90;     // selected, not busy
constexpr int kNotReady = 0x09;  // time-out, I/O error
extern const char* const kSettings[kPortCount];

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

extern PortState state[kPortCount];

// printer_port_settings.cpp: what each port's setting maps it to.
Mapping ReadMapping(int port);
// LPT1's folder when it has no setting and there is no spooler: SCALEPAD in the documents folder.
Mapping DefaultFolderMapping();
// The port's state, its setting read on first use; nullptr for no port.
PortState* StateOf(int port);
// The folder named in user-dirs.dirs as the documents folder, else ~/Documents.
std::string DocumentsFolder();
std::string HomeFolder();
// The leftovers of the jobs of a port's folder or file.
void RemoveLeftoversOf(const Mapping& map);

// printer_port_jobs.cpp: a job from its first byte to its hand-on.
// Each returns the error number, 0 when all went well.
int StartJob(PortState& p);
int FinishJob(PortState& p);
void AbandonJob(PortState& p);
// Records why the job failed (the first reason found counts) and returns `code`.
int Fail(PortState& p, int code, const std::string& words);
// The failures of a job that a close stopped, and of one whose program stopped reading it.
int StoppedByClose(PortState& p);
int StoppedReading(PortState& p);
int WriteFailed(PortState& p, int err);
bool FileReady(const std::string& path);

// printer_port_waits.cpp: the waits of a job, each ended by a close asked for.
double Now();
int WriteOut(PortState& p, const std::string& bytes);
void StopProgram(PortState& p);
int WaitForProgram(PortState& p);

// printer_port_programs.cpp: the programs that jobs and status run.
std::string FindProgram(const std::string& name);
std::optional<std::string> RunAndRead(std::vector<std::string> argv);
// Starts the job's program with a pipe on its standard input; the error number, 0 when started.
int StartProgram(PortState& p);
int ForgetProgram(PortState& p);
std::string ProgramName(const PortState& p);
std::string ProgramFailure(const PortState& p, int status);

// printer_port_cups.cpp: the spooler.
std::string DefaultDestination();
// Forgets the destination asked, so that the next use asks again.
void ForgetDestination();
int CupsStatus(PortState& p);
std::vector<std::string> JobCommand(const PortState& p);
std::string QueueOf(const std::vector<std::string>& argv);

// printer_port_files.cpp: the files of the ports.
std::string Parent(const std::string& path);
std::string BaseName(const std::string& path);
// A folder that users other than this one may write into (such as /tmp).
bool OthersMayWrite(const std::string& dir);
// A regular file of this user with one name.
bool OwnRegularFile(const struct stat& st);
// Why a file port is refused in a shared folder ("" when it is not).
std::string SharedFolderRefusal(const std::string& path);
// Removes the ".part" files of gone processes named PREFIX*, and in a job
// folder the empty job files of an earlier version.
void RemoveLeftoversIn(const std::string& dir, const std::string& prefix, bool jobFolder);
bool WritableFolder(const std::string& dir);
bool FolderReady(const std::string& dir);
bool MakeFolders(const std::string& dir);
// A new file STEM<n>EXTENSION (O_EXCL, never through a link); its descriptor, or -1.
int CreateNew(const std::string& stem, const std::string& extension, std::string& made);
// Renames `from` to the first free STEM<n>EXTENSION; 0, or the errno.
int PlaceJobFile(const std::string& from, const std::string& stem, const std::string& extension,
                 std::string& placed);
// "DIR/SCALEPAD-2026-12-22-201503".
std::string JobFileName(const std::string& dir);

}  // namespace ports::internal
