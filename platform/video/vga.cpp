// The video adapter's registers: mode, palette, DAC, border, display enable,
// the plane access of the graphics controller and sequencer, text cells; and
// the three calls by which the adapter tells the backend of its changes.
#include "platform/video/vga.h"

#include <algorithm>
#include <cstring>

#include "platform/backend.h"
#include "platform/video/vga_internal.h"

namespace vga {
namespace internal {

State adapter;

namespace {
std::uint64_t changeCount = 0;
// The text cells as last counted, so writes through TextCells() count too.
std::array<TextCell, kTextColumns * kTextModeRows> countedText{};
}  // namespace

void Touch() {
  ++changeCount;
  backend::KeepUp();
}

int TextRows() { return adapter.mode == Mode::Graphics640 ? kGraphicsRows : kTextModeRows; }

// The standard palette and the 64 EGA colours that a mode set loads.
void LoadStandardColours() {
  static constexpr std::uint8_t kStandardPalette[16] = {0,  1,  2,  3,  4,  5,  20, 7,
                                                        56, 57, 58, 59, 60, 61, 62, 63};
  std::copy(std::begin(kStandardPalette), std::end(kStandardPalette), adapter.palette.begin());
  for (int value = 0; value < 64; ++value) {
    // Colour value bits from high to low: r g b R G B (R, G, B weigh 42, r, g, b 21).
    int r = value >> 5 & 1, g = value >> 4 & 1, b = value >> 3 & 1;
    int bigR = value >> 2 & 1, bigG = value >> 1 & 1, bigB = value & 1;
    adapter.dac[value] = {static_cast<std::uint8_t>(42 * bigR + 21 * r),
                          static_cast<std::uint8_t>(42 * bigG + 21 * g),
                          static_cast<std::uint8_t>(42 * bigB + 21 * b)};
  }
  adapter.border = 0;
}

namespace {
struct StartState {
  StartState() { LoadStandardColours(); }
} startState;
}  // namespace

}  // namespace internal

using internal::adapter;
using internal::Touch;

bool SetMode(int biosMode) {
  Mode mode;
  if (biosMode == 0x12) mode = Mode::Graphics640;
  else if (biosMode == 3) mode = Mode::Text80x25;
  else return false;
  if (!backend::OpenDisplay()) return false;

  adapter.mode = mode;
  for (auto& plane : adapter.planes) plane.fill(0);
  adapter.text.fill(TextCell{});
  internal::LoadStandardColours();
  adapter.readMap = 0;
  adapter.mapMask = 0x0F;
  adapter.cursorRow = 1;
  adapter.cursorColumn = 1;
  // The language's default colours after SCREEN: the brightest attribute in
  // the graphics mode, light grey in text mode.
  adapter.foreground = mode == Mode::Graphics640 ? 15 : 7;
  adapter.background = 0;
  // The language's runtime keeps the text cursor hidden unless asked.
  adapter.cursorVisible = false;
  // The display enable is left alone: screens set up with the display off
  // stay dark until switched on.
  Touch();
  return true;
}

Mode CurrentMode() { return adapter.mode; }

void SetPalette(int attribute, int colourValue) {
  if (attribute < 0 || attribute > 15) return;
  adapter.palette[attribute] = static_cast<std::uint8_t>(colourValue & 63);
  Touch();
}

int Palette(int attribute) {
  if (attribute < 0 || attribute > 15) return 0;
  return adapter.palette[attribute];
}

void SetBorder(int colourValue) {
  adapter.border = static_cast<std::uint8_t>(colourValue & 63);
  Touch();
}

int Border() { return adapter.border; }

void SetDac(int reg, int red, int green, int blue) {
  if (reg < 0 || reg > 63) return;
  adapter.dac[reg] = {static_cast<std::uint8_t>(red & 63), static_cast<std::uint8_t>(green & 63),
                      static_cast<std::uint8_t>(blue & 63)};
  Touch();
}

void GetDac(int reg, int& red, int& green, int& blue) {
  if (reg < 0 || reg > 63) {
    red = green = blue = 0;
    return;
  }
  red = adapter.dac[reg][0];
  green = adapter.dac[reg][1];
  blue = adapter.dac[reg][2];
}

void SetDisplayEnabled(bool on) {
  if (adapter.displayEnabled != on) {
    adapter.displayEnabled = on;
    Touch();
  }
  if (on) backend::ShowFrame();  // a finished screen reaches the window even before long work
}

bool DisplayEnabled() { return adapter.displayEnabled; }

void SetReadMap(int plane) { adapter.readMap = static_cast<std::uint8_t>(plane & 3); }

void SetMapMask(int mask) { adapter.mapMask = static_cast<std::uint8_t>(mask & 0x0F); }

std::uint8_t ReadByte(int offset) {
  if (offset < 0 || offset >= kPlaneBytes) return 0;
  return adapter.planes[adapter.readMap][offset];
}

void WriteByte(int offset, std::uint8_t value) {
  if (offset < 0 || offset >= kPlaneBytes) return;
  for (int p = 0; p < 4; ++p)
    if (adapter.mapMask & (1 << p)) adapter.planes[p][offset] = value;
  Touch();
}

std::span<std::uint8_t, kPlaneBytes> Plane(int plane) {
  return std::span<std::uint8_t, kPlaneBytes>(adapter.planes[plane & 3]);
}

std::span<TextCell, kTextColumns * kTextModeRows> TextCells() {
  return std::span<TextCell, kTextColumns * kTextModeRows>(adapter.text);
}

std::uint64_t ChangeCount() {
  if (std::memcmp(internal::countedText.data(), adapter.text.data(), sizeof adapter.text) != 0) {
    internal::countedText = adapter.text;
    Touch();
  }
  return internal::changeCount;
}

}  // namespace vga
