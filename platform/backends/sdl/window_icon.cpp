// SCALEPAD's icon, drawn on a 32-unit grid and scaled to the image.
#include "platform/backends/sdl/window_icon.h"

namespace icon {

// Indexed by the values in Image::pixels. kClear is -1 and has no row here, so Pixels has to skip
// it before looking a colour up.
const std::uint8_t kPalette[16][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

namespace {

enum Colour { kBlack = 0, kTeal = 6, kSilver = 7, kGrey = 8, kRed = 9, kGreen = 2, kBlue = 12, kWhite = 15 };

// Clips to the image, so shapes and the thick pen in Line may run past an edge without writing
// outside the pixel vector.
void Set(Image& im, int x, int y, int c) {
  if (x >= 0 && y >= 0 && x < im.size && y < im.size) im.pixels[static_cast<std::size_t>(y) * im.size + x] = c;
}

// Corners are grid units and both are included. The end is the scaled start of the next unit, so
// neighbouring fills meet without gap or overlap: at size 64, units 1 to 28 cover pixels 2 to 57.
// Below 32 a one-unit bar can vanish: at size 16, unit 8 gives the empty range 4 to 4.
void Fill(Image& im, int x1, int y1, int x2, int y2, int c) {
  int s = im.size;
  for (int y = y1 * s / 32; y < (y2 + 1) * s / 32; ++y)
    for (int x = x1 * s / 32; x < (x2 + 1) * s / 32; ++x) Set(im, x, y, c);
}

// Bresenham's line between the scaled end points, with the error term choosing a step in x, y or
// both. From size 64 up, each step stamps a 2x2 block extending right and down.
void Line(Image& im, int x1, int y1, int x2, int y2, int c) {
  int s = im.size, t = s >= 64 ? 2 : 1;
  int ax = x1 * s / 32, ay = y1 * s / 32, bx = x2 * s / 32, by = y2 * s / 32;
  int dx = bx > ax ? bx - ax : ax - bx, dy = by > ay ? by - ay : ay - by;
  int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1, err = dx - dy;
  for (;;) {
    for (int i = 0; i < t; ++i)
      for (int j = 0; j < t; ++j) Set(im, ax + i, ay + j, c);
    if (ax == bx && ay == by) break;
    int e2 = 2 * err;
    if (e2 > -dy) { err -= dy; ax += sx; }
    if (e2 < dx) { err += dx; ay += sy; }
  }
}

}  // namespace

Image Draw(int size) {
  Image im(size);
  // Later shapes cover earlier ones, so this order matters. Of the shadow, only units 29 and 30 at
  // the right and bottom stay visible.
  Fill(im, 3, 3, 30, 30, kBlack);   // shadow
  Fill(im, 1, 1, 28, 28, kGrey);    // border
  Fill(im, 2, 2, 27, 27, kWhite);   // the sheet
  Fill(im, 2, 2, 27, 6, kTeal);     // title band, as on the program's screens
  Fill(im, 4, 4, 9, 4, kWhite);
  for (int x = 8; x <= 24; x += 4) Fill(im, x, 8, x, 23, kSilver);  // grid
  for (int y = 11; y <= 23; y += 4) Fill(im, 6, y, 25, y, kSilver);
  Fill(im, 5, 8, 5, 24, kBlack);    // axes
  Fill(im, 5, 24, 26, 24, kBlack);
  for (int x = 6; x <= 25; x += 3) Fill(im, x, 21, x + 1, 21, kGreen);  // goal
  const int points[][2] = {{7, 10}, {11, 12}, {15, 11}, {19, 15}, {23, 17}, {25, 18}};
  for (int i = 0; i + 1 < 6; ++i)
    Line(im, points[i][0], points[i][1], points[i + 1][0], points[i + 1][1], kRed);
  // Drawn after the lines so that the markers sit on top of the joints.
  for (const auto& p : points) Fill(im, p[0] - 1, p[1] - 1, p[0], p[1], kBlue);
  return im;
}

std::vector<std::uint32_t> Pixels(int size) {
  Image im = Draw(size);
  std::vector<std::uint32_t> out(im.pixels.size(), 0);
  for (std::size_t i = 0; i < out.size(); ++i) {
    int c = im.pixels[i];
    // Leaves the zero the vector was filled with, which is alpha 0.
    if (c == kClear) continue;
    out[i] = 0xFF000000u | std::uint32_t(kPalette[c][0]) << 16 | std::uint32_t(kPalette[c][1]) << 8 |
             kPalette[c][2];
  }
  return out;
}

}  // namespace icon
