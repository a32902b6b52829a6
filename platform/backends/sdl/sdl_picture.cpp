// The frame drawn as large as the window allows: centred, its shape kept,
// on black. At a whole multiple of its size each frame pixel becomes a
// square of window pixels, exactly. Between multiples it is scaled sharply:
// enlarged by the next whole factor with square pixels, then brought down
// to the window's size linearly, so only the edges between frame pixels
// are blended.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/backends/sdl/sdl_internal.h"
#include "platform/video/vga.h"

namespace backend::sdl {
namespace {

// One output pixel along an axis of the scaled picture: the two source
// pixels it lies between and the weight (0..256) of the second.
struct Tap {
  int from = 0, to = 0, weight = 0;
};

// Where the frame shows inside the window (the rest is black), and how
// each of its columns and rows is sampled from the frame.
struct Picture {
  SDL_Rect place{0, 0, vga::kWidth, vga::kHeight};
  int frameHeight = vga::kHeight;
  std::vector<Tap> columns, rows;
  bool sharpColumns = true;  // every column shows one frame column (no blend)
};

Picture picture;

// The output pixels of one axis: `length` of them showing `source` frame pixels.
std::vector<Tap> Taps(int source, int length) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(0, length)));
  const int factor = std::max(1, (length + source - 1) / source);  // the whole factor at or above
  const int enlarged = source * factor;
  for (int i = 0; i < length; ++i) {
    // The output pixel's centre in the enlarged picture's pixels.
    double p = (i + 0.5) * enlarged / length - 0.5;
    p = std::clamp(p, 0.0, static_cast<double>(enlarged - 1));
    int first = static_cast<int>(std::floor(p));
    int second = std::min(first + 1, enlarged - 1);
    Tap& t = taps[static_cast<std::size_t>(i)];
    t.from = first / factor;
    t.to = second / factor;
    t.weight = t.from == t.to ? 0 : static_cast<int>(std::lround((p - first) * 256));
  }
  return taps;
}

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int weight) {
  if (weight == 0 || a == b) return a;
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int x = static_cast<int>(a >> shift & 0xFF), y = static_cast<int>(b >> shift & 0xFF);
    out |= static_cast<std::uint32_t>((x * (256 - weight) + y * weight + 128) >> 8) << shift;
  }
  return out;
}

// The output columns (or rows) whose taps read source pixels first..last.
void Span(const std::vector<Tap>& taps, int first, int last, int& begin, int& end) {
  begin = 0;
  while (begin < static_cast<int>(taps.size()) && taps[begin].to < first) ++begin;
  end = begin;
  while (end < static_cast<int>(taps.size()) && taps[end].from <= last) ++end;
}

}  // namespace

void FitPicture(int windowWidth, int windowHeight, int frameHeight) {
  int width = windowWidth, height = windowHeight;
  // The side that runs out first decides; the other follows the frame's shape.
  if (static_cast<long>(windowWidth) * frameHeight <= static_cast<long>(windowHeight) * vga::kWidth)
    height = static_cast<int>(std::lround(static_cast<double>(windowWidth) * frameHeight / vga::kWidth));
  else
    width = static_cast<int>(std::lround(static_cast<double>(windowHeight) * vga::kWidth / frameHeight));
  width = std::max(1, std::min(width, windowWidth));
  height = std::max(1, std::min(height, windowHeight));
  picture.place = {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
  picture.frameHeight = frameHeight;
  picture.columns = Taps(vga::kWidth, width);
  picture.rows = Taps(frameHeight, height);
  picture.sharpColumns =
      std::all_of(picture.columns.begin(), picture.columns.end(), [](const Tap& t) { return t.weight == 0; });
}

bool PictureFits(int windowWidth, int windowHeight) {
  const SDL_Rect& p = picture.place;
  return p.x + p.w <= windowWidth && p.y + p.h <= windowHeight;
}

void PictureFromWindow(int windowX, int windowY, int& x, int& y) {
  const SDL_Rect& p = picture.place;
  x = static_cast<int>(std::floor((windowX - p.x) * static_cast<double>(vga::kWidth) / p.w));
  y = static_cast<int>(std::floor((windowY - p.y) * static_cast<double>(picture.frameHeight) / p.h));
}

bool DrawPicture(SDL_Surface* surface, const std::uint32_t* frame, const SDL_Rect& area, SDL_Rect& drawn) {
  const SDL_PixelFormat* f = surface->format;
  if (f->BytesPerPixel != 4) return false;
  int left = 0, right = 0, top = 0, bottom = 0;
  Span(picture.columns, area.x, area.x + area.w - 1, left, right);
  Span(picture.rows, area.y, area.y + area.h - 1, top, bottom);
  if (left >= right || top >= bottom) return false;
  const SDL_Rect& p = picture.place;
  if (p.x + p.w > surface->w || p.y + p.h > surface->h) return false;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  const std::uint32_t opaque = f->Amask;
  // The frame's own layout (0xAARRGGBB) needs only the alpha bits replaced.
  const bool sameLayout = f->Rshift == 16 && f->Gshift == 8 && f->Bshift == 0;
  auto Converted = [&](std::uint32_t c) {
    if (sameLayout) return (c & 0xFFFFFFu) | opaque;
    return ((c >> 16 & 0xFF) << f->Rshift) | ((c >> 8 & 0xFF) << f->Gshift) | ((c & 0xFF) << f->Bshift) | opaque;
  };
  const std::uint32_t* previous = nullptr;  // the output row drawn last, while rows repeat one frame row
  for (int oy = top; oy < bottom; ++oy) {
    const Tap& ty = picture.rows[static_cast<std::size_t>(oy)];
    const std::uint32_t* upper = frame + static_cast<std::size_t>(ty.from) * vga::kWidth;
    const std::uint32_t* lower = frame + static_cast<std::size_t>(ty.to) * vga::kWidth;
    auto* out = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(surface->pixels) +
                                                 static_cast<std::ptrdiff_t>(p.y + oy) * surface->pitch) + p.x;
    const bool sharp = ty.weight == 0 && picture.sharpColumns;
    if (sharp && previous != nullptr && picture.rows[static_cast<std::size_t>(oy - 1)].weight == 0 &&
        picture.rows[static_cast<std::size_t>(oy - 1)].from == ty.from) {
      std::memcpy(out + left, previous + left, static_cast<std::size_t>(right - left) * sizeof *out);
    } else if (sharp) {
      for (int ox = left; ox < right; ++ox)
        out[ox] = Converted(upper[picture.columns[static_cast<std::size_t>(ox)].from]);
    } else {
      for (int ox = left; ox < right; ++ox) {
        const Tap& tx = picture.columns[static_cast<std::size_t>(ox)];
        out[ox] = Converted(Mix(Mix(upper[tx.from], upper[tx.to], tx.weight),
                                Mix(lower[tx.from], lower[tx.to], tx.weight), ty.weight));
      }
    }
    previous = out;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  drawn = {p.x + left, p.y + top, right - left, bottom - top};
  return true;
}

}  // namespace backend::sdl
