// The export files opened by independent readers: LibreOffice Calc for DIF
// and CSV, the xlsx package (Node.js) for dBASE II. Each test is skipped
// when its reader is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "database/database.h"
#include "export/export_formats.h"
#include "tests/support/run_program.h"
#include "tests/support/shell_readers.h"

namespace {

using testing_support::CalcConvert;
using testing_support::CommandAvailable;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

std::string WithoutCarriageReturns(std::string s) {
  std::erase(s, '\r');
  return s;
}

// The table: 200 on the first day, 187.5 two days later, a no-weight mark.
void SetTable() {
  weights = {0, 200, 187.5f, 0};
  dayNumbers = {0, 4383, 4385, 4386};
  recordCount = 3;
}

const std::string kNodeXlsx = "NODE_PATH=\"$(npm root -g 2>/dev/null)${NODE_PATH:+:$NODE_PATH}\" node";

TEST(ExportReaders, CalcReadsTheDifFile) {
  if (!CommandAvailable("command -v soffice")) GTEST_SKIP() << "LibreOffice Calc (libreoffice-calc-nogui) not installed";
  TempDir dir;
  SetTable();
  WriteFile(dir / "SCALEPAD.DIF", DifText());
  EXPECT_EQ(WithoutCarriageReturns(CalcConvert(dir, "SCALEPAD.DIF", "csv")), "0,200\n2,187.5\n3,0\n");
}

TEST(ExportReaders, CalcReadsTheCsvFileAsNumbers) {
  if (!CommandAvailable("command -v soffice")) GTEST_SKIP() << "LibreOffice Calc (libreoffice-calc-nogui) not installed";
  TempDir dir;
  SetTable();
  WriteFile(dir / "SCALEPAD.CSV", CsvText());
  // Calc's DIF output marks numbers as "0,value" and texts as "1,0" + the text.
  std::string dif = WithoutCarriageReturns(CalcConvert(dir, "SCALEPAD.CSV", "dif"));
  EXPECT_NE(dif.find("TUPLES\n0,3\n"), std::string::npos) << dif;
  EXPECT_NE(dif.find("BOT\n0,0\nV\n0,200\nV\n-1,0\nBOT\n0,2\nV\n0,187.5\nV\n-1,0\nBOT\n0,3\nV\n0,0\nV\n"),
            std::string::npos)
      << dif;
  EXPECT_EQ(dif.find("\n1,0\n"), std::string::npos) << "a cell was read as text: " << dif;
}

TEST(ExportReaders, XlsxReadsTheDbaseFile) {
  if (!CommandAvailable(kNodeXlsx + " -e \"require('xlsx')\""))
    GTEST_SKIP() << "node with the npm package xlsx (0.18.5) not installed";
  TempDir dir;
  SetTable();
  WriteFile(dir / "SCALEPAD.DBF", DbfBytes("01-05-2000"));
  WriteFile(dir / "read.js",
            "const X = require('xlsx');\n"
            "const wb = X.readFile(process.argv[2]);\n"
            "const ws = wb.Sheets[wb.SheetNames[0]];\n"
            "process.stdout.write(JSON.stringify(X.utils.sheet_to_json(ws, {header: 1})));\n");
  int status = 0;
  std::string json = RunCommand(kNodeXlsx + " " + dir / "read.js" + " " + dir / "SCALEPAD.DBF", status);
  EXPECT_EQ(status, 0);
  // Numbers, not texts: the fields are numeric.
  EXPECT_EQ(json, "[[\"days\",\"weights\"],[0,200],[2,187.5],[3,0]]");
}

}  // namespace
