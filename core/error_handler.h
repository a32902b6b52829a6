// The main program's global error handler.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/dos/dos_errors.h"

void InstallErrorHandler();
// The handler itself, for callers that raise an error they detected.
void GlobalErrorHandler(int code);
// The handler's message for an error that a local trap caught (`cause` is
// the trap's), followed by lines of the caller's own (what was and was not
// kept), then on as the handler goes on.
void ReportFileError(int code, const dos::ErrorCause& cause, std::initializer_list<std::string> lines);
// The handler's message box with lines of the caller's own, then a wait for
// a key; the caller carries on by itself.
void ShowProblemBox(std::initializer_list<std::string> lines);

// What a disk error would lose while the caller saves it: the error's
// message says it. Cleared by ClearUnsavedWork, or once a message said it.
void NoteUnsavedWork(std::vector<std::string> lines);
void ClearUnsavedWork();

// The lines under an error's message that say what it means on this
// computer: the host file and the reason, and what was lost. Empty when the
// error names no file and nothing was being saved.
std::vector<std::string> HostErrorLines(int code, const dos::ErrorCause& cause);
