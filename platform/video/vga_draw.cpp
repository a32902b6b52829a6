// Pixel primitives of the 640x480 mode, drawn straight into the bit planes
// and clipped to the screen.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/video/vga.h"
#include "platform/video/vga_internal.h"

namespace vga {

using internal::adapter;
using internal::Touch;

namespace {

// Callers must clip first, because the offset isn't checked here. Each plane takes one bit of the
// attribute, set or cleared, whatever the map mask says, and attribute bits above 3 are ignored.
// For x = 10, y = 2 the offset is 161 and the bit 0x20. Calling Touch is left to the caller, so a
// whole shape counts as one change.
void SetPixel(int x, int y, int attribute) {
  int offset = y * kBytesPerLine + (x >> 3);
  std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
  for (int p = 0; p < 4; ++p) {
    if (attribute & (1 << p)) adapter.planes[p][offset] |= bit;
    else adapter.planes[p][offset] &= static_cast<std::uint8_t>(~bit);
  }
}

// Pixels xa..xb of scan line y, already clipped.
void FillSpan(int y, int xa, int xb, int attribute) {
  int first = xa >> 3, last = xb >> 3;
  // The masks keep neighbouring pixels in the two end bytes. For xa = 3, xb = 10, firstMask is
  // 0x1F (pixels 3..7) and lastMask is 0xE0 (pixels 8..10).
  std::uint8_t firstMask = static_cast<std::uint8_t>(0xFF >> (xa & 7));
  std::uint8_t lastMask = static_cast<std::uint8_t>(0xFF << (7 - (xb & 7)));
  int line = y * kBytesPerLine;
  for (int p = 0; p < 4; ++p) {
    std::uint8_t* row = adapter.planes[p].data() + line;
    std::uint8_t fill = (attribute & (1 << p)) ? 0xFF : 0x00;
    // A span inside one byte needs both masks at once: xa = 2, xb = 5 gives 0x3F & 0xFC = 0x3C.
    // Applied one after the other, they would spill over the pixels on either side.
    if (first == last) {
      std::uint8_t mask = firstMask & lastMask;
      row[first] = static_cast<std::uint8_t>((row[first] & ~mask) | (fill & mask));
      continue;
    }
    row[first] = static_cast<std::uint8_t>((row[first] & ~firstMask) | (fill & firstMask));
    std::fill(row + first + 1, row + last, fill);
    row[last] = static_cast<std::uint8_t>((row[last] & ~lastMask) | (fill & lastMask));
  }
}

// Takes the corners in either order. The swap must come before the clamping: a rectangle wholly
// off the screen then ends up with a reversed range, such as 700..639, and draws nothing.
void FillClipped(int x1, int y1, int x2, int y2, int attribute) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kWidth - 1);
  y2 = std::min(y2, kHeight - 1);
  for (int y = y1; y <= y2; ++y)
    if (x1 <= x2) FillSpan(y, x1, x2, attribute);
}

}  // namespace

void PutPixel(int x, int y, int attribute) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  SetPixel(x, y, attribute);
  Touch();
}

int GetPixel(int x, int y) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
  int offset = y * kBytesPerLine + (x >> 3);
  int shift = 7 - (x & 7);
  int attribute = 0;
  for (int p = 0; p < 4; ++p) attribute |= (adapter.planes[p][offset] >> shift & 1) << p;
  return attribute;
}

void Line(int x1, int y1, int x2, int y2, int attribute, std::uint16_t pattern) {
  // Pixel i of the line lies i steps along the major axis from (x1, y1) and
  // round(i * minor / major) along the minor axis; only the steps whose major
  // coordinate is on the screen are visited, so far-off end points cost
  // nothing, and the pattern keeps its phase from the first end point.
  long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
  long long adx = std::llabs(dx), ady = std::llabs(dy);
  int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  bool xMajor = adx >= ady;
  long long major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  long long majorStart = xMajor ? x1 : y1, minorStart = xMajor ? y1 : x1;
  int majorStep = xMajor ? sx : sy, minorStep = xMajor ? sy : sx;
  long long majorLimit = (xMajor ? kWidth : kHeight) - 1;
  long long minorLimit = (xMajor ? kHeight : kWidth) - 1;

  // Range of steps i that keeps the major coordinate on the screen. Going right from x1 = -100 to
  // x2 = 1000, i runs from 100 to 739; going left from x1 = 700, it starts at 61. A line that
  // misses the screen on this axis gets from > to.
  long long from, to;
  if (majorStep > 0) {
    from = std::max(0LL, -majorStart);
    to = std::min(major, majorLimit - majorStart);
  } else {
    from = std::max(0LL, majorStart - majorLimit);
    to = std::min(major, majorStart);
  }
  bool drawn = false;
  for (long long i = from; i <= to; ++i) {
    if (!(pattern & (0x8000 >> (i & 15)))) continue;
    // Adding half the divisor rounds to nearest: with major 4 and minor 2, step 1 gives (4 + 4) /
    // 8 = 1. The product can pass 64 bits for extreme end points, hence the 128-bit type. A single
    // point has major 0 and must not divide.
    long long offset = major == 0 ? 0
        : static_cast<long long>((static_cast<__int128>(2) * i * minor + major) / (static_cast<__int128>(2) * major));
    long long m = minorStart + minorStep * offset;
    // Skips rather than stops, since a slanted line may start off the screen on the minor axis and
    // enter it later.
    if (m < 0 || m > minorLimit) continue;
    long long a = majorStart + majorStep * i;
    if (xMajor) SetPixel(static_cast<int>(a), static_cast<int>(m), attribute);
    else SetPixel(static_cast<int>(m), static_cast<int>(a), attribute);
    drawn = true;
  }
  if (drawn) Touch();
}

// Each edge is clipped by itself, so an edge beyond the screen is dropped, not drawn along the
// screen's border.
void Rectangle(int x1, int y1, int x2, int y2, int attribute) {
  FillClipped(x1, y1, x2, y1, attribute);
  FillClipped(x1, y2, x2, y2, attribute);
  FillClipped(x1, y1, x1, y2, attribute);
  FillClipped(x2, y1, x2, y2, attribute);
  Touch();
}

void FillRectangle(int x1, int y1, int x2, int y2, int attribute) {
  FillClipped(x1, y1, x2, y2, attribute);
  Touch();
}

void CopyRectangle(int x1, int y1, int x2, int y2, int toX, int toY) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Only the on-screen part of the source is copied; it keeps its place
  // relative to the destination corner.
  long long shiftX = static_cast<long long>(toX) - x1, shiftY = static_cast<long long>(toY) - y1;
  // The shift was taken from the unclipped corner, so clipping the source doesn't move the
  // picture: with x1 = -10 and toX = 100, source column 0 lands at 110.
  int sx1 = std::max(x1, 0), sy1 = std::max(y1, 0);
  int sx2 = std::min(x2, kWidth - 1), sy2 = std::min(y2, kHeight - 1);
  if (sx1 > sx2 || sy1 > sy2) return;
  int width = sx2 - sx1 + 1, height = sy2 - sy1 + 1;
  static std::vector<std::uint8_t> buffer;
  buffer.resize(static_cast<std::size_t>(width) * height);
  // The whole source is read before the first write; otherwise an overlapping copy would pick up
  // pixels it had already overwritten.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      buffer[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(GetPixel(sx1 + x, sy1 + y));
  for (int y = 0; y < height; ++y) {
    long long ty = sy1 + y + shiftY;
    if (ty < 0 || ty >= kHeight) continue;
    for (int x = 0; x < width; ++x) {
      long long tx = sx1 + x + shiftX;
      if (tx < 0 || tx >= kWidth) continue;
      SetPixel(static_cast<int>(tx), static_cast<int>(ty), buffer[static_cast<std::size_t>(y) * width + x]);
    }
  }
  Touch();
}

// Fills all 40,000 bytes of each plane, including those past the visible 38,400, and doesn't
// consult the map mask.
void ClearGraphics(int attribute) {
  for (int p = 0; p < 4; ++p) adapter.planes[p].fill((attribute & (1 << p)) ? 0xFF : 0x00);
  Touch();
}

}  // namespace vga
