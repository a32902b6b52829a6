/*
 * Turns numbers into the decimal text held in records and shown on screens, and reads such text
 * back. Both writers share one digit routine and differ only in the leading blank. The reader
 * takes the longest number at the front and ignores what follows, so blank-padded fields can be
 * passed as they are.
 */
#include "database/number_text.h"

#include <charconv>
#include <cmath>

namespace {

// The value as the language's single-precision numbers print it: whole
// numbers without a point, others in their shortest exact form, and no zero
// before the point (".5", "-.25").
std::string Digits(double value) {
  if (std::isnan(value) || std::isinf(value)) return "0";
  double whole = std::floor(value);
  // Below 1e15 the value fits a long long, so 150.0 becomes "150" with no rounding or exponent.
  if (whole == value && std::fabs(value) < 1e15) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    return std::string(buffer, result.ptr);
  }
  char buffer[64];
  // Narrowed to float first, so that 0.1 gives ".1" and not the longer digits of its double
  // neighbour.
  float single = static_cast<float>(value);
  auto result = std::to_chars(buffer, buffer + sizeof buffer, single, std::chars_format::general);
  std::string text(buffer, result.ptr);
  if (text.rfind("0.", 0) == 0) text.erase(0, 1);
  else if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
  return text;
}

}  // namespace

std::string PlainNumberText(double value) { return Digits(value); }

std::string NumberText(double value) {
  std::string text = Digits(value);
  if (text[0] != '-') text.insert(0, 1, ' ');
  return text;
}

double ParseNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digitsStart = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  size_t wholeDigits = i - digitsStart;
  size_t fractionDigits = 0;
  if (i < text.size() && text[i] == '.') {
    size_t pointAt = i++;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    fractionDigits = i - pointAt - 1;
    if (fractionDigits == 0) i = pointAt;  // "5." reads as 5
  }
  if (wholeDigits + fractionDigits == 0) return 0;
  // Up to 15 digits stay below 2^53, so each step of the sum is exact in a double.
  if (fractionDigits == 0 && wholeDigits <= 15) {  // a whole number: exact without a conversion
    double whole = 0;
    for (size_t d = digitsStart; d < digitsStart + wholeDigits; ++d) whole = whole * 10 + (text[d] - '0');
    return text[start] == '-' ? -whole : whole;
  }
  std::string number(text.substr(start, i - start));
  // from_chars accepts a minus sign but not a plus.
  if (number[0] == '+') number.erase(0, 1);
  double value = 0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  return value;
}

std::string Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}
