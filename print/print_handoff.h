// The main program's side of printing: the hand-off to the print program,
// the printer check and the text pages printed on the first parallel port.
#pragma once

#include <array>
#include <string>

extern std::array<std::string, 26> printableLines;  // 1..25

[[noreturn]] void StartPrintProgram();
bool WaitForPrinter();
void ShowPrinterNotReady();
void ShowPrintableMessage();
void PrintMessage();
