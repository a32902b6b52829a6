/*
 * Holds the storage for shared menu globals, which start empty or zero.
 */
#include "screen/menu.h"

std::array<std::array<std::string, 21>, 5> menuText;
std::array<std::string, 4> buttonText;
std::array<std::array<unsigned char, 21>, 5> menuFlags;
int fewWeightsShown = 0;
