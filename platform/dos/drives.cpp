// Drive letters over host folders, and DOS names resolved inside them.
#include "platform/dos/drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/dos/dos_errors.h"

#ifndef SCALEPAD_DEFAULT_DRIVE_A
#define SCALEPAD_DEFAULT_DRIVE_A ""
#endif

namespace drives {
namespace {

struct DriveTable {
  bool started = false;
  std::string setting[kDriveCount];  // the host folder as configured ("" = unmapped)
  std::vector<std::string> current[kDriveCount];
  int currentDrive = 2;
};

DriveTable table;
// Outside the table, which Reload starts afresh: recorded once per process.
bool startRecorded = false;
std::string startFolder;

std::string Canonical(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) == nullptr) return "";
  return buffer;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Inside(const std::string& path, const std::string& root) {
  if (path == root) return true;
  if (root == "/") return !path.empty() && path[0] == '/';
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
         path[root.size()] == '/';
}

void MakeFolders(const std::string& path) {
  std::string partial;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    partial = path.substr(0, slash);
    if (!partial.empty()) mkdir(partial.c_str(), 0700);  // the user's own: private
    start = slash + 1;
  }
}

// The default drive C: a per-user data folder, created on first use.
std::string DefaultDriveC() {
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return "";
    base = std::string(home) + "/.local/share";
  }
  std::string folder = base + "/scalepad/C";
  MakeFolders(folder);
  return folder;
}

// The entry of the open folder that the DOS name `name` means: the spelling
// in capitals when it exists, else the first match in byte order ignoring
// case. The choice does not depend on how the name was spelled, so every
// open, rename and replace of one DOS name lands on one file.
bool FindEntry(int folder, const std::string& name, std::string& found, struct stat& st) {
  std::string upper = UpperName(name);
  if (fstatat(folder, upper.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    found = upper;
    return true;
  }
  int scan = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scan < 0) return false;
  DIR* d = fdopendir(scan);
  if (d == nullptr) {
    close(scan);
    return false;
  }
  bool any = false;
  while (struct dirent* entry = readdir(d)) {
    if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
    if (!any || found.compare(entry->d_name) > 0) found = entry->d_name;
    any = true;
  }
  closedir(d);
  return any && fstatat(folder, found.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool ValidComponent(const std::string& name) {
  for (unsigned char c : name) {
    if (c < 32 || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|' ||
        c == ':')
      return false;
  }
  return true;
}

std::string Join(const std::string& root, const std::vector<std::string>& parts) {
  std::string path = root;
  for (const std::string& part : parts) {
    if (path.empty() || path.back() != '/') path += '/';
    path += part;
  }
  return path;
}

void EnsureStarted() {
  if (!table.started) Reload();
}

// Points the host working directory at the current drive's directory, so
// that programs started later inherit it.
void FollowHost() {
  std::string root = Root(table.currentDrive);
  if (root.empty()) return;
  std::string path = Join(root, table.current[table.currentDrive]);
  if (chdir(path.c_str()) != 0) {
    // The directory has gone: fall back to the drive's root.
    table.current[table.currentDrive].clear();
    if (chdir(root.c_str()) != 0) return;
  }
}

}  // namespace

void Reload() {
  // Before the working directory follows the current drive for the first time.
  if (!startRecorded) {
    startRecorded = true;
    startFolder = Canonical(".");
  }
  table = DriveTable();
  table.started = true;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    std::string name = std::string("SCALEPAD_DRIVE_") + char('A' + drive);
    const char* value = std::getenv(name.c_str());
    if (value != nullptr) {
      table.setting[drive] = Canonical(value).empty() ? value : Canonical(value);
    } else if (drive == 0) {
      table.setting[drive] = SCALEPAD_DEFAULT_DRIVE_A;
    } else if (drive == 2) {
      table.setting[drive] = DefaultDriveC();
    }
  }

  // Start where the host working directory is, when it lies in a drive;
  // of nested drives the innermost wins.
  std::string cwd = Canonical(".");
  int best = -1;
  size_t bestLength = 0;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    std::string root = Root(drive);
    if (root.empty() || cwd.empty() || !Inside(cwd, root)) continue;
    if (best < 0 || root.size() > bestLength) {
      best = drive;
      bestLength = root.size();
    }
  }
  if (best >= 0) {
    table.currentDrive = best;
    std::string rest = cwd.substr(std::min(cwd.size(), bestLength));
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < rest.size()) {
      size_t slash = rest.find('/', start);
      if (slash == std::string::npos) slash = rest.size();
      if (slash > start) parts.push_back(rest.substr(start, slash - start));
      start = slash + 1;
    }
    table.current[best] = parts;
    return;
  }
  table.currentDrive = 2;
  Resolved install = Resolve("C:\\BRODMARK\\SCALEPAD");
  if (install.error == 0 && install.isDirectory) table.current[2] = install.parts;
  FollowHost();
}

void Map(int drive, const std::string& folder) {
  EnsureStarted();
  if (drive < 0 || drive >= kDriveCount) return;
  table.setting[drive] = Canonical(folder).empty() ? folder : Canonical(folder);
  setenv((std::string("SCALEPAD_DRIVE_") + char('A' + drive)).c_str(), table.setting[drive].c_str(), 1);
}

std::string Root(int drive) {
  EnsureStarted();
  if (drive < 0 || drive >= kDriveCount || table.setting[drive].empty()) return "";
  std::string root = Canonical(table.setting[drive]);
  if (root.empty() || !IsDirectory(root)) return "";
  return root;
}

int Normalise(std::string_view dosPath, int& drive, std::vector<std::string>& names) {
  EnsureStarted();
  if (dosPath.find('\0') != std::string_view::npos) return dos::kBadFileName;
  drive = table.currentDrive;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    char letter = char(std::toupper(static_cast<unsigned char>(dosPath[0])));
    if (letter < 'A' || letter > 'Z') return dos::kBadFileName;
    drive = letter - 'A';
    dosPath.remove_prefix(2);
  }
  names.clear();
  bool absolute = !dosPath.empty() && (dosPath[0] == '\\' || dosPath[0] == '/');
  if (!absolute && drive < kDriveCount) names = table.current[drive];
  size_t start = 0;
  while (start <= dosPath.size()) {
    size_t end = dosPath.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = dosPath.size();
    std::string name(dosPath.substr(start, end - start));
    start = end + 1;
    // DOS ignores blanks at the end of a name; a host name must not keep them.
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (names.empty()) return dos::kPathNotFound;  // above the root
      names.pop_back();
      continue;
    }
    if (!ValidComponent(name)) return dos::kBadFileName;
    names.push_back(name);
  }
  return 0;
}

Located Locate(std::string_view dosPath) {
  Located at;
  Resolved& result = at.where;
  std::vector<std::string> names;
  int drive = -1;
  result.error = Normalise(dosPath, drive, names);
  result.drive = drive;
  if (result.error != 0) return at;
  std::string root = Root(drive);
  int folder = root.empty() ? -1 : open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    result.error = dos::kDiskNotReady;
    return at;
  }

  std::string path = root;
  result.isDirectory = true;
  result.exists = true;
  fstat(folder, &at.entry);
  for (size_t i = 0; i < names.size(); ++i) {
    bool last = i + 1 == names.size();
    std::string found;
    struct stat st;
    if (!FindEntry(folder, names[i], found, st)) {
      if (!last) {
        result.error = dos::kPathNotFound;
        break;
      }
      // DOS keeps its names in capitals: a file or directory made now gets
      // its name upper-cased, as DOS would show it.
      found = UpperName(names[i]);
      result.exists = false;
      result.isDirectory = false;
      at.entry = {};
    } else if (S_ISLNK(st.st_mode)) {
      result.error = dos::kPathFileAccessError;  // a link is not a file DOS can use
      at.entry = st;  // kept, so that the refusal can name the kind of entry
      break;
    } else {
      result.isDirectory = S_ISDIR(st.st_mode);
      at.entry = st;
    }
    result.parts.push_back(found);
    path = Join(path, {found});
    if (last) {
      at.leaf = found;
      break;
    }
    if (!result.isDirectory) {
      result.error = dos::kPathNotFound;
      break;
    }
    int next = openat(folder, found.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      // Swapped for a link or a file since it was looked at.
      result.error = errno == ELOOP || errno == ENOTDIR ? dos::kPathFileAccessError
                                                        : dos::ErrorFromErrno(errno);
      break;
    }
    close(folder);
    folder = next;
  }
  if (result.error != 0) {
    close(folder);
    result.parts.clear();
    return at;
  }
  at.folder = folder;
  result.host = path;
  return at;
}

void Release(Located& located) {
  if (located.folder >= 0) close(located.folder);
  located.folder = -1;
}

std::string UpperName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool NowOddEntry(const Located& at) {
  struct stat st;
  return fstatat(at.folder, at.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode);
}

Resolved Resolve(std::string_view dosPath) {
  Located at = Locate(dosPath);
  Release(at);
  return at.where;
}

std::string StartFolder() {
  EnsureStarted();
  return startFolder;
}

void SetStartFolder(const std::string& folder) {
  EnsureStarted();
  startFolder = folder;
}

int Current() {
  EnsureStarted();
  return table.currentDrive;
}

const std::vector<std::string>& CurrentParts(int drive) {
  EnsureStarted();
  static const std::vector<std::string> none;
  if (drive < 0 || drive >= kDriveCount) return none;
  return table.current[drive];
}

void SetCurrent(int drive) {
  EnsureStarted();
  if (drive < 0 || drive >= kDriveCount) return;
  table.currentDrive = drive;
  FollowHost();
}

void SetCurrentParts(int drive, std::vector<std::string> parts) {
  EnsureStarted();
  if (drive < 0 || drive >= kDriveCount) return;
  table.current[drive] = std::move(parts);
  if (drive == table.currentDrive) FollowHost();
}

std::string DosForm(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += "\\" + part;
  if (text.empty()) text = "\\";
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace drives
