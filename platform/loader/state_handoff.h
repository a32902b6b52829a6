// The private state file that carries the display, the backend and the DOS
// state from a program to the one loaded in its place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace handoff {

// Settings through which the loading program tells the loaded one where the
// state file is and the token it must carry.
inline constexpr const char* kPathVariable = "SCALEPAD_HANDOFF";
inline constexpr const char* kTokenVariable = "SCALEPAD_HANDOFF_TOKEN";

struct Parts {
  std::string vga;
  std::string backend;
  std::string dos;
};

// The state of this program to hand on: display, backend and DOS state.
Parts Capture();

// Runs `hostFile` in place of this process with `arguments` (argv[1..]),
// handing the state on. Returns only on failure, with the errno; the
// backend is then running again as before.
int ExecInPlace(const std::string& hostFile, const std::vector<std::string>& arguments);
// Runs `hostFile` as a child with the state handed on and waits for it.
// Returns 0, or the errno when it could not be started.
int RunChild(const std::string& hostFile, const std::vector<std::string>& arguments);
// The host executable for a DOS program file: the file itself when it is
// executable, else our own program of that name beside this one (the DOS
// file is then a copy of it that lost its execute permission). "" if none.
std::string Executable(const std::string& hostFile);

// Takes over handed-on parts: the display state, the backend state when it
// is the active backend's, and the DOS state. False when the display state is
// malformed; nothing is taken then.
bool Adopt(const Parts& parts);

// A program started by RunChild hands its state back when it ends (in a chain
// of programs loaded in place, the last one does): the screen, the script
// position, the clock and the directories go on to the batch file's next line.
inline constexpr const char* kReturnPathVariable = "SCALEPAD_RETURN";
inline constexpr const char* kReturnTokenVariable = "SCALEPAD_RETURN_TOKEN";

struct ReturnSlot {
  std::string path, token;
  // The settings of the program that started this one, put back afterwards.
  bool outer = false;
  std::string outerPath, outerToken;
};
// Names a fresh state file for the child to hand back in, in the
// environment it inherits.
ReturnSlot AskForReturn();
// After the child ended: the state it handed back, if any (the file is gone
// afterwards either way). The settings of before are put back.
bool TakeReturn(const ReturnSlot& slot, Parts& parts);
// At the end of a program: writes its state where the program that started
// it asked, if one did.
void HandBack();

// Length-prefixed fields, for the parts' own contents.
void PutField(std::string& out, std::string_view field);
bool GetField(std::string_view& in, std::string& field);
void PutNumber(std::string& out, double value);
bool GetNumber(std::string_view& in, double& value);

// True when `path` is a folder of this user's own that no one else may
// enter (mode 0700 or stricter), and not a link.
bool PrivateFolder(const std::string& path);
// $TMPDIR/scalepad-UID ($TMPDIR defaults to /tmp; created 0700) when it is
// the user's own private folder; "" otherwise.
std::string TemporaryFolder();
// $XDG_RUNTIME_DIR when it is the user's own private folder, else
// TemporaryFolder().
std::string UserFolder();
// The folder for state files: $XDG_RUNTIME_DIR when it is the user's own
// private folder, else $TMPDIR/scalepad-UID ($TMPDIR defaults to /tmp;
// created 0700), else, when that name is taken by anything but our own
// private folder, a fresh private folder scalepad-UID-XXXXXX beside it.
// "" when none can be had.
std::string StateFolder();
// Removes this user's state files older than a day from the state folders,
// and the empty fresh folders of that age: what programs killed mid-hand-off
// left. At most once an hour (see SweepDue), so that a start does not look at
// every file of a full folder.
void RemoveStaleStates();
// True when the sweep that `stamp` (a file in the private `folder`) stands
// for is due: the stamp is missing, an hour old or more, or in the future.
// The stamp then takes the present time, so that the starts that follow
// leave the sweep to this one.
bool SweepDue(const std::string& folder, const char* stamp);

// Writes a new state file (mode 0600) holding `parts` under a fresh random
// token. False (with `error`) when it cannot be written.
bool Write(const Parts& parts, std::string& path, std::string& token, std::string& error);
// The two halves of Write: a fresh random name in the state folder and a
// token; then the state file itself, created at `path` (never over an
// existing file).
bool NewStateName(std::string& path, std::string& token, std::string& error);
bool WriteAt(const Parts& parts, const std::string& path, const std::string& token, std::string& error);

// Reads the state file at `path` when it is a regular file of this user with
// mode 0600, its header and size check out and it carries `token`; then
// deletes it (and its folder, when that was a fresh one). Otherwise false with the reason in `why` (the file is left alone).
bool Take(const std::string& path, const std::string& token, Parts& parts, std::string& why);

}  // namespace handoff
