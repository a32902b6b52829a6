// SCALEPAD's icon: a sheet of graph paper with a falling weight line above a
// dashed goal line, drawn from a few shapes at any size. The window shows it
// and the distribution's icon files are made from it.
#pragma once

#include <cstdint>
#include <vector>

namespace icon {

// The 16 colours of the classic icon palette, red, green, blue.
extern const std::uint8_t kPalette[16][3];
constexpr int kClear = -1;
// The size the window icon is drawn at.
constexpr int kWindowSize = 64;

struct Image {
  int size;
  std::vector<int> pixels;  // palette index or kClear
  explicit Image(int n) : size(n), pixels(static_cast<std::size_t>(n) * n, kClear) {}
  int At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * size + x]; }
};

Image Draw(int size);
// The icon as 0xAARRGGBB pixels, row by row (clear pixels have alpha 0).
std::vector<std::uint32_t> Pixels(int size);

}  // namespace icon
