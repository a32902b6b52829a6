#include "core/error_handler.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/state.h"
#include "database/number_text.h"
#include "platform/video/bios_text.h"
#include "platform/control.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/video/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/menu.h"
#include "screen/panels.h"

namespace {

// The widest line of the box under the message, so it fits any frame.
constexpr size_t kDetailWidth = 72;
// The box under the message starts below the message box and its frame.
constexpr int kDetailRow = 17;

std::vector<std::string> unsavedWork;

std::string FirstLine(int code) {
  switch (code) {
    case dos::kDiskFull: return "disk full";
    case dos::kTooManyFiles:
      return "There are too many files in the root directory on drive \"C\"!!!";
    case dos::kPermissionDenied: return "disk write protected";
    case dos::kDiskNotReady:
      return "Diskdrive \"" + driveLetter + "\" is not ready - Is the drive door shut?";
    case dos::kDiskMediaError: return "disk media error";
    default:
      return "err =" + NumberText(code) + " please report to Brodmark Software Systems";
  }
}

std::string Verb(const std::string& what) {
  if (what == "mkdir") return "make the folder";
  if (what == "link") return "make the second name of";
  if (what == "open" || what == "read" || what == "rename" || what == "replace" || what == "delete")
    return what;
  return "write";
}

// The host's cause in plain words; without one, the error's meaning.
std::string Reason(int code, int hostErrno, const std::string& what) {
  if (hostErrno == EACCES && what == "read") return "permission denied: you may not read it";
  switch (hostErrno) {
    case 0: break;
    case EROFS: return "the disk or folder is read-only (mounted read-only)";
    case EACCES: return "permission denied: the file or its folder is read-only";
    case EPERM: return "the file may not be changed (immutable, or not yours)";
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "your disk quota is used up";
    case EFBIG: return "the file is too large for its disk";
    case EIO: return "the disk reported a read or write failure";
    case EMFILE:
    case ENFILE: return "too many files are open";
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
    case ENOTCONN: return "the disk or network folder is no longer there";
    default: return std::strerror(hostErrno);
  }
  switch (code) {
    case dos::kDiskFull: return "the disk is full";
    case dos::kPermissionDenied: return "the file or its disk is write protected (read-only)";
    case dos::kDiskNotReady: return "the drive is not ready";
    case dos::kDiskMediaError: return "the disk could not be read or written";
    case dos::kTooManyFiles: return "too many files are open";
    case dos::kPathFileAccessError: return "the name is a link, a folder or a device, not a plain file";
    case dos::kPathNotFound: return "its folder does not exist";
    default: return "";
  }
}

// Splits a line at blanks or slashes into lines of at most kDetailWidth,
// the ones after the first indented by `indent`.
void AddWrapped(std::vector<std::string>& lines, std::string text, const std::string& indent) {
  while (text.size() > kDetailWidth) {
    size_t cut = text.find_last_of(" /", kDetailWidth - 1);
    if (cut == std::string::npos || cut < indent.size() + 8) cut = kDetailWidth - 1;
    lines.push_back(text.substr(0, cut + 1));
    text = indent + text.substr(cut + 1);
  }
  lines.push_back(text);
}

void AddUnmapped(std::vector<std::string>& lines, char drive) {
  const std::string letter(1, drive);
  lines.push_back("Drive " + letter + ": is not mapped to a folder on this computer:");
  lines.push_back("set SCALEPAD_DRIVE_" + letter + " to a folder and start SCALEPAD again.");
}

// The message box on a screen of attribute 0, and under it the box that
// says what the error means here. Without the graphics screen (no window
// could be opened) the lines go out as plain text instead.
void ShowErrorLines(std::vector<std::string> lines, const std::vector<std::string>& details) {
  lines.push_back("press any key to continue");
  // The screen is set up afresh with the panel palette: the screen up before
  // may have had the standard palette (before the first panel screen) or
  // the menu's own.
  DisplayOff();
  InitGraphicsScreen();
  if (vga::CurrentMode() != vga::Mode::Graphics640) {
    DisplayOn();
    bios::NewLine();
    for (const std::string& line : lines) {
      bios::Print(line);
      bios::NewLine();
    }
    for (const std::string& line : details) {
      bios::Print(line);
      bios::NewLine();
    }
    return;
  }
  SetPanelPalette();
  vga::FillRectangle(0, 0, 639, 479, 0);
  size_t i = 1;
  for (; i <= lines.size() && i + 1 < messageLines.size(); ++i) messageLines[i] = lines[i - 1];
  messageLines[i] = "";
  boxRow = 12;
  boxColumn = 0;
  centreLines = 1;
  SetColours(kWarningColours);
  ShowPanelBox();
  if (!details.empty()) {
    const int frame = frameWidth;
    frameWidth = 0;
    i = 1;
    for (; i <= details.size() && i + 1 < messageLines.size(); ++i) messageLines[i] = details[i - 1];
    messageLines[i] = "";
    // Under the message box, however many lines the caller added to it.
    boxRow = std::max(kDetailRow, 12 + int(lines.size()) + 2);
    ShowTextBox();
    frameWidth = frame;
  }
  SetColours(kNormalColours);
  DisplayOn();
}

void ShowErrorAndLeave(int code, const dos::ErrorCause& cause, std::initializer_list<std::string> more) {
  std::vector<std::string> lines = {FirstLine(code)};
  lines.insert(lines.end(), more.begin(), more.end());
  const std::vector<std::string> details = HostErrorLines(code, cause);
  for (const std::string& line : details)
    if (line != " ") std::fprintf(stderr, "SCALEPAD: %s\n", line.c_str());
  unsavedWork.clear();
  ShowErrorLines(lines, details);
  WaitKeyOrClick();
  dos::CloseAll();
  if (menuMode) MenuRefresh();
  control::EndProgram();
}

void HandleError(int code) {
  if (code == dos::kFileNotFound) {
    databaseFound = 0;
    return;  // resume after the failing statement
  }
  ShowErrorAndLeave(code, dos::CurrentErrorCause(), {});
}

}  // namespace

std::vector<std::string> HostErrorLines(int code, const dos::ErrorCause& cause) {
  std::vector<std::string> lines;
  const std::string reason = Reason(code, cause.hostErrno, cause.what);
  if (!cause.dosName.empty()) {
    const std::string full = dos::FullDosPath(cause.dosName);
    const char drive = full.empty() ? '\0' : full[0];
    if (drive != '\0' && !dos::DriveMapped(drive - 'A')) {
      AddUnmapped(lines, drive);
    } else {
      std::optional<std::string> host = dos::HostPath(cause.dosName);
      lines.push_back("SCALEPAD could not " + Verb(cause.what) + " this file:");
      AddWrapped(lines, "  " + (host ? *host : full.empty() ? cause.dosName : full), "  ");
      if (!reason.empty()) AddWrapped(lines, "Reason: " + reason + ".", "  ");
    }
  } else if (code == dos::kDiskNotReady && driveLetter.size() == 1 &&
             !dos::DriveMapped(driveLetter[0] - 'A')) {
    AddUnmapped(lines, driveLetter[0]);
  } else if (cause.hostErrno != 0) {
    AddWrapped(lines, "Reason: " + reason + ".", "  ");
  }
  if (!unsavedWork.empty()) {
    lines.push_back(" ");
    for (const std::string& line : unsavedWork) AddWrapped(lines, line, "");
  }
  return lines;
}

void NoteUnsavedWork(std::vector<std::string> lines) { unsavedWork = std::move(lines); }

void ClearUnsavedWork() { unsavedWork.clear(); }

void GlobalErrorHandler(int code) { HandleError(code); }

void ReportFileError(int code, const dos::ErrorCause& cause, std::initializer_list<std::string> lines) {
  ShowErrorAndLeave(code, cause, lines);
}

void ShowProblemBox(std::initializer_list<std::string> lines) {
  ShowErrorLines(lines, {});
  WaitKeyOrClick();
}

void InstallErrorHandler() { dos::SetErrorHandler(HandleError); }
