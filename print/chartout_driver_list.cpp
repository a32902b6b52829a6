// The driver list: PRINTERS.TXT in a framed window of the 80x25 text mode,
// scrolled one line at a time with the video BIOS.
#include <string>

#include "install/install_directory.h"
#include "platform/video/bios_text.h"
#include "platform/dos/dos_files.h"
#include "platform/video/vga.h"
#include "print/chartout_state.h"
#include "screen/keyboard_mouse.h"

namespace {

// Lets the user pick a printer driver by scrolling a list past a highlight that stays on row 8.
// The functions share listBottom, the number of the record on row 23; the other rows follow from
// it, so row 7 shows listBottom - 16 and row 8 listBottom - 15. For each key, ChooseDriver
// repaints row 8 plainly, acts on the key and highlights row 8 again. File 1 must be open in
// random mode before DrawList runs, because Record reads from it.
const std::string kPrinterList = InstalledFile("PRINTERS.TXT");
constexpr int kListFile = 1;
constexpr int kRecordLength = 71;
constexpr int kFirstBottom = 23;
// At 922 the highlight is on record 907 and at kFirstBottom on record 8, so records 8 to 907 can
// be chosen.
constexpr int kLastBottom = 922;

int listBottom = kFirstBottom;

const std::string kBar(1, '\xB3');  // │

// A record as the list shows it: its line end and any other control
// characters shown as blanks.
std::string Record(int number) {
  std::string record;
  dos::GetRecord(kListFile, number, record);
  record.resize(kRecordLength, ' ');
  // Without the cast, codes above 127 would be negative where char is signed, and would be blanked
  // too.
  for (char& c : record)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return record;
}

void PrintRecordAt(int row, int number) {
  bios::SetCursor(row, 5);
  bios::Print(Record(number));
}

void ShowHighlight() {
  bios::SetColour(15, 0);
  PrintRecordAt(8, listBottom - 15);
  bios::SetCursor(8, 3);
  bios::Print("\x1a");
  bios::SetCursor(8, 77);
  bios::Print("\x1b");
  bios::SetColour(7, 1);
}

void BlankArrows(int row) {
  bios::SetColour(7, 1);
  bios::SetCursor(row, 77);
  bios::Print(" ");
  bios::SetCursor(row, 3);
  bios::Print(" ");
}

void EmptyListRow(int row) {
  bios::SetColour(7, 1);
  bios::SetCursor(row, 1);
  bios::Print(kBar + std::string(78, ' ') + kBar);
}

// The scroll carries the old highlighted row to row 7, so its arrows are blanked there. Either
// rightColumn takes in the arrow at column 77; 77 leaves the frame at column 80 unmoved.
void MoveDown(int rightColumn) {
  ++listBottom;
  bios::ScrollUp(7, 3, 23, rightColumn, 1, 0x01);
  BlankArrows(7);
  EmptyListRow(23);
  PrintRecordAt(23, listBottom);
}

void MoveUp() {
  --listBottom;
  bios::ScrollDown(7, 3, 23, 80, 1, 0x01);
  EmptyListRow(7);
  PrintRecordAt(7, listBottom - 16);
  // The old highlighted row has moved from row 8 to row 9, arrows included.
  BlankArrows(9);
}

void DrawList() {
  vga::SetMode(3);
  bios::ShowCursor(false);
  bios::SetColour(7, 1);
  bios::ClearScreen();
  bios::SetColour(29, 1);
  bios::SetCursor(25, 25);
  bios::Print(" press \"F1\" for instructions ");
  bios::SetColour(7, 1);
  // Record n goes on row n, which fits listBottom = 23; the heading then covers records 1 to 6.
  for (int row = 1; row <= 23; ++row) {
    bios::SetCursor(row, 1);
    bios::Print(kBar + "   " + Record(row) + "    " + kBar);
  }
  bios::SetCursor(1, 1);
  bios::Print("\xDA" + std::string(78, '\xC4') + "\xBF");
  for (int row = 2; row <= 5; ++row) {
    bios::SetCursor(row, 2);
    bios::Print(std::string(76, ' '));
  }
  bios::SetColour(15, 1);
  bios::SetCursor(3, 13);
  bios::Print("Please select the appropriate driver for your printer");
  bios::SetColour(7, 1);
  bios::SetCursor(5, 5);
  bios::Print("Printer Model");
  bios::SetCursor(5, 43);
  bios::Print("Driver Name");
  bios::SetCursor(5, 58);
  bios::Print("Resolution");
  bios::SetCursor(5, 72);
  bios::Print("B&W/C");
  bios::SetCursor(6, 1);
  bios::Print("\xC6" + std::string(78, '\xCD') + "\xB5");
  bios::SetCursor(24, 1);
  bios::Print("\xD4" + std::string(78, '\xCD') + "\xBE");
  listBottom = kFirstBottom;
}

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

}  // namespace

void ChooseDriver() {
  dos::CloseAll();
  // A missing list raises file-not-found here, before the screen changes.
  dos::Open(kListFile, kPrinterList, dos::OpenMode::Input);
  dos::Close(kListFile);
  dos::Open(kListFile, kPrinterList, dos::OpenMode::Random, kRecordLength);
  DrawList();
  ShowHighlight();
  std::string k;
  while (k != kEnter) {
    k = NextKey();
    bios::SetColour(7, 1);
    bios::SetCursor(25, 26);
    bios::Print("press \"F1\" for instructions");
    // Must come before any scrolling, which would otherwise carry the highlight colours along with
    // the row.
    PrintRecordAt(8, listBottom - 15);
    if (k == kEsc) {
      dos::Close(kListFile);
      RestartMainProgram(sampleFlag);
    }
    if (k == kEnter) {
      // Offset 38 is screen column 43, under "Driver Name". A blank name changes the key, so the
      // loop goes on.
      driverFile = WithoutBlanks(Record(listBottom - 15).substr(38, 12));
      if (driverFile.empty()) k = " ";
    } else if (k == kF1) {
      ShowDriverInstructions();
    } else if (k == kDown) {
      if (listBottom < kLastBottom) MoveDown(80);
    } else if (k == kPgDn) {
      for (int i = 0; i < 10; ++i)
        if (listBottom < kLastBottom) MoveDown(77);
    } else if (k == kUp) {
      if (listBottom > kFirstBottom) MoveUp();
    } else if (k == kPgUp) {
      for (int i = 0; i < 10; ++i)
        if (listBottom > kFirstBottom) MoveUp();
    }
    ShowHighlight();
  }
  dos::Close(kListFile);
}
