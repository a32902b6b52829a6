// PRINT USING for the digit fields the graphs use.
#include "graphs/print_using.h"

#include <cmath>
#include <cstdint>

// Scales the value to a whole number of its last decimal place and splits that integer, so
// rounding carries: 9.996 with two decimals becomes 1000, then 10.00.
std::string PrintUsing(double value, int digits, int decimals) {
  if (!std::isfinite(value)) return "%" + std::string(digits, '9');
  double scale = std::pow(10.0, decimals);
  double magnitude = std::round(std::fabs(value) * scale);
  if (magnitude >= 1e17) return "%" + std::string(digits, '9');  // beyond exact integers
  auto scaled = static_cast<std::uint64_t>(magnitude);
  auto unit = static_cast<std::uint64_t>(scale);
  // A value that rounds to zero, such as -0.004 with two decimals, loses its minus sign.
  bool negative = value < 0 && scaled != 0;

  std::string whole = std::to_string(scaled / unit);
  std::string body = (negative ? "-" : "") + whole;
  // -0.5 in "#.##" becomes "-.50".
  if (static_cast<int>(body.size()) > digits && whole == "0") body = negative ? "-" : "";
  std::string text;
  if (static_cast<int>(body.size()) > digits) text = "%" + body;
  else text = std::string(digits - body.size(), ' ') + body;

  if (decimals > 0) {
    std::string fraction = std::to_string(scaled % unit);
    // Restores lost leading zeros: 507 % 100 gives 7, printed as 07.
    text += "." + std::string(decimals - fraction.size(), '0') + fraction;
  }
  return text;
}
