// Starting and ending the host side of a program: choosing the backend,
// taking over a display handed on by the program that loaded this one, and
// the DOS command tail.
//
// Settings (environment): SCALEPAD_VIDEO=headless selects the headless
// backend (default: an SDL2 window); SCALEPAD_INPUT, SCALEPAD_SNAPSHOTS and
// SCALEPAD_MOUSE=none are described in README.md.
#pragma once

#include <string>

namespace host {

// Starts the backend for the program named `programName` ("SCALEPAD.EXE").
// Reads a hand-off state left by the program that loaded this one, if it is
// ours; otherwise the display starts in the host-terminal mode.
void Start(int argc, char** argv, const char* programName);
// Releases the backend (the window closes). Called by control::EndProgram.
void Shutdown();

// The DOS command tail: the arguments joined by blanks, as typed.
const std::string& CommandTail();

// True when the display was handed on by another program of ours.
bool DisplayHandedOver();

// True when the user asked to close the window; the next input poll ends the
// program (never in the middle of a file operation).
bool QuitRequested();

// The host path of the running program's executable file; "" when the host
// cannot tell.
std::string OwnExecutable();

}  // namespace host
