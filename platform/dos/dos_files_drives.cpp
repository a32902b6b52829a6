// Drives and directories: the current drive, CHDIR, MKDIR, and the host
// paths DOS names stand for.
#include <sys/stat.h>

#include <cerrno>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "platform/dos/fault_injection.h"

namespace dos {

// Answers the drive and directory calls from the state that the drives module keeps: one current
// drive and one directory per drive. Paths pass through drives::Resolve or drives::Locate before
// anything changes. SetCurrentDrive, ChangeDirectory and MakeDirectory raise an error when they
// refuse; MapDrive and the path queries report failure only by their result.
int CurrentDrive() { return drives::Current(); }

bool SetCurrentDrive(int drive) {
  if (drive < 0 || drive >= drives::kDriveCount || drives::Root(drive).empty()) {
    RaiseError(kDiskNotReady);
    return false;
  }
  drives::SetCurrent(drive);
  return true;
}

std::string CurrentDirectory(int drive) { return drives::DosForm(drives::CurrentParts(drive)); }

bool ChangeDirectory(std::string_view dosPath) {
  drives::Resolved where = drives::Resolve(dosPath);
  int error = where.error;
  if (error == 0 && (!where.exists || !where.isDirectory)) error = kPathNotFound;
  if (error != 0) {
    RaiseError(error);
    return false;
  }
  // Only this drive's directory changes; the host working directory follows when it is also the
  // current drive.
  drives::SetCurrentParts(where.drive, where.parts);
  return true;
}

bool MakeDirectory(std::string_view dosPath) {
  FileOperation operation(dosPath, "mkdir");
  drives::Located at = drives::Locate(dosPath);
  int error = at.where.error;
  // Empty parts mean the drive's root, which has no leaf name to create.
  if (error == 0 && (at.where.exists || at.where.parts.empty())) error = kPathFileAccessError;
  if (error == 0) error = fault::BeforeDiskChange("mkdir", dosPath);
  // The folders the program makes are the user's own (C:\BRODMARK): private.
  if (error == 0 && mkdirat(at.folder, at.leaf.c_str(), 0700) != 0)
    error = errno == EEXIST ? kPathFileAccessError : ErrorFromErrno(errno);
  // Released on failure too, and only after mkdirat, which works inside the folder Locate left
  // open.
  drives::Release(at);
  if (error != 0) {
    RaiseError(error);
    return false;
  }
  return true;
}

bool DriveMapped(int drive) { return !drives::Root(drive).empty(); }

bool MapDrive(int drive, const std::string& hostFolder) {
  if (drive < 0 || drive >= drives::kDriveCount) return false;
  drives::Map(drive, hostFolder);
  return DriveMapped(drive);
}

std::optional<std::string> HostPath(std::string_view dosPath) {
  drives::Resolved where = drives::Resolve(dosPath);
  if (where.error != 0) return std::nullopt;
  return where.host;
}

std::string FullDosPath(std::string_view dosPath) {
  drives::Resolved where = drives::Resolve(dosPath);
  std::vector<std::string> names = where.parts;
  int drive = where.drive;
  // Resolve clears its parts on error, so the names are worked out again without looking them up:
  // F:\X with no drive F: still gives "F:\X".
  if (where.error != 0 && drives::Normalise(dosPath, drive, names) != 0) return "";
  return std::string(1, char('A' + drive)) + ":" + drives::DosForm(names);
}

}  // namespace dos
