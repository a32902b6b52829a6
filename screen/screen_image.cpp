// The whole screen image, copied plane by plane through the VGA registers.
#include <algorithm>

#include "platform/video/vga.h"
#include "screen/panels.h"

namespace {
constexpr int kPartBytes = 32000;
// The tails of all four planes share the fifth string in plane order, so plane 2's tail starts at
// 16000.
constexpr int kTailBytes = vga::kPlaneBytes - kPartBytes;  // 8000 a plane
}  // namespace

// A read sees one plane at a time, so the read map is chosen before each plane's loops and put
// back to 0 at the end.
void SaveScreenImage(ScreenImage& image) {
  image.parts[4].clear();
  image.parts[4].reserve(4 * kTailBytes);
  for (int plane = 0; plane < 4; ++plane) {
    vga::SetReadMap(plane);
    std::string& part = image.parts[plane];
    part.resize(kPartBytes);
    for (int i = 0; i < kPartBytes; ++i) part[i] = static_cast<char>(vga::ReadByte(i));
    for (int i = kPartBytes; i < vga::kPlaneBytes; ++i)
      image.parts[4].push_back(static_cast<char>(vga::ReadByte(i)));
  }
  vga::SetReadMap(0);
}

void RestoreScreenImage(ScreenImage& image) {
  for (int plane = 0; plane < 4; ++plane) {
    // The mask has one bit per plane: plane 2 gives 4, and its writes leave the other planes'
    // bytes alone.
    vga::SetMapMask(1 << plane);
    // A short or empty image writes only what it holds.
    const std::string& part = image.parts[plane];
    const int n = std::min<int>(static_cast<int>(part.size()), kPartBytes);
    for (int i = 0; i < n; ++i) vga::WriteByte(i, static_cast<std::uint8_t>(part[i]));
    const std::string& tail = image.parts[4];
    const int start = plane * kTailBytes;
    for (int i = 0; i < kTailBytes && start + i < static_cast<int>(tail.size()); ++i)
      vga::WriteByte(kPartBytes + i, static_cast<std::uint8_t>(tail[start + i]));
  }
  vga::SetMapMask(0x0F);
  // Restoring empties the image, so a second restore without a new save writes nothing.
  for (std::string& part : image.parts) part.clear();
}
