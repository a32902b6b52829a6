// The graphics screen, its palettes, and coloured text on text cells.
#include <string_view>

#include "platform/video/bios_text.h"
#include "platform/video/vga.h"
#include "screen/panels.h"

void InitGraphicsScreen() {
  vga::SetMode(0x12);
  vga::ClearGraphics(0);
  // The two greys of the panels: light grey faces and mid grey bevels.
  vga::SetDac(7, 52, 52, 52);
  vga::SetDac(48, 39, 39, 39);
}

void DisplayOff() { vga::SetDisplayEnabled(false); }
void DisplayOn() { vga::SetDisplayEnabled(true); }

void SetPalettes(std::initializer_list<PaletteEntry> entries, int border) {
  for (const PaletteEntry& entry : entries) vga::SetPalette(entry.attribute, entry.colourValue);
  vga::SetBorder(border);
}

// A palette value names a DAC register: attribute 6 goes through 7 to the light grey and attribute
// 11 through 48 to the mid grey, both loaded by InitGraphicsScreen.
void SetPanelPalette() {
  SetPalettes({{2, 0}, {8, 0}, {3, 35}, {9, 35}, {6, 7}, {0, 56}, {7, 63}, {4, 63}, {11, 48}, {1, 20}},
              56);
}

void SetColours(ColourPair colours) {
  textColour = colours.text;
  faceColour = colours.face;
}

// Box position, centring and frame width keep their last values; of these, NewPanelScreen resets
// only the frame width.
void SetPanelColours() {
  SetColours(kNormalColours);
  edgeColour = 2;
  lightColour = 4;
  darkColour = 11;
}

void FillBackground(int top) { vga::FillRectangle(0, top, 639, 479, kPanelBackground); }

// Nothing here switches the display back on, so the caller must do it after drawing, as
// PressAnyKeyPanel does.
void NewPanelScreen() {
  DisplayOff();
  InitGraphicsScreen();
  SetPanelPalette();
  SetPanelColours();
  FillBackground();
  frameWidth = 0;
}

// Cells are 8 by 16 pixels and count from 1: two characters at column 1, row 30 fill x 0..15 and y
// 464..479. Bit 0x80 asks the BIOS for XOR: foreground 4 on background 1 is drawn with 5, and 5
// XOR 1 is 4 again.
void PutText(int& column, int row, std::string_view text, int foreground, int background) {
  const int n = static_cast<int>(text.size());
  vga::FillRectangle(8 * (column - 1), 16 * (row - 1), 8 * (column - 1 + n) - 1, 16 * row - 1,
                     background);
  // XOR drawing over the filled background leaves the glyph in the foreground.
  const int colour = ((foreground ^ background) & 0x0F) | 0x80;
  for (char ch : text) {
    // Characters outside columns 1..80 or rows 1..30 are skipped, yet column still moves past
    // them.
    if (row < 31 && column < 81 && row >= 1 && column >= 1) {
      bios::SetCursor(row, column);
      bios::WriteCharacter(static_cast<unsigned char>(ch), colour);
    }
    ++column;
  }
}

void PutTextAt(int column, int row, std::string_view text, int foreground, int background) {
  PutText(column, row, text, foreground, background);
}

void ShowHint(int column, std::string_view text) {
  PutTextAt(column, 30, text, kWarningColours.text, kWarningColours.face);
}

void PrintAt(int row, int column, std::string_view text) {
  bios::SetCursor(row, column);
  bios::Print(text);
}

void SetTextColour(int foreground) { bios::SetColour(foreground); }
