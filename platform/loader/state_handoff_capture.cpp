#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/backend_select.h"
#include "platform/dos/dos_state.h"
#include "platform/loader/state_handoff.h"
#include "platform/video/vga.h"

namespace handoff {

Parts Capture() {
  Parts parts;
  std::vector<std::uint8_t> bytes(vga::StateSize());
  vga::SaveState(bytes);
  parts.vga.assign(bytes.begin(), bytes.end());
  // The backend state is marked with the backend's name: a program that runs
  // with the other backend ignores it.
  PutField(parts.backend, backend::Active().name);
  PutField(parts.backend, backend::SaveState());
  parts.dos = dos::SaveDosState();
  return parts;
}

}  // namespace handoff
