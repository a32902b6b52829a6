// Printer ports: LPT1..LPT3 and COM1, COM2, as the BIOS printer service
// sees them. Each port maps (settings SCALEPAD_LPT1 .. SCALEPAD_COM2) to a
// folder (a setting ending in "/", or naming a folder), a file, a device,
// or "|program args" started without a shell. README.md documents the
// defaults: LPT1 is the CUPS default destination (through "lp") when there
// is one, else the folder SCALEPAD in the user's documents folder; the
// other ports are unmapped. An empty setting leaves a port unmapped. A
// relative path is taken from the folder the user started the first
// program in (drives::StartFolder); "~/" is the home folder.
//
// A job on a folder is a new file there, named by date, time and a
// sequence number, with the extension of its type; a job on a file
// replaces the file once it is complete; a device or a program receives
// the bytes in order. Both are written under a ".part" name first, so that
// only a complete job gets its name; the ".part" files a killed job left
// are removed when the port is next used. Job files follow the umask (a
// replaced file keeps its mode). In a folder that other users can write
// to, a file port writes only over the user's own regular file.
//
// Standard error says where each job went, and so does a desktop
// notification. A job's program gets 30 seconds to end once it has the
// whole job, or the job fails. A close asked for while a job is written
// or waited for gives the port a few seconds, then stops the job's
// program (SIGTERM, then SIGKILL) and removes the partial file.
#pragma once

#include <string>
#include <string_view>

namespace ports {

enum Port { kLpt1 = 0, kLpt2 = 1, kLpt3 = 2, kCom1 = 3, kCom2 = 4 };

// BIOS int 17h function 02h status byte: bit 0 time-out, 3 I/O error,
// 4 selected, 5 out of paper, 7 not busy. An unmapped or unwritable port
// reports time-out and not selected.
int Status(int port);
// "LPT1" .. "COM2"; "" for no port.
std::string PortLabel(int port);
// True when the port is mapped to something (a setting, or LPT1's default).
bool Connected(int port);
// "LPT2 is not connected: set SCALEPAD_LPT2 to a folder, a file or |program".
std::string NotConnected(int port);
// Why the last job on the port was not handed on, in plain words ("the
// disk is full (/home/ann/out)", "lp failed with status 1"); "" when it was.
std::string LastFailure(int port);

// Sends bytes to the port. Failures are reported through dos::RaiseError
// (error 57 device I/O, 25 device fault, 27 out of paper ...).
bool Write(int port, std::string_view bytes);
// Ends one print job: the bytes sent since the last call are handed on
// (a pipe to a spooler is closed, so the job is submitted).
// A job that is never ended is handed on when the program ends.
void EndJob(int port);

// What the jobs that start afterwards on the port hold (Text until set).
// A job file is named after it (.txt .pdf .ps .pcl .prn .png); a spooler
// (a CUPS port, or a "|lp ..." port) gets PCL and ESC/P as raw jobs and
// converts the others for its printer as it needs to.
enum class JobType { Text, Pdf, PostScript, Pcl, EscP, Png };
void SetJobType(int port, JobType type);

// Hands on every job still open; the loader calls it before another
// program takes over the process. Errors are not reported.
void EndAllJobs();

// Removes what killed jobs left in the folders and beside the files of
// every port (a port's own leftovers also go when it is first used).
void RemoveLeftovers();

// Reads the port settings again (for tests; done on first use).
void Reload();

}  // namespace ports
