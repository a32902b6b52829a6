// Host key presses and mouse buttons as the DOS programs see them.
#include "platform/video/code_page.h"
#include "platform/input/keys.h"
#include "platform/backends/sdl/sdl_internal.h"

namespace backend::sdl {
// The DOS key string of a key press that is not plain text.
std::string KeyString(const SDL_Keysym& k) {
  bool alt = (k.mod & KMOD_ALT) != 0;
  // Pump drops typed text while Alt is held, so an Alt letter reaches the program only from here:
  // for Alt+C the offset is 2, giving 'C'.
  if (alt && k.sym >= SDLK_a && k.sym <= SDLK_z)
    return keys::AltLetter(static_cast<char>('A' + (k.sym - SDLK_a)));
  switch (k.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "\r";
    case SDLK_ESCAPE: return "\x1b";
    case SDLK_BACKSPACE: return "\b";
    case SDLK_TAB: return "\t";
    case SDLK_HOME: return keys::Extended(keys::kHome);
    case SDLK_UP: return keys::Extended(keys::kUp);
    case SDLK_PAGEUP: return keys::Extended(keys::kPgUp);
    case SDLK_LEFT: return keys::Extended(keys::kLeft);
    case SDLK_RIGHT: return keys::Extended(keys::kRight);
    case SDLK_END: return keys::Extended(keys::kEnd);
    case SDLK_DOWN: return keys::Extended(keys::kDown);
    case SDLK_PAGEDOWN: return keys::Extended(keys::kPgDn);
    case SDLK_INSERT: return keys::Extended(keys::kIns);
    case SDLK_DELETE: return keys::Extended(keys::kDel);
    default: break;
  }
  if (k.sym >= SDLK_F1 && k.sym <= SDLK_F10) return keys::Extended(keys::kF1 + (k.sym - SDLK_F1));
  // Empty means Pump queues nothing. Plain characters end here because they arrive again as
  // SDL_TEXTINPUT; returning them too would type each twice.
  return "";
}

void TypeText(const char* utf8) {
  std::u32string characters;
  if (!codepage::DecodeUtf8(utf8, characters)) return;
  for (char32_t c : characters) {
    int code = codepage::TypedByte(c);
    // Only this character is lost; those after it are still queued.
    if (code < 0) {
      Bell();
      continue;
    }
    QueueKey(std::string(1, static_cast<char>(code)));
  }
}

bool DesktopKey(const SDL_Keysym& k, bool repeated) {
  const bool ctrl = (k.mod & KMOD_CTRL) != 0, alt = (k.mod & KMOD_ALT) != 0;
  // A held key acts once.
  if (k.sym == SDLK_F11 && !ctrl && !alt) {
    // A repeat is still claimed with true, or Pump would pass it on to KeyString.
    if (!repeated) ToggleFullscreen();
    return true;
  }
  if (k.sym == SDLK_c && ctrl && !alt) {
    if (!repeated) CopyScreen();
    return true;
  }
  return false;
}

int ButtonBits(Uint32 mask) {
  // SDL's mask has middle as 2 and right as 4; here they change places, so a right press alone
  // turns from 4 into 2. Distinct bits let TakeButtons OR held and latched buttons together.
  return ((mask & SDL_BUTTON_LMASK) ? 1 : 0) | ((mask & SDL_BUTTON_RMASK) ? 2 : 0) |
         ((mask & SDL_BUTTON_MMASK) ? 4 : 0);
}

}  // namespace backend::sdl
