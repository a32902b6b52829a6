// The installation dialog: welcome, drive question, directories, the copy of
// the whole distribution into C:\BRODMARK\SCALEPAD, the boot file, and the
// start of the installed copy in menu mode; and the completion of a copy
// that was cut short.
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/startup.h"
#include "core/state.h"
#include "core/prompts.h"
#include "install/install.h"
#include "install/install_directory.h"
#include "platform/control.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/input/input.h"
#include "platform/loader/program_loader.h"
#include "platform/video/vga.h"
#include "print/print_handoff.h"
#include "screen/help.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

// Pages 1, 2 and 5 of the help: why SCALEPAD, installing it, normal use.
void ShowInformationPages() {
  for (int page : {1, 2, 5}) {
    FillHelpPage(page);
    ShowPrintableMessage();
  }
}

// Steps 1 to 3: the welcome screen until the user presses "Y".
void Welcome() {
  for (;;) {
    TitleBox();
    SetMessageLines({"Ready to install SCALEPAD for DOS . . .", " ",
                     "You can also install SCALEPAD for Windows",
                     "by running a separate program, " + Quoted("INSTALL")});
    boxRow = 13;
    ShowTextBox();
    SetMessageLines({"press " + Quoted("Y") + " to install SCALEPAD for DOS now",
                     "press " + Quoted("Esc") + " to exit",
                     "press any other key for more information about SCALEPAD"});
    boxRow = 25;
    centreLines = 1;
    ShowPanelBox();
    WaitKey(key);
    key = UpperKey(key);
    if (key == kEsc) control::EndProgram();
    if (key == "Y") return;
    ShowInformationPages();
  }
}

// Steps 4 and 5: the drive that holds the distribution, "A" to "E".
void AskDrive() {
  const std::string letters = Quoted("A") + ", " + Quoted("B") + ", " + Quoted("C") + ", " +
                              Quoted("D") + ", or " + Quoted("E");
  FillBackground(112);
  SetPanelColours();
  SetMessageLines({"Is the Installation Software in drive " + letters + "?",
                   "please press " + letters + " (or " + Quoted("Esc") + " to exit)"});
  boxRow = 17;
  centreLines = 1;
  ShowPanelBox();
  DisplayOn();
  for (;;) {
    WaitKey(key);
    key = UpperKey(key);
    if (key == kEsc) control::EndProgram();
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'E') break;
    PutTextAt(17, 30,
              " please press " + Quoted("A") + ", " + Quoted("B") + ", " + Quoted("C") + ", " +
                  Quoted("D") + ", " + Quoted("E") + ", or " + Quoted("Esc") + " ",
              4, 1);
  }
  driveLetter = key;
}

std::string DirectoryPrefix(int drive) {
  std::string directory = dos::CurrentDirectory(drive);
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory;
}

// Where a distribution file is read: the root of a diskette, or the current
// directory of a hard disk.
std::string SourcePath(const std::string& name) {
  int drive = driveLetter[0] - 'A';
  if (drive < 2) return driveLetter + ":\\" + name;
  return driveLetter + ":" + DirectoryPrefix(drive) + name;
}

// Step 6: from a hard disk, the user must have changed to the directory that
// holds the programs.
void CheckHardDiskSource() {
  int drive = driveLetter[0] - 'A';
  if (drive < 2) return;
  dos::SetCurrentDrive(drive);
  if (FileExists(driveLetter + ":" + DirectoryPrefix(drive) + "SCALEPAD.EXE")) return;
  vga::FillRectangle(0, 0, 640, 480, 3);
  SetMessageLines({"When you are not installing from a floppy, you must log",
                   "to the directory that contains the SCALEPAD programs", " ",
                   "                press any key to exit"});
  boxRow = 15;
  ShowPanelBox();
  DisplayOn();
  WaitKeyOrClick();
  control::EndProgram();
}

// Step 7: C:\BRODMARK and C:\BRODMARK\SCALEPAD, each made only when missing.
void MakeInstallDirectories() {
  int drive = dos::CurrentDrive();
  std::string directory = dos::CurrentDirectory(drive);
  dos::SetCurrentDrive(2);
  if (!TryChangeDirectory("c:\\brodmark")) dos::MakeDirectory("c:\\brodmark");
  if (!TryChangeDirectory(kInstallDirectory)) dos::MakeDirectory(kInstallDirectory);
  dos::SetCurrentDrive(drive);
  dos::ChangeDirectory(directory);
}

// The file of the install directory that is there while the copy is under
// way: a start that finds it knows the installation was cut short.
const std::string kCopyUnderWay = InstalledFile("INSTALL.$$$");

// A copy that is already whole: the destination holds the source's bytes.
bool CopiedWhole(const std::string& source, const std::string& destination) {
  constexpr std::int64_t kChunk = 1 << 20;
  dos::CloseAll();
  dos::ErrorTrap trap;
  bool same = dos::Open(1, source, dos::OpenMode::Input) && dos::Open(2, destination, dos::OpenMode::Input) &&
              dos::Length(1) == dos::Length(2);
  std::int64_t length = same ? dos::Length(1) : 0;
  std::string from, to;
  for (std::int64_t at = 0; same && at < length; at += kChunk) {
    std::size_t count = static_cast<std::size_t>(std::min(kChunk, length - at));
    same = dos::ReadBytes(1, at, count, from) && dos::ReadBytes(2, at, count, to) && from == to;
  }
  dos::CloseAll();
  return same && trap.code == 0;
}

// Steps 8 and 9: the whole list, in order (when completing a cut-short
// installation, only the files not yet copied whole). False after a copy
// error that the user has seen; the caller asks for the drive again.
bool CopyDistribution(bool completing) {
  FillBackground(128);
  SetMessageLines({"copying SCALEPAD software to " + Quoted(kInstallDirectory)});
  boxRow = 17;
  ShowTextBox();
  DisplayOn();
  if (MarkCopyUnderWay(kCopyUnderWay, true, 1) != 0) return false;
  for (const char* name : distributionList) {
    input::EndIfCloseRequested();  // a closed window ends the program between two files
    if (completing && CopiedWhole(SourcePath(name), InstalledFile(name))) continue;
    vga::FillRectangle(0, 224, 639, 320, 3);
    PanelParameters panel;  // the standard colours at row 16, in the current frame
    panel.boxRow = 16;
    panel.frameWidth = frameWidth;
    int status = CopyFile(SourcePath(name), InstalledFile(name), panel, 1);
    if (status != 0) return false;
    timer::Pause(1.0);
  }
  return MarkCopyUnderWay(kCopyUnderWay, false, 1) == 0;
}

[[noreturn]] void StartInstalledCopy() {
  SetMessageLines({"press any key to start SCALEPAD!"});
  boxRow = 21;
  ShowPanelBox();
  DisplayOn();
  WaitKey(key);
  dos::SetCurrentDrive(2);
  dos::ChangeDirectory(kInstallFolder);
  loader::RunCommandLine(InstalledFile("SCALEPAD") + " m");
  control::EndProgram();  // only when the installed copy could not be started
}

// Steps 4 to 12 for the whole list, or for what a cut-short copy left out.
[[noreturn]] void InstallFromDrive(bool completing) {
  do {
    AskDrive();
    CheckHardDiskSource();
    MakeInstallDirectories();
  } while (!CopyDistribution(completing));
  OfferAutoexecChange();
  StartInstalledCopy();
}

}  // namespace

int TryChangeDirectory(const std::string& path) {
  dos::CloseAll();
  dos::ErrorTrap trap;
  dos::ChangeDirectory(path);
  return trap.code == 0 ? 1 : 0;
}

void SelfInstall() {
  Welcome();
  InstallFromDrive(false);
}

void OfferToCompleteInstallation() {
  if (!FileExists(kCopyUnderWay)) return;
  int missing = 0;
  for (const char* name : distributionList) missing += FileExists(InstalledFile(name)) ? 0 : 1;
  TitleBox();
  SetMessageLines({"The installation of SCALEPAD into " + Quoted(kInstallDirectory) + " was not finished:",
                   missing > 0 ? std::to_string(missing) + " of its " + std::to_string(kDistributionCount) +
                                     " files are missing."
                               : "its last file may not have been copied whole.",
                   "SCALEPAD can copy what is missing from the Installation Software."});
  boxRow = 12;
  ShowTextBox();
  SetMessageLines({"press " + Quoted("Y") + " if you want SCALEPAD to complete the installation",
                   "press any other key to go on without it"});
  boxRow = 20;
  centreLines = 1;
  ShowPanelBox();
  DisplayOn();
  WaitKey(key);
  if (UpperKey(key) == "Y") InstallFromDrive(true);
}
