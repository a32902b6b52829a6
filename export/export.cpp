// The export command: the choice screen and the three file writers.
#include "export/export.h"

#include "core/state.h"
#include "database/database.h"
#include "database/dates.h"
#include "export/export_formats.h"
#include "platform/dos/dos_files.h"
#include "platform/video/vga.h"
#include "screen/choice.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

// Creates or empties the file and writes the bytes; errors go to the global
// handler, and a file that was not written is not reported as saved.
bool WriteExportFile(const std::string& name, const std::string& bytes) {
  // Frees file number 1, which is about to be opened for the export.
  dos::CloseAll();
  if (!dos::Open(1, name, dos::OpenMode::Output)) return false;
  bool ok = dos::Write(1, bytes);
  // The file is closed even after a failed write; the result of the write is what the caller gets.
  dos::Close(1);
  return ok;
}

// Sets the shared box row, centring and message lines before drawing, so whatever those held
// before is overwritten. Waits for a key or click before returning.
void ShowSaved(int fillTop, const std::string& name) {
  // Drives count from 0, so 2 gives "C" and the message names "C:SCALEPAD.DIF".
  std::string drive(1, char('A' + dos::CurrentDrive()));
  FillBackground(fillTop);
  boxRow = 15;
  centreLines = 1;
  messageLines[1] = "data has been saved to " + Quoted(drive + ":" + name);
  messageLines[2] = "press any key to continue";
  ShowPanelBox();
  WaitKeyOrClick();
}


// The four buttons from the top: dIf, Dbf, Csv and Esc.
const ChoiceButton kButtons[] = {
    {"I", "dIf", 17, 12, 82, 149, 259, 301},
    {"D", "Dbf", 20, 12, 82, 149, 306, 349},
    {"C", "Csv", 23, 12, 82, 149, 355, 398},
    {"\x1b", "Esc", 26, 12, 82, 149, 403, 445},
};

const ChoiceLayout kChoices = {
    kButtons,
    " please click on a button or press \"I\", \"D\", \"C\", or \"Esc\" ",
    11, true, 11, 4};

void DrawChoiceScreen() {
  boxRow = 8;
  boxColumn = 0;
  centreLines = 0;
  messageLines[1] = "     The most convenient way to print a SCALEPAD graph is to select";
  messageLines[2] = Quoted("P") + " when the graph is displayed.  For even higher quality print-outs,";
  messageLines[3] = "you can export the SCALEPAD data to a presentation graphics program";
  messageLines[4] = "such as FreeLance Graphics, Harvard Graphics, PowerPoint, etc.";
  ShowTextBox();

  // The descriptions stand three lines apart, at messages 2, 5, 8 and 11, the same step as the
  // button rows 17, 20, 23 and 26. Moving one set means moving the other.
  const char* descriptions[12] = {
      " ", "          to export in Data Interchange Format (*.DIF) format", " ", " ",
      "          to export in dBASE II (*.DBF) format", " ", " ",
      "          to export in ASCII (*.CSV) format", " ", " ",
      "          to return to the beginning menu", " "};
  boxRow = 17;
  for (int i = 0; i < 12; ++i) messageLines[i + 1] = descriptions[i];
  ShowTextBox();

  for (const ChoiceButton& b : kButtons) ShowChoiceButton(b, sharedPanel, messageLines);
  vga::Line(111, 286, 119, 286, 2);
  vga::Line(103, 334, 113, 334, 2);
  vga::Line(103, 382, 113, 382, 2);
  vga::Line(103, 430, 127, 430, 2);
}

}  // namespace

void ExportWeights() {
  DrawChoiceScreen();
  ShowMousePointer();
  // ChooseButton gives an index into kButtons, whose choice text selects the writer. The Esc entry
  // matches none of the tests, so the function returns without writing a file.
  const std::string choice = kButtons[ChooseButton(kChoices)].choice;
  if (choice == "I") WriteDifFile();
  if (choice == "D") WriteDbfFile();
  if (choice == "C") WriteCsvFile();
}

// The database must be loaded first, because DifText takes no arguments and works from what is
// already in memory. The saved message appears only if the write succeeded.
void WriteDifFile() {
  LoadDatabase();
  driveLetter = std::string(1, char('A' + dos::CurrentDrive()));
  if (WriteExportFile("SCALEPAD.DIF", DifText())) ShowSaved(96, "SCALEPAD.DIF");
}

// Follows the same order as the DIF writer, but DbfBytes is also given today's date.
void WriteDbfFile() {
  LoadDatabase();
  driveLetter = std::string(1, char('A' + dos::CurrentDrive()));
  if (WriteExportFile("SCALEPAD.DBF", DbfBytes(TodayText()))) ShowSaved(128, "SCALEPAD.DBF");
}

// An earlier export of the same name in the current directory is emptied and overwritten without a
// question, as with the other two formats.
void WriteCsvFile() {
  LoadDatabase();
  driveLetter = std::string(1, char('A' + dos::CurrentDrive()));
  if (WriteExportFile("SCALEPAD.CSV", CsvText())) ShowSaved(128, "SCALEPAD.CSV");
}
