// The current drive and directories, as text for the next program.
//
// Form: one "key=value" line each; "drive=C", then "A=\DIR\SUB" .. "E=..."
// for the drives whose directory is not the root, "start=/host/folder" (the
// folder the first program was started in), and with fault injection
// "faults=N", the disk-changing operations counted so far.
#include "platform/dos/dos_state.h"

#include <cstdlib>
#include <sstream>

#include "platform/dos/drives.h"
#include "platform/dos/fault_injection.h"

namespace dos {

std::string SaveDosState() {
  std::string text = std::string("drive=") + char('A' + drives::Current()) + "\n";
  for (int drive = 0; drive < drives::kDriveCount; ++drive) {
    const std::vector<std::string>& parts = drives::CurrentParts(drive);
    if (parts.empty()) continue;
    text += std::string(1, char('A' + drive)) + "=";
    for (const std::string& part : parts) text += "\\" + part;
    text += "\n";
  }
  // A folder name holding a line break cannot be carried: the next program then
  // takes its own working directory.
  std::string start = drives::StartFolder();
  if (!start.empty() && start.find('\n') == std::string::npos) text += "start=" + start + "\n";
#ifdef SCALEPAD_FAULT_INJECTION
  text += "faults=" + std::to_string(fault::OperationCount()) + "\n";
#endif
  return text;
}

void LoadDosState(const std::string& state) {
  int current = -1;
  std::vector<std::string> directories[drives::kDriveCount];
  enum { kRoot, kGiven, kRefused } entry[drives::kDriveCount] = {};
  long faults = -1;
  std::string start;
  std::istringstream lines(state);
  std::string line;
  while (std::getline(lines, line)) {
    size_t equals = line.find('=');
    if (equals == std::string::npos) return;  // malformed: keep the start-up state
    std::string key = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    if (key == "drive") {
      if (value.size() != 1 || value[0] < 'A' || value[0] >= 'A' + drives::kDriveCount) return;
      current = value[0] - 'A';
    } else if (key == "start") {
      if (value.empty() || value[0] != '/') return;
      start = value;
    } else if (key == "faults") {
      char* end = nullptr;
      faults = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0') return;
    } else if (key.size() == 1 && key[0] >= 'A' && key[0] < 'A' + drives::kDriveCount) {
      int drive = key[0] - 'A';
      // An absolute directory, resolved again: it must exist inside its drive.
      if (value.empty() || value[0] != '\\') return;
      drives::Resolved where = drives::Resolve(std::string(1, key[0]) + ":" + value);
      if (where.error != 0 || !where.exists || !where.isDirectory) {
        entry[drive] = kRefused;
        continue;
      }
      directories[drive] = where.parts;
      entry[drive] = kGiven;
    } else {
      return;
    }
  }
  if (current < 0) return;
  // A drive not named is at its root; a refused entry keeps what it had.
  for (int drive = 0; drive < drives::kDriveCount; ++drive) {
    if (entry[drive] != kRefused) drives::SetCurrentParts(drive, directories[drive]);
  }
  if (!drives::Root(current).empty()) drives::SetCurrent(current);
  if (!start.empty()) drives::SetStartFolder(start);
  if (faults >= 0) fault::SetOperationCount(faults);
}

}  // namespace dos
