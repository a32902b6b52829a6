// The file copier of the installation: 2048-byte pieces with a block counter
// on the screen, and messages for the disk errors that the user can mend
// (a shut drive door, a write tab, a full disk) before trying again.
#include <optional>
#include <string>

#include "database/number_text.h"
#include "install/install.h"
#include "platform/video/bios_text.h"
#include "platform/control.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/input/input.h"
#include "platform/video/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

constexpr int kPiece = 2048;
constexpr int kSourceFile = 1;
constexpr int kDestinationFile = 2;

MessageLines copyMessageLines;

// The message line for an error the user can act on, or "" for any other.
std::string ErrorLine(int code, const std::string& source, char drive) {
  const std::string letter = Quoted(std::string(1, drive));
  switch (code) {
    case dos::kFileNotFound: return " could not find " + Quoted(source) + " ";
    case dos::kDiskFull: return "drive " + letter + " is full!";
    case dos::kPermissionDenied: return " drive " + letter + " is write protected! ";
    case dos::kDiskNotReady:
      return " drive " + letter + " not ready  --  is the drive door shut? ";
    case dos::kDiskMediaError: return " disk media error! ";
    default: return "";
  }
}

// Rows 29 and 30 in the error colour, then one key.
int ReportError(int code, const std::string& line, int errorColour) {
  dos::CloseAll();
  vga::FillRectangle(0, 447, 639, 479, errorColour);
  PutTextAt(41 - static_cast<int>(line.size()) / 2, 29, line, 15, errorColour);
  PutTextAt(28, 30, " press any key to continue ", 15, errorColour);
  DisplayOn();
  WaitKey(key);
  return code;
}

[[noreturn]] void FatalError(int code) {
  dos::CloseAll();
  vga::SetMode(3);
  bios::SetColour(7, 0);
  bios::ClearScreen();
  bios::Print("err in CopyFile =" + NumberText(code));
  bios::NewLine();
  WaitKey(key);
  control::EndProgram();
}

// The error the trap caught on `name`, on `drive`: its line in the error
// colour, or the fatal screen for an error the user cannot act on.
int ReportTrappedError(int code, const std::string& name, char drive, int errorColour) {
  std::string message = ErrorLine(code, name, drive);
  if (message.empty()) FatalError(code);
  return ReportError(code, message, errorColour);
}

bool SameFile(const std::string& source, const std::string& destination) {
  dos::ErrorTrap quiet;  // a destination that cannot be named is not the source
  std::optional<std::string> from = dos::HostPath(source), to = dos::HostPath(destination);
  return from && to && *from == *to;
}

// Copies bytes [offset, offset + count) of the source to the destination.
void CopyPiece(std::int64_t offset, std::int64_t count) {
  std::string piece;
  if (!dos::ReadBytes(kSourceFile, offset, static_cast<std::size_t>(count), piece)) return;
  if (static_cast<std::int64_t>(piece.size()) != count) {
    dos::RaiseError(dos::kDiskMediaError);  // the source shrank while it was copied
    return;
  }
  dos::WriteBytes(kDestinationFile, offset, piece);
}

}  // namespace

int CopyFile(const std::string& source, const std::string& destination,
             const PanelParameters& panel, int errorColour) {
  dos::CloseAll();

  std::string line = "copying " + Quoted(source) + " to " + Quoted(destination);
  const int row = panel.boxRow;
  const int textColour = panel.textColour, faceColour = panel.faceColour;
  int progressRow = row + 1;
  copyMessageLines = {};
  if (line.size() > 75) {
    copyMessageLines[1] = "copying " + Quoted(source) + " to ...";
    copyMessageLines[2] = Quoted(destination);
    copyMessageLines[3] = " ";
    progressRow = row + 2;
  } else {
    copyMessageLines[1] = line;
    copyMessageLines[2] = " ";
  }
  PanelParameters box = panel;  // the box resets its placement after drawing
  ShowTextBox(box, copyMessageLines);
  DisplayOn();

  timer::Pause(0.1);
  PutTextAt(31, progressRow, " working on block 1 ", textColour, faceColour);

  dos::ErrorTrap trap;
  char drive = source.empty() ? ' ' : source[0];
  std::int64_t length = -1;
  if (dos::Open(kSourceFile, source, dos::OpenMode::Input)) length = dos::Length(kSourceFile);
  dos::Close(kSourceFile);

  if (trap.code == 0) drive = destination.empty() ? ' ' : destination[0];
  // Installing from the install directory itself: emptying the destination
  // would empty the source, so the file is left where it already is.
  if (trap.code == 0 && SameFile(source, destination)) return 0;
  if (trap.code == 0 && dos::Open(kDestinationFile, destination, dos::OpenMode::Output))
    dos::Close(kDestinationFile);
  if (trap.code == 0 && dos::Open(kSourceFile, source, dos::OpenMode::Input))
    dos::Open(kDestinationFile, destination, dos::OpenMode::Binary);

  if (trap.code == 0) {
    if (length < kPiece) {
      CopyPiece(0, length);
    } else {
      std::int64_t n = 1;
      for (; n * kPiece < length && trap.code == 0; ++n) {
        PutTextAt(31, progressRow, " working on block" + NumberText(static_cast<double>(n)),
                  textColour, faceColour);
        CopyPiece((n - 1) * kPiece, kPiece);
      }
      if (trap.code == 0) CopyPiece((n - 1) * kPiece, length - (n - 1) * kPiece);
    }
  }
  dos::CloseAll();

  if (trap.code == 0) return 0;
  return ReportTrappedError(trap.code, source, drive, errorColour);
}

int MarkCopyUnderWay(const std::string& marker, bool underWay, int errorColour) {
  dos::CloseAll();
  dos::ErrorTrap trap;
  if (underWay && dos::Open(kDestinationFile, marker, dos::OpenMode::Output)) dos::Close(kDestinationFile);
  if (!underWay && dos::KindOf(marker) == dos::FileKind::File) dos::Delete(marker);
  if (trap.code == 0) return 0;
  return ReportTrappedError(trap.code, marker, marker.empty() ? ' ' : marker[0], errorColour);
}
