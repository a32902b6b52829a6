// The main program's global error handler.
#pragma once

#include <initializer_list>
#include <string>

void InstallErrorHandler();
// The handler itself, for callers that raise an error they detected.
void GlobalErrorHandler(int code);
// The handler's message for an error, followed by lines of the caller's own
// (what was and was not kept), then on as the handler goes on.
void ReportFileError(int code, std::initializer_list<std::string> lines);
// The handler's message box with lines of the caller's own, then a wait for
// a key; the caller carries on by itself.
void ShowProblemBox(std::initializer_list<std::string> lines);
