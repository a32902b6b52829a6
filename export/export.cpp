// The export command: the choice screen and the three file writers.
#include "export/export.h"

#include "core/state.h"
#include "database/database.h"
#include "database/dates.h"
#include "export/export_formats.h"
#include "platform/dos_files.h"
#include "platform/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

const std::string kQuote = "\"";

// Creates or empties the file and writes the bytes; errors go to the global
// handler, and a file that was not written is not reported as saved.
bool WriteExportFile(const std::string& name, const std::string& bytes) {
  dos::CloseAll();
  if (!dos::Open(1, name, dos::OpenMode::Output)) return false;
  bool ok = dos::Write(1, bytes);
  dos::Close(1);
  return ok;
}

void ShowSaved(int fillTop, const std::string& name) {
  std::string drive(1, char('A' + CurrentDrive()));
  vga::FillRectangle(0, fillTop, 639, 479, 3);
  boxRow = 15;
  centreLines = 1;
  messageLines[1] = "data has been saved to " + kQuote + drive + ":" + name + kQuote;
  messageLines[2] = "press any key to continue";
  ShowPanelBox();
  WaitKeyOrClick();
}


// Mouse hits on the four buttons, or "" for a click between them.
std::string ButtonUnderPointer() {
  int x = 0, y = 0;
  GetMousePosition(x, y);
  if (!(x > 82 && x < 149)) return "";
  if (y > 259 && y < 301) return "I";
  if (y > 306 && y < 349) return "D";
  if (y > 355 && y < 398) return "C";
  if (y > 403 && y < 445) return kEsc;
  return "";
}

void DrawChoiceScreen() {
  boxRow = 8;
  boxColumn = 0;
  centreLines = 0;
  messageLines[1] = "     The most convenient way to print a SCALEPAD graph is to select";
  messageLines[2] = kQuote + "P" + kQuote + " when the graph is displayed.  For even higher quality print-outs,";
  messageLines[3] = "you can export the SCALEPAD data to a presentation graphics program";
  messageLines[4] = "such as FreeLance Graphics, Harvard Graphics, PowerPoint, etc.";
  ShowTextBox();

  const char* descriptions[12] = {
      " ", "          to export in Data Interchange Format (*.DIF) format", " ", " ",
      "          to export in dBASE II (*.DBF) format", " ", " ",
      "          to export in ASCII (*.CSV) format", " ", " ",
      "          to return to the beginning menu", " "};
  boxRow = 17;
  for (int i = 0; i < 12; ++i) messageLines[i + 1] = descriptions[i];
  ShowTextBox();

  const char* labels[4] = {"dIf", "Dbf", "Csv", "Esc"};
  for (int b = 0; b < 4; ++b) {
    boxRow = 18 + 3 * b;
    boxColumn = 12;
    messageLines[1] = labels[b];
    ShowPanelBox();
  }
  vga::Line(111, 286, 119, 286, 2);
  vga::Line(103, 334, 113, 334, 2);
  vga::Line(103, 382, 113, 382, 2);
  vga::Line(103, 430, 127, 430, 2);
}

}  // namespace

void ExportWeights() {
  DrawChoiceScreen();
  ShowMousePointer();
  std::string choice;
  for (;;) {
    choice = UpperKey(PollKey());
    if (choice == "E") choice = kEsc;
    if (mousePresent) {
      int buttons = 0;
      GetMouseButtons(buttons);
      if (buttons != 0) {
        choice = ButtonUnderPointer();
        if (choice.empty()) choice = " ";  // a click beside the buttons
      }
    }
    if (choice == "I" || choice == "D" || choice == "C" || choice == kEsc) break;
    if (!choice.empty()) {
      PutTextAt(11, 30,
                " please click on a button or press " + kQuote + "I" + kQuote + ", " + kQuote + "D" +
                    kQuote + ", " + kQuote + "C" + kQuote + ", or " + kQuote + "Esc" + kQuote + " ",
                4, 1);
      textColour = 2;
      faceColour = 6;
    }
  }
  int row = choice == "I" ? 17 : choice == "D" ? 20 : choice == "C" ? 23 : 26;
  std::string label = choice == "I" ? "dIf" : choice == "D" ? "Dbf" : choice == "C" ? "Csv" : "Esc";
  PressButton(row, 12, label, 11, 4);
  ReleaseButton(row, 12, label, 11, 4);
  HideMousePointer();
  if (choice == "I") WriteDifFile();
  if (choice == "D") WriteDbfFile();
  if (choice == "C") WriteCsvFile();
}

void WriteDifFile() {
  LoadDatabase();
  driveLetter = std::string(1, char('A' + CurrentDrive()));
  if (WriteExportFile("SCALEPAD.DIF", DifText())) ShowSaved(96, "SCALEPAD.DIF");
}

void WriteDbfFile() {
  LoadDatabase();
  driveLetter = std::string(1, char('A' + CurrentDrive()));
  if (WriteExportFile("SCALEPAD.DBF", DbfBytes(TodayText()))) ShowSaved(128, "SCALEPAD.DBF");
}

void WriteCsvFile() {
  LoadDatabase();
  driveLetter = std::string(1, char('A' + CurrentDrive()));
  if (WriteExportFile("SCALEPAD.CSV", CsvText())) ShowSaved(128, "SCALEPAD.CSV");
}
