// A picture of the screen for tests and the headless backend: PATH.png holds
// exactly what vga::RenderFrame gives (640x480, or 640x400 in text mode),
// as 4-bit palette indices (full colour for a frame of more than 16 colours);
// PATH.txt holds the character read in each text cell (bios::ReadCharacter,
// and for a cell that fails it the reading without the underline row of hot
// letters), one line per text row (30 in the graphics mode, 25 in text
// mode), a blank where none is recognised, as UTF-8 with trailing blanks
// removed.
#pragma once

#include <cstdint>
#include <string>

// A frame of 640 x `height` 0xAARRGGBB pixels as a PNG file's bytes, 4-bit
// palette indices when it holds at most 16 colours ("" on failure).
std::string FramePng(const std::uint32_t* frame, int height);

// False when either file could not be written (a partial file is removed).
bool WriteSnapshot(const std::string& pathWithoutExtension);
