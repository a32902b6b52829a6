/*
 * Turns the database's records into a calendar of days and back into the bytes of a whole file.
 * BuildGrid walks the records from the newest down and leaves firstShownRecord behind.
 * TableFileBytes relies on that number to split the old records it copies from the cells it writes
 * anew.
 */
#include "editor/table_grid.h"

#include <algorithm>

#include "database/database.h"
#include "database/dates.h"
#include "database/number_text.h"

void BuildGrid(int lastRecord, const std::function<std::string(int)>& readRecord, WeightGrid& grid) {
  int r = lastRecord;
  grid.firstShownRecord = lastRecord + 1;
  std::string expected;
  for (int i = 1; i <= kGridCells; ++i) {
    GridCell& cell = grid.cells[i];
    bool fromRecord = false;
    if (r > 3) {
      std::string record = PaddedRecord(readRecord(r));
      std::string date(DateField(record));
      // A record dated on or after the expected day takes the cell, so a second record of the same
      // day gets its own cell instead of being lost. The first cell has no expected day yet.
      if (i == 1 || date2number(date) >= date2number(expected)) {
        cell.date = date;
        cell.weightText = ParseNumber(WeightField(record)) == 0 ? "___" : record.substr(kWeightOffset + 1, 3);
        cell.tail = record[kRecordLength - 1];
        grid.firstShownRecord = r;
        --r;
        fromRecord = true;
      }
    }
    if (!fromRecord) {  // the expected day has no record
      cell.date = expected;
      cell.weightText = "___";
      cell.tail = ' ';
    }
    expected = nextdatedown(cell.date);
  }
}

std::string ShownCell(const GridCell& cell) {
  return cell.date.substr(0, 6) + cell.date.substr(8, 2) + " " + cell.weightText + cell.tail;
}

std::string TableFileBytes(const std::string& oldBytes, const WeightGrid& grid) {
  std::string out;
  out.reserve(oldBytes.size() + kGridCells * kRecordLength);
  for (int r = 1; r <= 3; ++r) out += RecordAt(oldBytes, r);
  // Every record the grid does not show is older than it: kept as it stands.
  int last = 3;
  // (in one piece as far as the old file holds them whole).
  int whole = std::min<int>(grid.firstShownRecord, int(oldBytes.size() / kRecordLength) + 1);
  // With firstShownRecord 10 and 20 whole old records, whole is 10: records 4 to 9, 90 bytes from
  // offset 45, are copied and last becomes 9.
  if (whole > 4) {
    out.append(oldBytes, 3 * kRecordLength, std::size_t(whole - 4) * kRecordLength);
    last = whole - 1;
  }
  for (int r = std::max(whole, 4); r < grid.firstShownRecord; ++r) out += RecordAt(oldBytes, r), last = r;
  for (int i = kGridCells; i >= 1; --i) {
    const GridCell& cell = grid.cells[i];
    // A cleared day writes no record, so later days move down one number.
    if (cell.weightText == "___") continue;
    out += PaddedRecord(cell.date + " " + cell.weightText + " ");
    ++last;
  }
  // Done last because the final record number is known only now.
  out.replace(0, kRecordLength, PaddedRecord(NumberText(last)));
  return out;
}
