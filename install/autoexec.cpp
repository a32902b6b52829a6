// The offer to start SCALEPAD from C:\AUTOEXEC.BAT at every boot: three
// lines put at the top of the boot file, the old file kept as AUTOEXEC.SVD.
//
// Both files are written whole under a temporary name, forced to the disk
// and then moved over the old one in one step, so that a full or failing
// disk never leaves a half-written boot file behind.
#include <string>
#include <vector>

#include "core/error_handler.h"
#include "install/install.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/video/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

const char* const kInsertedLines[] = {"CD \\BRODMARK\\SCALEPAD", "SCALEPAD 0", "CD \\"};
const char* const kTemporary = "c:\\AUTOEXEC.$$";  // + "$", or a digit when that name is taken

void Explain() {
  FillBackground(128);
  SetMessageLines({"The SCALEPAD software has been copied to your hard disk!", " ",
                   "It is very convenient for SCALEPAD to run every time you start or reboot",
                   "your computer.  This can be accomplished by adding the following lines to",
                   "the beginning of your AUTOEXEC.BAT file:", " ",
                   "            " + Quoted(kInsertedLines[0]),
                   "            " + Quoted(kInsertedLines[1]),
                   "            " + Quoted(kInsertedLines[2]), " ",
                   "SCALEPAD can detect (from a mark it its database) if it is run a second",
                   "time in a single day and will simply exit.  When SCALEPAD is run from your",
                   "AUTOEXEC.BAT file, the remaining portion of your AUTOEXEC.BAT file will",
                   "execute normally, there is no effect upon your computer memory, and no",
                   "effect on your environment.   We strongly recommend that you do this!"});
  boxRow = 10;
  ShowTextBox();
  SetMessageLines({"Do you want SCALEPAD to modify your AUTOEXEC.BAT file?  {Y/N}",
                   "(Your current AUTOEXEC.BAT file will be saved as AUTOEXEC.SVD)"});
  boxRow = 27;
  ShowPanelBox();
  DisplayOn();
}

// Every line of a text file, up to a Ctrl-Z, without the line ends.
bool ReadLines(const char* name, std::vector<std::string>& lines) {
  dos::CloseAll();
  if (!dos::Open(1, name, dos::OpenMode::Input)) return false;
  std::string line;
  while (!dos::AtEnd(1)) {
    if (!dos::ReadLine(1, line)) return false;
    lines.push_back(line);
  }
  dos::CloseAll();
  return true;
}

// Makes a temporary file of a free name as file 1. A file that already
// has the name is the user's own and is left alone.
bool CreateTemporary(std::string& name) {
  for (char last : std::string("$123456789")) {
    name = kTemporary + std::string(1, last);
    int code = 0;
    {
      dos::ErrorTrap trap;
      dos::Open(1, name, dos::OpenMode::Create);
      code = trap.code;
    }
    if (code == 0) return true;
    if (code != dos::kFileAlreadyExists) {
      dos::RaiseError(code);
      return false;
    }
  }
  dos::RaiseError(dos::kFileAlreadyExists);
  return false;
}

// Writes the lines, each ended by CR LF, as the file `name`: whole under a
// temporary name first, then moved over `name`. A temporary left by a
// failure is removed.
bool WriteWhole(const char* name, const std::vector<std::string>& lines) {
  dos::CloseAll();
  std::string temporary;
  if (!CreateTemporary(temporary)) return false;
  bool ok = true;
  for (const std::string& line : lines)
    if (ok) ok = dos::Write(1, line + "\r\n");
  ok = ok && dos::Commit(1);
  dos::CloseAll();
  ok = ok && dos::Replace(temporary, name);
  if (!ok) {
    dos::ErrorTrap cleanup;  // a temporary that never came to be is fine
    dos::Delete(temporary);
  }
  return ok;
}

// 0 when the boot file can be read, 53 when there is none, else the error
// that keeps it from being read.
int BootFileState() {
  dos::CloseAll();
  dos::ErrorTrap trap;
  dos::Open(1, "C:\\AUTOEXEC.BAT", dos::OpenMode::Input);
  dos::CloseAll();
  return trap.code;
}

// The change itself; the first error stops it.
void ChangeBootFile(bool exists) {
  std::vector<std::string> old;
  if (exists && !ReadLines("C:\\AUTOEXEC.BAT", old)) return;
  if (!old.empty() && old.front() == kInsertedLines[0]) return;  // changed before
  if (exists && !WriteWhole("c:\\AUTOEXEC.SVD", old)) return;
  std::vector<std::string> lines(std::begin(kInsertedLines), std::end(kInsertedLines));
  lines.insert(lines.end(), old.begin(), old.end());
  // A new boot file gets the name in capitals, as DOS would show it.
  WriteWhole(exists ? "c:\\autoexec.bat" : "C:\\AUTOEXEC.BAT", lines);
}

}  // namespace

void OfferAutoexecChange() {
  Explain();
  const std::string answer =
      WaitYesNo([] { ShowHint(27, " please enter " + Quoted("Y") + " or " + Quoted("N") + " "); });
  FillBackground(128);
  if (answer == "N") return;

  int code = BootFileState();
  const bool exists = code != dos::kFileNotFound;
  if (exists)
    SetMessageLines({"modified " + Quoted("AUTOEXEC.BAT") + " file.",
                     "your old file has been saved as " + Quoted("AUTOEXEC.SVD")});
  else
    SetMessageLines({"created " + Quoted("AUTOEXEC.BAT") + " file."});
  boxRow = 14;
  ShowTextBox();
  DisplayOn();

  if (code == 0 || !exists) {
    {
      dos::ErrorTrap trap;
      ChangeBootFile(exists);
      code = trap.code;
    }
  }
  if (code != 0) GlobalErrorHandler(code);
}
