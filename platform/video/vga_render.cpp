// Turns the adapter state into the picture the user sees: planes (or text
// cells) -> attribute -> palette -> DAC -> 0xAARRGGBB.
#include <array>
#include <cstring>

#include "platform/video/bios_text.h"
#include "platform/video/vga.h"
#include "platform/video/vga_internal.h"

namespace vga {

using internal::adapter;

namespace {

constexpr int kTextFrameHeight = kTextModeRows * 16;

// For each plane byte, its 8 pixels as one bit each in bytes 0..7 (byte 0 =
// leftmost pixel), so four lookups OR-ed together give 8 attributes at once.
struct SpreadTable {
  std::array<std::uint64_t, 256> spread{};
  SpreadTable() {
    for (int value = 0; value < 256; ++value) {
      std::uint8_t bytes[8];
      // Bytes are placed in memory order and copied in, and RenderGraphics copies them out the
      // same way, so the result doesn't depend on the machine's byte order. Value 0x81 sets bytes
      // 0 and 7.
      for (int i = 0; i < 8; ++i) bytes[i] = (value >> (7 - i)) & 1;
      std::memcpy(&spread[value], bytes, 8);
    }
  }
};
const SpreadTable kSpread;

// Widens 6-bit intensities to 8 bits with rounding: 21 becomes 85, 42 becomes 170 and 63 becomes
// 255. The alpha byte is always 0xFF.
std::uint32_t Rgb(int reg) {
  auto Scale = [](int v) { return static_cast<std::uint32_t>((v * 255 + 31) / 63); };
  const auto& d = adapter.dac[reg & 63];
  return 0xFF000000u | Scale(d[0]) << 16 | Scale(d[1]) << 8 | Scale(d[2]);
}

// Scan lines [first, end) into their place in `out`.
void RenderGraphics(std::uint32_t* out, int first, int end) {
  // Palette and DAC are resolved once per call, leaving a single table lookup per pixel.
  const auto colours = AttributeColours();
  out += first * kWidth;
  const std::uint8_t* p0 = adapter.planes[0].data();
  const std::uint8_t* p1 = adapter.planes[1].data();
  const std::uint8_t* p2 = adapter.planes[2].data();
  const std::uint8_t* p3 = adapter.planes[3].data();
  const auto& spread = kSpread.spread;
  for (int offset = first * kBytesPerLine; offset < kBytesPerLine * end; ++offset) {
    // Each spread byte is 0 or 1, so shifting by up to 3 can't carry into the next pixel's byte. A
    // pixel set in planes 0 and 2 only gives 1 | 4 = attribute 5.
    std::uint64_t attributes = spread[p0[offset]] | spread[p1[offset]] << 1 | spread[p2[offset]] << 2 |
                               spread[p3[offset]] << 3;
    std::uint8_t pixel[8];
    std::memcpy(pixel, &attributes, 8);
    for (int i = 0; i < 8; ++i) out[i] = colours[pixel[i]];
    out += 8;
  }
}

void RenderText(std::uint32_t* out, bool blinkPhaseOn) {
  const auto colours = AttributeColours();
  bool showCursor = adapter.mode == Mode::Text80x25 && adapter.cursorVisible && blinkPhaseOn;
  // Column 81 means a wrap is pending; the cursor is then shown in the last column.
  int cursorRow = adapter.cursorRow, cursorColumn = adapter.cursorColumn > kTextColumns ? kTextColumns : adapter.cursorColumn;
  for (int row = 0; row < kTextModeRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell& cell = adapter.text[row * kTextColumns + column];
      // Bit 7 blinks the character (the background then has 8 colours).
      std::uint32_t background = colours[cell.attribute >> 4 & 7];
      // Attribute 0x9E gives foreground 14 on background 1, blinking. In the off phase the
      // character is painted in its background colour.
      std::uint32_t foreground = colours[cell.attribute & 15];
      if ((cell.attribute & 0x80) && !blinkPhaseOn) foreground = background;
      const unsigned char* glyph = bios::Glyph(cell.code);
      bool cursorHere = showCursor && row + 1 == cursorRow && column + 1 == cursorColumn;
      for (int y = 0; y < 16; ++y) {
        std::uint8_t bits = glyph[y];
        // The cursor is an underline on the bottom two of the cell's 16 lines, in the cell's
        // foreground colour.
        if (cursorHere && y >= 14) bits = 0xFF;
        std::uint32_t* pixel = out + (row * 16 + y) * kWidth + column * 8;
        for (int x = 0; x < 8; ++x) pixel[x] = (bits & (0x80 >> x)) ? foreground : background;
      }
    }
  }
}

}  // namespace

std::array<std::uint32_t, 16> AttributeColours() {
  std::array<std::uint32_t, 16> colours;
  for (int a = 0; a < 16; ++a) colours[a] = Rgb(adapter.palette[a]);
  return colours;
}

// Returns 0 and draws nothing when `out` is too small for the mode. Any mode other than
// Graphics640, HostTerminal included, is drawn from the text cells at 400 lines.
int RenderFrame(std::span<std::uint32_t> out, bool blinkPhaseOn) {
  int height = adapter.mode == Mode::Graphics640 ? kHeight : kTextFrameHeight;
  if (out.size() < static_cast<std::size_t>(kWidth) * height) return 0;
  if (!adapter.displayEnabled) {
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(kWidth) * height, 0xFF000000u);
    return height;
  }
  if (adapter.mode == Mode::Graphics640) RenderGraphics(out.data(), 0, kHeight);
  else RenderText(out.data(), blinkPhaseOn);
  return height;
}

// `out` must hold the full frame even for a few lines, since they are written at their own place
// in it. An empty range (first == end) succeeds without drawing.
bool RenderGraphicsRows(std::span<std::uint32_t> out, int first, int end) {
  if (adapter.mode != Mode::Graphics640 || !adapter.displayEnabled || first < 0 || end > kHeight || first > end ||
      out.size() < static_cast<std::size_t>(kWidth) * kHeight)
    return false;
  RenderGraphics(out.data(), first, end);
  return true;
}

}  // namespace vga
