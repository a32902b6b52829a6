// The video BIOS text services and the language's text statements on top of
// them: LOCATE, COLOR and PRINT as the programs use them.
//
// In the 640x480 mode characters are drawn from the 8x16 font onto the
// planes; in mode 3 they go into the text cells; in the host-terminal mode
// (a program started from a shell, before it sets a mode) PRINT goes to the
// process's standard output.
#pragma once

#include <string>
#include <string_view>

namespace bios {

// Rows and columns count from 1. Fails (returns false, cursor unchanged) when
// the position lies outside the current mode's grid: row 30 only exists in
// the 640x480 mode.
bool SetCursor(int row, int column);
int CursorRow();
int CursorColumn();
void ShowCursor(bool visible);  // text mode only

// BIOS 10h/09h: the character at the cursor, once, cursor not moved. In the
// graphics mode bit 7 of the colour XORs the glyph's pixels onto the screen
// (the cell's other pixels stay); without it the glyph is drawn in the colour
// on attribute 0. In text mode the colour is the cell attribute.
void WriteCharacter(unsigned char code, int colour);

// The character at a text cell: in text mode the cell's code; in the graphics
// mode the code whose glyph matches the cell's pixels (any single foreground
// attribute on any single background), or -1 when none matches.
int ReadCharacter(int row, int column);
// The same with the cell's rows in `ignoredRows` (bit y for row y, 0 the top)
// left out of the match.
int ReadCharacterIgnoring(int row, int column, unsigned ignoredRows);

// BIOS 10h/06h and 07h: scrolls the window (rows and columns from 1) up or
// down by `lines`, filling with blanks of `attribute`. Text mode only.
void ScrollUp(int top, int left, int bottom, int right, int lines, int attribute);
void ScrollDown(int top, int left, int bottom, int right, int lines, int attribute);

// The language's COLOR: foreground and (text mode only) background.
void SetColour(int foreground, int background = -1);
int ForegroundColour();

// The language's PRINT without a line feed: writes at the cursor and moves it
// on. In the graphics mode each cell is filled with attribute 0 and the glyph
// drawn in the foreground colour. A character written past column 80 wraps to
// the next row; past the last row the screen scrolls up.
void Print(std::string_view text);
void NewLine();
// The language's CLS; in the host terminal it clears the terminal (when it is one).
void ClearScreen();

// The 8x16 code page 437 font: 16 bytes per character, bit 7 leftmost.
const unsigned char* Glyph(unsigned char code);

}  // namespace bios
