// The main program's global error handler.
#pragma once

void InstallErrorHandler();
// The handler itself, for callers that raise an error they detected.
void GlobalErrorHandler(int code);
