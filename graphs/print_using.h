// Numbers in the language's PRINT USING field formats ("###", "#.##", ...).
#pragma once

#include <string>

// `digits` positions before the decimal point, `decimals` after it (0: no
// point). Right-aligned, rounded half away from zero; a minus sign takes a
// position and a leading zero is left out when there is no room for it. A
// number that still does not fit gets a "%" in front, as the language does.
std::string PrintUsing(double value, int digits, int decimals);
