// The export formats, byte for byte, built from a weight table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/database.h"
#include "export/export_formats.h"

namespace {

// Fills the weight table: weights on consecutive day numbers from firstDay.
void SetTable(const std::vector<float>& ws, float firstDay = 2722) {
  // Slot 0 is filler because the table counts from 1: both vectors get one element more than ws,
  // and ws[i] lands at index i + 1. An empty ws still leaves one element.
  weights.assign(ws.size() + 1, 0);
  dayNumbers.assign(ws.size() + 1, 0);
  for (std::size_t i = 0; i < ws.size(); ++i) {
    weights[i + 1] = ws[i];
    dayNumbers[i + 1] = firstDay + float(i);
  }
  recordCount = int(ws.size());
}

// 12345678 has eight digits, so it is rounded to seven (1234568) and filled up with a zero to
// 12345680. Small values such as 0.000015 must not turn into exponent form.
TEST(ExportNumberText, ShortestFormWithSevenSignificantDigits) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {{0, "0"},          {14, "14"},           {187.5f, "187.5"},  {200, "200"},
               {0.1f, "0.1"},     {1234567, "1234567"}, {12345678, "12345680"},
               {0.000015f, "0.000015"}, {2.25f, "2.25"}, {-3, "-3"},   {1.0f / 3, "0.3333333"}};
  for (const Case& c : cases) EXPECT_EQ(ExportNumberText(c.value), c.text) << c.value;
}

TEST(ExportFormats, ThreeConsecutiveWeights) {
  // The day numbers are 2722, 2723 and 2724; the export counts from the first of them, hence 0, 1,
  // 2.
  SetTable({200, 199, 197});
  EXPECT_EQ(CsvText(), "0,200\r\n1,199\r\n2,197\r\n");

  std::string dif =
      "TABLE\r\n0,1\r\n\"SCALEPAD\"\r\nVECTORS\r\n0,2\r\n\"\"\r\nTUPLES\r\n0,3\r\n\"\"\r\n"
      "DATA\r\n0,0\r\n\"\"\r\n"
      "-1,0\r\nBOT\r\n0,0\r\nV\r\n0,200\r\nV\r\n"
      "-1,0\r\nBOT\r\n0,1\r\nV\r\n0,199\r\nV\r\n"
      "-1,0\r\nBOT\r\n0,2\r\nV\r\n0,197\r\nV\r\n"
      "-1,0\r\nEOD\r\n";
  EXPECT_EQ(DifText(), dif);

  std::string dbf = DbfBytes("06-17-1995");
  // 521 header bytes plus 3 records of 19 bytes make 578.
  ASSERT_EQ(dbf.size(), 578u);
  std::string header(521, '\0');
  // After the first byte come the record count 3 with the low byte first, then month, day and
  // two-digit year, then the record length 19: one blank and two fields of 9.
  const unsigned char start[] = {2, 3, 0, 6, 17, 95, 19, 0};
  for (int i = 0; i < 8; ++i) header[i] = char(start[i]);
  header.replace(8, 4, "days");
  header[19] = 'N';
  header[20] = 9;
  header.replace(24, 7, "weights");
  header[35] = 'N';
  header[36] = 9;
  // The two field descriptions take 16 bytes each from offset 8, so the end mark stands at 8 + 32
  // = 40. The rest of the header stays zero.
  header[40] = 0x0D;
  EXPECT_EQ(dbf.substr(0, 521), header);
  EXPECT_EQ(dbf.substr(521), " 0        200      "
                             " 1        199      "
                             " 2        197      ");
}

TEST(ExportFormats, RecordCountBytesAndDateBytes) {
  // 300 is 0x012C, more than one byte holds, so both count bytes are exercised.
  SetTable(std::vector<float>(300, 150));
  std::string dbf = DbfBytes("01-03-2005");
  ASSERT_EQ(dbf.size(), 521u + 300 * 19);
  EXPECT_EQ((unsigned char)dbf[1], 0x2C);
  EXPECT_EQ((unsigned char)dbf[2], 0x01);
  EXPECT_EQ(dbf[3], 1);
  EXPECT_EQ(dbf[4], 3);
  EXPECT_EQ(dbf[5], 5);
  EXPECT_EQ(dbf.substr(521 + 299 * 19), " 299      150      ");
}

TEST(ExportFormats, TrailingNoWeightMarkAndGapsInTheDays) {
  // A weight of 0 at the end is exported as a row of its own. The days come from dayNumbers, not
  // from the row position: 2736 - 2722 gives 14.
  SetTable({180, 179, 0});
  dayNumbers[2] = 2722 + 14;  // two weeks later
  dayNumbers[3] = 2722 + 15;
  EXPECT_EQ(CsvText(), "0,180\r\n14,179\r\n15,0\r\n");
  EXPECT_NE(DifText().find("0,15\r\nV\r\n0,0\r\nV\r\n-1,0\r\nEOD\r\n"), std::string::npos);
  EXPECT_EQ(DbfBytes("06-17-1995").substr(521 + 2 * 19), " 15       0        ");
}

TEST(ExportFormats, EmptyTable) {
  SetTable({});
  EXPECT_EQ(CsvText(), "");
  EXPECT_NE(DifText().find("TUPLES\r\n0,0\r\n"), std::string::npos);
  std::string dbf = DbfBytes("06-17-1995");
  EXPECT_EQ(dbf.size(), 521u);
  EXPECT_EQ(dbf[1], 0);
}

}  // namespace
