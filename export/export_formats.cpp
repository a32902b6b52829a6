#include "export/export_formats.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "database/database.h"

namespace {

const std::string kLineEnd = "\r\n";

std::string DaysText(int row) { return ExportNumberText(dayNumbers[row] - dayNumbers[1]); }
std::string WeightOfRow(int row) { return ExportNumberText(weights[row]); }

// The dBASE II file: a header of 521 bytes, then a record of 19 bytes a row
// (a blank deletion flag, then each field as text padded with blanks).
constexpr std::size_t kDbfHeaderLength = 521;
constexpr std::size_t kDbfVersionAt = 0;       // 2: dBASE II
constexpr std::size_t kDbfRecordCountAt = 1;   // 16 bits, low byte first
constexpr std::size_t kDbfDateAt = 3;          // the update's month, day and two-digit year
constexpr std::size_t kDbfRecordLengthAt = 6;  // 16 bits, low byte first
constexpr std::size_t kDbfFieldsAt = 8;        // the field descriptors, one after another,
constexpr char kDbfFieldsEnd = 0x0D;           // and this byte after the last
// A field descriptor: the name, zero-padded to 11 bytes, the type and the
// width in characters.
constexpr std::size_t kDbfFieldSize = 16;
constexpr std::size_t kDbfFieldTypeAt = 11;
constexpr std::size_t kDbfFieldWidthAt = 12;
constexpr char kDbfNumber = 'N';
constexpr std::size_t kDbfFieldWidth = 9;
constexpr std::size_t kDbfRecordLength = 1 + 2 * kDbfFieldWidth;

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

std::string ExportNumberText(float value) {
  if (!std::isfinite(value) || value == 0) return "0";
  // Seven significant digits, rounded once, then written out in fixed form.
  char text[64];
  // 187.5 prints as "1.875000e+02": the digits become "1875" once the zeros are stripped, the
  // exponent is 2, and the point goes after the third digit.
  std::snprintf(text, sizeof text, "%.6e", std::fabs(double(value)));
  std::string digits = std::string(1, text[0]) + std::string(text + 2, 6);
  int exponent = std::atoi(std::strchr(text, 'e') + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string s;
  if (exponent < 0) {
    // 0.05 has digit "5" and exponent -2, so one zero goes between the point and the digit.
    s = "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
  } else if (std::size_t(exponent) + 1 >= digits.size()) {
    // 100 has shrunk to "1" with exponent 2 and gets its two zeros back.
    s = digits + std::string(std::size_t(exponent) + 1 - digits.size(), '0');
  } else {
    s = digits.substr(0, std::size_t(exponent) + 1) + "." + digits.substr(std::size_t(exponent) + 1);
  }
  return value < 0 ? "-" + s : s;
}

std::string DifText() {
  std::string t;
  auto line = [&t](const std::string& s) { t += s + kLineEnd; };
  line("TABLE");
  line("0,1");
  line("\"SCALEPAD\"");
  line("VECTORS");
  line("0,2");
  line("\"\"");
  line("TUPLES");
  // Has to match the number of BOT rows written below.
  line("0," + ExportNumberText(float(recordCount)));
  line("\"\"");
  line("DATA");
  line("0,0");
  line("\"\"");
  for (int row = 1; row <= recordCount; ++row) {
    line("-1,0");
    line("BOT");
    line("0," + DaysText(row));
    line("V");
    line("0," + WeightOfRow(row));
    line("V");
  }
  line("-1,0");
  line("EOD");
  return t;
}

std::string DbfBytes(const std::string& todayDate) {
  std::string b(kDbfHeaderLength, '\0');
  b[kDbfVersionAt] = 2;
  b[kDbfRecordCountAt] = char(recordCount % 256);
  b[kDbfRecordCountAt + 1] = char(recordCount / 256);
  b[kDbfDateAt] = char(std::atoi(todayDate.substr(0, 2).c_str()));
  b[kDbfDateAt + 1] = char(std::atoi(todayDate.substr(3, 2).c_str()));
  b[kDbfDateAt + 2] = char(std::atoi(todayDate.substr(6).c_str()) % 100);
  b[kDbfRecordLengthAt] = char(kDbfRecordLength);
  b[kDbfRecordLengthAt + 1] = 0;
  std::size_t at = kDbfFieldsAt;
  for (const std::string name : {"days", "weights"}) {
    b.replace(at, name.size(), name);  // the rest of the name stays zero
    b[at + kDbfFieldTypeAt] = kDbfNumber;
    b[at + kDbfFieldWidthAt] = char(kDbfFieldWidth);
    at += kDbfFieldSize;
  }
  b[at] = kDbfFieldsEnd;
  b.reserve(kDbfHeaderLength + kDbfRecordLength * std::size_t(std::max(recordCount, 0)));
  for (int row = 1; row <= recordCount; ++row) {
    b += ' ';
    b += Padded(DaysText(row), kDbfFieldWidth);
    b += Padded(WeightOfRow(row), kDbfFieldWidth);
  }
  return b;
}

std::string CsvText() {
  std::string t;
  for (int row = 1; row <= recordCount; ++row) t += DaysText(row) + "," + WeightOfRow(row) + kLineEnd;
  return t;
}
