// Numbers as decimal text, the way the records and screens hold them.
#pragma once

#include <string>
#include <string_view>

// Non-negative numbers get one leading blank (" 57"), negative ones the minus
// sign; whole numbers have no decimal point.
std::string NumberText(double value);
// The same without the leading blank.
std::string PlainNumberText(double value);
// Skips leading blanks and takes the longest leading decimal number; an empty
// or non-numeric text reads as 0.
double ParseNumber(std::string_view text);
// Leading and trailing blanks removed.
std::string Trim(std::string_view text);
