// The adapter's state, shared by the video adapter (vga*.cpp) and the BIOS
// text services (bios_text*.cpp) that draw on it. Not for use outside them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/video/vga.h"

namespace vga {

struct State {
  Mode mode = Mode::HostTerminal;
  std::array<std::array<std::uint8_t, kPlaneBytes>, 4> planes{};
  std::array<std::uint8_t, 16> palette{};
  std::array<std::array<std::uint8_t, 3>, 64> dac{};
  std::uint8_t border = 0;
  bool displayEnabled = true;
  std::array<TextCell, kTextColumns * kTextModeRows> text{};
  std::uint8_t readMap = 0;
  std::uint8_t mapMask = 0x0F;
  // The BIOS text services: cursor (column 81 means the next character
  // wraps first), colours of the language's COLOR, text-mode cursor shape.
  int cursorRow = 1;
  int cursorColumn = 1;
  int foreground = 7;
  int background = 0;
  bool cursorVisible = false;
};

namespace internal {

extern State adapter;

// Marks a visible change for ChangeCount.
void Touch();
// Rows of the text grid in the current mode (30 in the graphics mode).
int TextRows();

}  // namespace internal
}  // namespace vga
