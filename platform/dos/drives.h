// The drive table behind the DOS file layer: which host folder each drive
// letter stands for, the current drive and the current directory of every
// drive, and the resolution of DOS names to host paths. Only platform/ uses
// this header.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

namespace drives {

constexpr int kDriveCount = 5;  // A: .. E:

// A DOS name resolved inside its drive.
struct Resolved {
  int error = 0;                   // 0, or the run-time error number that refuses the name
  int drive = -1;
  std::vector<std::string> parts;  // components below the root, as the host spells them
  std::string host;                // the host path (root + parts)
  bool exists = false;             // the last component is an existing entry
  bool isDirectory = false;        // ... and it is a directory (or the name is a drive's root)
};

// A DOS name walked down from an open handle of its drive's root, one
// component at a time, never through a symbolic link: the folder that holds
// the last component stays open, so that what is then opened, made, renamed
// or removed is the entry that was found, whatever the names do meanwhile.
struct Located {
  Resolved where;
  int folder = -1;   // open handle of the folder holding the last component (-1 on error)
  std::string leaf;  // the last component as the host spells it; "" for a drive's root
  struct stat entry {};  // the last component itself (not followed), when it exists
};

// Resolves as Resolve does; the caller closes `folder` with Release.
Located Locate(std::string_view dosPath);
// A DOS name in capitals (letters a..z; other bytes as they are).
std::string UpperName(std::string_view name);
void Release(Located& located);
// True when the located name now holds something other than a plain file
// (it was swapped for a link, FIFO or device since it was found).
bool NowOddEntry(const Located& at);

// Reads the drive settings again and sets the start-up drive and
// directories. Done on first use; tests call it after changing settings.
void Reload();

// Maps the drive to a host folder for the rest of the run, and for the
// programs loaded in place of this one.
void Map(int drive, const std::string& folder);

// The drive's host folder, canonical, or "" when unmapped or gone.
std::string Root(int drive);

// The lexical form of a DOS name: its drive and its components below the
// root with "." and ".." applied; 0, or the error that refuses the name.
int Normalise(std::string_view dosPath, int& drive, std::vector<std::string>& names);

// Resolves a DOS name ("X:" optional, "\" or "/", relative or absolute).
// Intermediate components must be existing directories (else error 76);
// the last one may be missing (a new file gets the name in capitals). A
// symbolic link anywhere below the root is refused with error 75. When
// several host names match a component without regard to case, the one in
// capitals is meant if it exists, else the first in byte order: the same
// file whichever way the program spells the name.
Resolved Resolve(std::string_view dosPath);

// The host folder the program was started in: the working directory before
// the drive table first moved it, or the one handed on by the program that
// loaded this one ("" when it could not be read).
std::string StartFolder();
void SetStartFolder(const std::string& folder);

int Current();
const std::vector<std::string>& CurrentParts(int drive);
// Sets the current drive or a drive's current directory; when this changes
// where the current drive points, the host working directory follows.
void SetCurrent(int drive);
void SetCurrentParts(int drive, std::vector<std::string> parts);

// "\" or "\BRODMARK\SCALEPAD" for a component list, upper-cased as DOS shows it.
std::string DosForm(const std::vector<std::string>& parts);

}  // namespace drives
