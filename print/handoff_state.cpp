#include "print/handoff.h"

std::array<std::string, 26> printableLines;
