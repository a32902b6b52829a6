// The three export formats, built from the weight table as bytes.
#pragma once

#include <string>

// The shortest decimal form of a single-precision value with at most 7
// significant digits: "0", "14", "187.5".
std::string ExportNumberText(float value);

// Rows 1..recordCount of the weight table: days since the first weight, weight.
std::string DifText();
// todayDate is MM-DD-YYYY; its month, day and two-digit year go into the header.
std::string DbfBytes(const std::string& todayDate);
std::string CsvText();
