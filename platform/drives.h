// The drive table behind the DOS file layer: which host folder each drive
// letter stands for, the current drive and the current directory of every
// drive, and the resolution of DOS names to host paths. Only platform/ uses
// this header.
#pragma once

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

// Reads the drive settings again and sets the start-up drive and
// directories. Done on first use; tests call it after changing settings.
void Reload();

// The drive's host folder, canonical, or "" when unmapped or gone.
std::string Root(int drive);

// The lexical form of a DOS name: its drive and its components below the
// root with "." and ".." applied; 0, or the error that refuses the name.
int Normalise(std::string_view dosPath, int& drive, std::vector<std::string>& names);

// Resolves a DOS name ("X:" optional, "\" or "/", relative or absolute).
// Intermediate components must be existing directories (else error 76);
// the last one may be missing (a new file keeps the name as given).
Resolved Resolve(std::string_view dosPath);

int Current();
const std::vector<std::string>& CurrentParts(int drive);
// Sets the current drive or a drive's current directory; when this changes
// where the current drive points, the host working directory follows.
void SetCurrent(int drive);
void SetCurrentParts(int drive, std::vector<std::string> parts);

// "\" or "\BRODMARK\SCALEPAD" for a component list, upper-cased as DOS shows it.
std::string DosForm(const std::vector<std::string>& parts);

}  // namespace drives
