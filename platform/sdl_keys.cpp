// Host key presses and mouse buttons as the DOS programs see them.
#include "platform/sdl_internal.h"

namespace backend::sdl {
namespace {
// Two bytes, a NUL and then the scan code; the counted constructor is needed because a literal
// starting with NUL would give an empty string.
std::string Extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }
}  // namespace

// The DOS key string of a key press that is not plain text.
std::string KeyString(const SDL_Keysym& k) {
  bool alt = (k.mod & KMOD_ALT) != 0;
  if (alt && k.sym >= SDLK_a && k.sym <= SDLK_z) {
    static const unsigned char kScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // Letter symbols are consecutive, so Alt+C picks index 2; the range test above keeps the index
    // within 0..25.
    return Extended(kScan[k.sym - SDLK_a]);
  }
  switch (k.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "\r";
    case SDLK_ESCAPE: return "\x1b";
    case SDLK_BACKSPACE: return "\b";
    case SDLK_TAB: return "\t";
    case SDLK_HOME: return Extended(71);
    case SDLK_UP: return Extended(72);
    case SDLK_PAGEUP: return Extended(73);
    case SDLK_LEFT: return Extended(75);
    case SDLK_RIGHT: return Extended(77);
    case SDLK_END: return Extended(79);
    case SDLK_DOWN: return Extended(80);
    case SDLK_PAGEDOWN: return Extended(81);
    case SDLK_INSERT: return Extended(82);
    case SDLK_DELETE: return Extended(83);
    default: break;
  }
  // F1 gives 59 and F10 gives 68; F11 and up fall through to the empty string.
  if (k.sym >= SDLK_F1 && k.sym <= SDLK_F10) return Extended(59 + (k.sym - SDLK_F1));
  // Pump queues nothing for an empty string; printable characters reach it as SDL_TEXTINPUT, so
  // returning them here would queue them twice.
  return "";
}

// Takes a mask, not a button number. SDL's mask has middle as 2 and right as 4; here they swap.
int ButtonBits(Uint32 state) {
  return ((state & SDL_BUTTON_LMASK) ? 1 : 0) | ((state & SDL_BUTTON_RMASK) ? 2 : 0) |
         ((state & SDL_BUTTON_MMASK) ? 4 : 0);
}

}  // namespace backend::sdl
