/*
 * Builds the DIF, dBASE II and CSV exports in memory from the shared weight table, rows 1 to
 * recordCount, which must be loaded beforehand. Each row gives two numbers, the days since row 1
 * and the weight, and both pass through ExportNumberText so that the formats agree on how a number
 * is written.
 */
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
  // The header is 8 bytes, 32 field slots of 16 bytes and an end byte: 521. Unused slots stay
  // zero.
  std::string b(521, '\0');
  b[0] = 2;  // dBASE II
  b[1] = char(recordCount % 256);
  // Low byte first: 300 records give 44 and 1.
  b[2] = char(recordCount / 256);
  b[3] = char(std::atoi(todayDate.substr(0, 2).c_str()));
  b[4] = char(std::atoi(todayDate.substr(3, 2).c_str()));
  b[5] = char(std::atoi(todayDate.substr(6).c_str()) % 100);
  // Record length: the leading blank and two fields of 9. It must change together with the widths
  // in the row loop.
  b[6] = 19;
  b[7] = 0;
  auto field = [&b](int offset, const std::string& name) {
    b.replace(offset, name.size(), name);  // the rest of the 11 bytes stays zero
    b[offset + 11] = 'N';
    b[offset + 12] = 9;
  };
  field(8, "days");
  field(24, "weights");
  b[40] = 0x0D;
  // The max keeps a negative count from turning into a huge size.
  b.reserve(521 + 19 * std::size_t(std::max(recordCount, 0)));
  for (int row = 1; row <= recordCount; ++row) {
    b += ' ';
    // Fixed width: shorter text is filled with blanks on the right, longer text is cut at 9.
    b += Padded(DaysText(row), 9);
    b += Padded(WeightOfRow(row), 9);
  }
  return b;
}

std::string CsvText() {
  std::string t;
  for (int row = 1; row <= recordCount; ++row) t += DaysText(row) + "," + WeightOfRow(row) + kLineEnd;
  return t;
}
