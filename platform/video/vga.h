// The video adapter: a VGA card as the programs drive it.
//
// Mode 12h is 640x480 with 16 colour attributes held in four bit planes of
// 40,000 bytes each (80 bytes a scan line, 38,400 visible). An attribute picks
// one of 16 palette entries; a palette entry holds a 6-bit colour value that
// picks one of 64 DAC registers; a DAC register holds red, green and blue
// intensities 0..63. Mode 3 is the 80x25 colour text mode. The BIOS text
// services (cursor, character output, scrolling) are in bios_text.h.
//
// The adapter is state that the backends read to present a frame. It tells
// the active backend three things (backend.h): a mode is to be set (the
// window opens, or SetMode fails), the display was switched on, and the
// state changed (during long work the window keeps up with it).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vga {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kBytesPerLine = 80;
constexpr int kPlaneBytes = 40000;
constexpr int kTextColumns = 80;
constexpr int kGraphicsRows = 30;  // text rows of the 640x480 mode
constexpr int kTextModeRows = 25;  // text rows of mode 3

enum class Mode {
  HostTerminal,  // no adapter of ours: the program was started from a terminal
  Text80x25,     // BIOS mode 3
  Graphics640,   // BIOS mode 12h
};

// Sets a BIOS video mode (0x12 or 3). Setting a mode clears the screen and
// loads the standard palette and DAC. Returns false when the mode cannot be
// shown (no window could be opened); the mode is then unchanged.
bool SetMode(int biosMode);
Mode CurrentMode();

// Palette entries 0..15 hold colour values 0..63.
void SetPalette(int attribute, int colourValue);
int Palette(int attribute);
// The overscan (border) colour value.
void SetBorder(int colourValue);
int Border();
// DAC registers 0..63, intensities 0..63.
void SetDac(int reg, int red, int green, int blue);
void GetDac(int reg, int& red, int& green, int& blue);

// Video refresh control (BIOS 12h/36h). While off, the screen shows black.
void SetDisplayEnabled(bool on);
bool DisplayEnabled();

// Pixel primitives of the 640x480 mode, all clipped to the screen.
void PutPixel(int x, int y, int attribute);
int GetPixel(int x, int y);  // 0 outside the screen
// A line through both end points; bit 15 of the pattern is the first pixel,
// the pattern repeats every 16 pixels (0xFFFF is solid).
void Line(int x1, int y1, int x2, int y2, int attribute, std::uint16_t pattern = 0xFFFF);
void Rectangle(int x1, int y1, int x2, int y2, int attribute);  // outline
void FillRectangle(int x1, int y1, int x2, int y2, int attribute);
// Copies the pixel rectangle (x1,y1)-(x2,y2) so that its top-left corner lands
// at (toX, toY); overlapping copies behave as if read whole first.
void CopyRectangle(int x1, int y1, int x2, int y2, int toX, int toY);
void ClearGraphics(int attribute = 0);

// Plane access, as the graphics controller and sequencer give it.
void SetReadMap(int plane);         // read map select, 0..3
void SetMapMask(int mask);          // map mask, bits 0..3
std::uint8_t ReadByte(int offset);  // from the selected read plane
void WriteByte(int offset, std::uint8_t value);  // to every plane in the map mask
std::span<std::uint8_t, kPlaneBytes> Plane(int plane);  // direct view, for the backends

// Text mode 3 cells: character code and attribute (bit 7 blink).
struct TextCell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = 0x07;
};
std::span<TextCell, kTextColumns * kTextModeRows> TextCells();

// Renders what the user would see now into 32-bit 0xAARRGGBB pixels: 640x480
// in the graphics mode, 640x400 (8x16 cells) in text mode. Black while the
// display is off. Returns the height drawn.
int RenderFrame(std::span<std::uint32_t> out, bool blinkPhaseOn);
// Renders only scan lines [first, end) of the graphics mode, into their
// place in a 640x480 `out`; false (nothing drawn) in text mode or while the
// display is off.
bool RenderGraphicsRows(std::span<std::uint32_t> out, int first, int end);
// The sixteen colours the attributes show now (palette through the DAC), as
// RenderFrame draws them.
std::array<std::uint32_t, 16> AttributeColours();
// A counter that moves whenever anything visible may have changed.
std::uint64_t ChangeCount();

// The whole adapter state, for handing the display to another program.
struct State;
std::size_t StateSize();
void SaveState(std::span<std::uint8_t> out);
bool LoadState(std::span<const std::uint8_t> in);  // false: malformed, nothing changed

}  // namespace vga
