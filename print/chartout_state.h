// The print program's own state and steps, shared by its source files.
#pragma once

#include <string>

#include "platform/printer/printer_kit.h"
#include "screen/panels.h"

// Read from the screen at start-up.
extern int menuMarker;  // "W" at row 30, column 1
extern int sampleFlag;  // "E" at row 30, column 2
extern ScreenImage capturedScreen;

// The printer choice: driver file name ("PCL300.PRD") and port code 1..6.
extern std::string driverFile;
extern int portCode;
// Record 3 of the database, read with the settings: the user's name.
extern std::string userNameRecord;

constexpr int kPortExit = 6;

// Ends the print program by running the main program in menu mode.
[[noreturn]] void RestartMainProgram(int sample);
// The text-mode message of a file the print program cannot do without,
// then the restart of the main program.
[[noreturn]] void ShowMissingFileAndRestart(const std::string& firstLine, const std::string& secondLine);
void ChartoutErrorHandler(int code);

void ReadPrinterSettings();
bool SettingsValid();
void StorePrinterSettings();

// The steps of one run.
void ConfirmationDialog();
void SelectPrinter();
void ChooseDriver();
void ShowDriverInstructions();
void ChoosePort();
void PrintScreenImage(int marker, const std::string& driver, int port);
// The printer palette: the black-and-white tones, or for a colour driver the
// colours the graph screens show.
void SetPrinterColours(const printkit::PrinterDriver& driver);
// The page's footer line: the user's name and the date of printing.
void HandPageFooter();

// Drivers of a document language (PDF, PostScript, PNG) are the choices for
// this computer: they always print on parallel port #1, whose default is
// the desktop's own destination, and skip the port screen.
bool DesktopChoice(const std::string& driver);
// The screens of a print that did not happen: a port that is not connected
// (port 0..4), and a job the port did not take, with the reason.
void ShowPortNotConnected(int port);
void ShowPrintFailure(int code, const std::string& reason);

// Waits for one key without discarding keys typed ahead.
std::string NextKey();
// The name a port code is shown by, "" outside 1..5.
std::string PortName(int code);
