// The DOS state a program hands on to the program loaded in its place: the
// current drive and the current directory of every drive (DOS keeps these
// across a program load; the host process image does not), and the host
// folder the first program was started in.
#pragma once

#include <string>

namespace dos {

// A text form of the current drive and directories, for the loader to carry
// across the program change.
std::string SaveDosState();
// Restores a state saved by SaveDosState. Each entry is checked (the drive
// must be mapped, the directory must exist inside it); a malformed text, or
// an entry that fails its check, is ignored and the start-up default stays.
void LoadDosState(const std::string& state);

}  // namespace dos
