// The table of weights editor: a grid of the last 135 days, overtyped in place.
#include "editor/table_editor.h"

#include "core/prompts.h"
#include "core/replace_failure.h"
#include "database/database.h"
#include "database/dates.h"
#include "database/number_text.h"
#include "database/record.h"
#include "database/safe_replace.h"
#include "editor/table_grid.h"
#include "platform/dos/dos_errors.h"
#include "platform/control.h"
#include "platform/dos/dos_file_identity.h"
#include "platform/dos/dos_files.h"
#include "platform/input/input.h"
#include "platform/video/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

const char* const kDatabaseFile = kDatabaseName;
const char* const kBackupFile = kEditorBackupName;
// The new table is written completely under this name before it replaces the database.
const char* const kTemporaryFile = kEditorTemporaryName;
const std::string kF1Hint = " press the \"F1\" key for instructions ";

constexpr int kBackground = 0;  // attribute 0, light grey while the editor runs

struct EditorColours {
  int frame, ink, highlight, alarm;
};

// Cells are numbered from 1 down each grid column, then on to the next one. Screen rows start at 3
// and highlight columns are 2, 18, 34, 50 and 66, so row 5 in column 18 is cell kGridRows + 3.
int CellAt(int row, int highlightColumn) { return (highlightColumn - 2) / 16 * kGridRows + (row - 3) + 1; }

// The reverse of CellAt, except that the text starts one column further right: the highlighted
// form has a leading blank at column 2 where the plain text starts at 3.
void DrawCell(const WeightGrid& grid, int i, int ink) {
  int k = (i - 1) / kGridRows;
  PutTextAt(3 + 16 * k, 3 + (i - 1) - kGridRows * k, ShownCell(grid.cells[i]), ink, kBackground);
}

// Blanks row 2 up to column 77. The start column must not be above 78, or the length would turn
// negative.
void ClearRow2(int fromColumn) { PutTextAt(fromColumn, 2, std::string(78 - fromColumn, ' '), 0, kBackground); }

void DrawFrameAndTitle(const EditorColours& c, const std::string& name) {
  vga::SetPalette(0, 7);
  vga::SetBorder(0);
  vga::ClearGraphics(0);
  vga::Rectangle(5, 6, 634, 473, c.ink);
  vga::Rectangle(6, 7, 633, 472, c.frame);
  vga::Rectangle(7, 8, 632, 471, c.ink);
  std::string title = " Table of Weights for " + name + " ";
  // Centres the title on column 42: one of 30 characters starts at column 27.
  PutTextAt(42 - int(title.size()) / 2, 1, title, c.ink, kBackground);
  PutTextAt(23, 30, kF1Hint, c.ink, kBackground);
  PutTextAt(22, 2, "  press the \"F1\" key for instructions  ", c.highlight, c.frame);
}

void ShowInstructions(const EditorColours& c) {
  ScreenImage image;
  // Saving the whole image lets the grid come back as it was, without redrawing its cells.
  SaveScreenImage(image);
  PanelParameters panel;
  panel.boxRow = 8;
  panel.textColour = c.highlight;
  panel.faceColour = c.frame;
  panel.lightColour = c.highlight;
  panel.darkColour = c.highlight;
  panel.frameWidth = 0;
  MessageLines lines{};
  const char* text[10] = {" Instructions for Editing Your Database of Weights ",
                          " ",
                          "     to select a weight to modify -",
                          "          use arrow keys",
                          " ",
                          "     to change a weight -",
                          "          type another number over selected weight",
                          " ",
                          "     to exit the routine -",
                          "          press the \"Esc\" key"};
  for (int i = 0; i < 10; ++i) lines[i + 1] = text[i];
  ShowTextBox(panel, lines);
  panel.boxRow = 25;
  lines[1] = "press any key to continue";
  ShowTextBox(panel, lines);
  WaitKey(key);
  RestoreScreenImage(image);
}

// Asks for the cell's weight until it is 0 or 90..500; returns 1 when the cell changed.
int EditCell(const EditorColours& c, GridCell& cell, std::string& copy, int row, int highlightColumn,
             const std::string& startKey) {
  int changed = 0;
  PutTextAt(28, 2, " weight on" + std::string(DateField(copy)) + "was" + copy.substr(9, 5), c.highlight, c.frame);
  std::string initialKey = startKey;
  for (;;) {
    PutTextAt(23, 30, "   please enter the correct weight   ", c.ink, kBackground);
    std::string text = EditField(row, highlightColumn + 10, 3, c.highlight, c.ink,
                                 kDigitsOnly | kStartWithKey | kFinishWhenFull, initialKey);
    initialKey = " ";  // later passes start with an empty field
    PutTextAt(23, 30, kF1Hint, c.ink, kBackground);
    double value = ParseNumber(text);
    if (value == 0) text = "___";
    if (text.size() < 3) text = " " + text;
    if (Trim(text) != Trim(cell.weightText)) {
      changed = 1;
      copy = std::string(DateField(copy)) + text + " ";
      cell.weightText = text;
      cell.tail = ' ';
    }
    if (value == 0) value = 100;  // 0 clears the day's weight
    if (!WeightInRange(value)) {
      PutTextAt(15, 2, "  You must enter a number between \"90\" and \"500\"!  ", c.highlight, c.alarm);
      continue;
    }
    break;
  }
  ClearRow2(10);
  return changed;
}

// The file read at the start is the one replaced: its bytes give the
// records older than the grid, and its identity shows it is unchanged.
void SaveTable(const WeightGrid& grid, const std::string& oldBytes, const dos::FileIdentity& readAs) {
  ReplaceResult result =
      ReplaceKeepingBackup(kDatabaseFile, kTemporaryFile, kBackupFile, TableFileBytes(oldBytes, grid), &readAs);
  ShowReplaceFailure(result, kDatabaseFile, kBackupFile);
}

// The leaving question for a table that holds changes; saves them on "Y".
void AskToKeepChanges(const EditorColours& c, const WeightGrid& grid, const std::string& oldBytes,
                      const dos::FileIdentity& readAs, const std::string& copy, int row, int column) {
  PutTextAt(14, 2, "  Do you want to make the changes permanent?  {Y/N}  ", c.highlight, c.frame);
  if (WaitYesNo() == "N") return;
  PutTextAt(column, row, copy, c.ink, kBackground);
  ClearRow2(5);
  PutTextAt(32, 2, " writing data . . . ", c.highlight, c.frame);
  SaveTable(grid, oldBytes, readAs);
}

}  // namespace

void EditWeightTable(int frameColour, int inkColour, int highlightColour, int alarmColour) {
  EditorColours c{frameColour, inkColour, highlightColour, alarmColour};
  if (FileExists(kDatabaseFile) == 0) {
    dos::RaiseError(dos::kFileNotFound);  // nothing to edit; opening would create it
    return;
  }
  // The one read of the visit: the grid, the title and a save all take
  // these bytes, and the save replaces only the file they came from.
  std::string oldBytes;
  auto readWhole = [&oldBytes]() {
    std::int64_t length = dos::Length(1);
    return length >= 3 * kRecordLength && dos::ReadBytes(1, 0, std::size_t(length), oldBytes);
  };
  auto recordOf = [&oldBytes](int r) {
    std::size_t at = std::size_t(r - 1) * kRecordLength;
    std::string record = at < oldBytes.size() ? oldBytes.substr(at, kRecordLength) : std::string();
    record.resize(kRecordLength, ' ');
    return record;
  };
  auto held = [&oldBytes]() { return long((oldBytes.size() + kRecordLength - 1) / kRecordLength); };
  dos::Close(1);
  if (!dos::Open(1, kDatabaseFile, dos::OpenMode::Random, kRecordLength)) return;
  if (!readWhole()) {  // no name and goal: not a database
    dos::CloseAll();
    return;
  }
  int n = LogicalEnd(held(), recordOf);
  if (n == 3) {
    WriteRecord(4, TodayText() + WeightText(0));
    WriteRecord(1, " 4");
    n = 4;
    readWhole();  // the first visit to an empty database only
  }
  dos::CloseAll();
  const dos::FileIdentity readAs = dos::IdentityOf(kDatabaseFile);
  std::string name = Trim(recordOf(3));
  DrawFrameAndTitle(c, name);
  DisplayOn();
  WeightGrid grid;
  BuildGrid(n, recordOf, grid);
  for (int i = 1; i <= kGridCells; ++i) DrawCell(grid, i, c.ink);

  int row = 3, column = 2, oldRow = 3, oldColumn = 2;
  int changed = 0, firstKey = 1, moved = 0, firstPass = 1;
  std::string copy;
  // Closing the window while the table holds changes asks the leaving
  // question first; the program ends after the answer.
  input::HoldClose(true);
  for (;;) {
    if (input::CloseRequested()) {
      if (changed) AskToKeepChanges(c, grid, oldBytes, readAs, copy, row, column);
      control::EndProgram(0);
    }
    if (moved) PutTextAt(oldColumn, oldRow, copy, c.ink, kBackground);
    if (moved || firstPass) {
      copy = " " + ShownCell(grid.cells[CellAt(row, column)]);
      PutTextAt(column, row, copy, c.highlight, c.ink);
    }
    firstPass = 0;
    moved = 0;
    oldRow = row;
    oldColumn = column;
    WaitKey(key);
    if (key == input::kCloseKey) continue;
    if (firstKey) {
      ClearRow2(2);
      firstKey = 0;
    }
    if (key == kUp || key == kHome) {
      if (row > 3) --row, moved = 1;
    } else if (key == kDown || key == kEnd) {
      if (row < 29) ++row, moved = 1;
    } else if (key == kLeft || key == kDel) {
      if (column > 16) column -= 16, moved = 1;
    } else if (key == kRight || key == kPgDn) {
      if (column < 55) column += 16, moved = 1;
    } else if (key.size() == 1 && ((key[0] >= '0' && key[0] <= '9') || key[0] == ' ')) {
      if (EditCell(c, grid.cells[CellAt(row, column)], copy, row, column, key)) changed = 1;
      PutTextAt(column, row, copy, c.highlight, c.ink);  // the field leaves its underlines
    } else if (key == kF1) {
      ShowInstructions(c);
    } else if (key == kEsc) {
      PutTextAt(14, 2, "  Are you sure you want to end this routine?  {Y/N}  ", c.highlight, c.frame);
      PutTextAt(23, 30, "       please press \"Y\" or \"N\"       ", c.ink, kBackground);
      if (WaitYesNo() == "N") {
        ClearRow2(4);
        PutTextAt(23, 30, kF1Hint, c.ink, kBackground);
        continue;
      }
      if (changed) AskToKeepChanges(c, grid, oldBytes, readAs, copy, row, column);
      input::HoldClose(false);
      return;
    }
  }
}
