// The whole adapter as bytes, for handing the display to the next program.
//
// Layout: "SPVA", version (4 bytes), total size (4 bytes), mode, the four
// planes, palette, DAC, border, display enable, text cells (code,
// attribute), read map, map mask, cursor row and column, foreground,
// background, cursor visible.
#include <cstring>

#include "platform/video/vga.h"
#include "platform/video/vga_internal.h"

namespace vga {

using internal::adapter;

namespace {

constexpr std::uint8_t kMagic[4] = {'S', 'P', 'V', 'A'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kCells = kTextColumns * kTextModeRows;
// Comes to 164,230 bytes. The sum must match what SaveState writes and LoadState reads, field by
// field; a changed field means changing all three.
constexpr std::size_t kSize = 4 + 4 + 4 + 1 + 4 * kPlaneBytes + 16 + 64 * 3 + 1 + 1 + 2 * kCells + 2 + 5;

// Writes the low byte first, whatever the machine's own order, and moves the caller's pointer on
// by four.
void Put32(std::uint8_t*& at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) *at++ = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t Get32(const std::uint8_t*& at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(*at++) << (8 * i);
  return value;
}

}  // namespace

std::size_t StateSize() { return kSize; }

// A buffer smaller than StateSize() is left untouched, with no sign to the caller, so size it from
// StateSize() first.
void SaveState(std::span<std::uint8_t> out) {
  if (out.size() < kSize) return;
  std::uint8_t* at = out.data();
  std::memcpy(at, kMagic, 4);
  at += 4;
  Put32(at, kVersion);
  Put32(at, static_cast<std::uint32_t>(kSize));
  *at++ = static_cast<std::uint8_t>(adapter.mode);
  for (const auto& plane : adapter.planes) {
    std::memcpy(at, plane.data(), kPlaneBytes);
    at += kPlaneBytes;
  }
  for (auto value : adapter.palette) *at++ = value;
  for (const auto& reg : adapter.dac)
    for (auto value : reg) *at++ = value;
  *at++ = adapter.border;
  *at++ = adapter.displayEnabled ? 1 : 0;
  for (const auto& cell : adapter.text) {
    *at++ = cell.code;
    *at++ = cell.attribute;
  }
  *at++ = adapter.readMap;
  *at++ = adapter.mapMask;
  *at++ = static_cast<std::uint8_t>(adapter.cursorRow);
  *at++ = static_cast<std::uint8_t>(adapter.cursorColumn);
  *at++ = static_cast<std::uint8_t>(adapter.foreground);
  *at++ = static_cast<std::uint8_t>(adapter.background);
  *at++ = adapter.cursorVisible ? 1 : 0;
}

// The exact size is required up front, which keeps every later read inside `in` without further
// checks.
bool LoadState(std::span<const std::uint8_t> in) {
  if (in.size() != kSize) return false;
  const std::uint8_t* at = in.data();
  if (std::memcmp(at, kMagic, 4) != 0) return false;
  at += 4;
  // The order matters: each Get32 advances `at`, so the left one reads the version and the right
  // one the size.
  if (Get32(at) != kVersion || Get32(at) != kSize) return false;

  // Everything is read into a separate state and checked there, so a refusal at any point leaves
  // the live adapter as it was.
  State next;
  int mode = *at++;
  if (mode > static_cast<int>(Mode::Graphics640)) return false;
  next.mode = static_cast<Mode>(mode);
  for (auto& plane : next.planes) {
    std::memcpy(plane.data(), at, kPlaneBytes);
    at += kPlaneBytes;
  }
  for (auto& value : next.palette) {
    value = *at++;
    // Colour values and DAC intensities are 6-bit, the range the setters in vga.cpp enforce by
    // masking.
    if (value > 63) return false;
  }
  for (auto& reg : next.dac)
    for (auto& value : reg) {
      value = *at++;
      if (value > 63) return false;
    }
  next.border = *at++;
  int display = *at++;
  if (next.border > 63 || display > 1) return false;
  next.displayEnabled = display == 1;
  for (auto& cell : next.text) {
    cell.code = *at++;
    cell.attribute = *at++;
  }
  next.readMap = *at++;
  next.mapMask = *at++;
  next.cursorRow = *at++;
  next.cursorColumn = *at++;
  next.foreground = *at++;
  next.background = *at++;
  int cursorVisible = *at++;
  int rows = next.mode == Mode::Graphics640 ? kGraphicsRows : kTextModeRows;
  // The row limit follows the loaded mode: row 28 is accepted in graphics but refused in text.
  // Column 81 is valid, as it marks a pending wrap. readMap indexes the four planes in ReadByte,
  // so it must not exceed 3.
  if (next.readMap > 3 || next.mapMask > 15 || next.cursorRow < 1 || next.cursorRow > rows ||
      next.cursorColumn < 1 || next.cursorColumn > kTextColumns + 1 || next.foreground > 31 ||
      next.background > 15 || cursorVisible > 1)
    return false;
  next.cursorVisible = cursorVisible == 1;

  // Touch comes after the assignment because it calls backend::KeepUp, which should find the new
  // state complete.
  adapter = next;
  internal::Touch();
  return true;
}

}  // namespace vga
