// The vertical axis caption's three words, drawn upwards from a base line.
#pragma once

#include <array>
#include <cstdint>

// Entry r is the pixel row r pixels above the word's base line; bit b lights
// the pixel at x = 13 + b.
extern const std::array<std::uint16_t, 47> weightGlyph;
extern const std::array<std::uint16_t, 38> lbsGlyph;
extern const std::array<std::uint16_t, 31> lostGlyph;
