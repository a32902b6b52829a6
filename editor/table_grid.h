// The editor's grid of the last 135 calendar days and the file it saves.
#pragma once

#include <array>
#include <functional>
#include <string>

constexpr int kGridCells = 135;
constexpr int kGridRows = 27;

struct GridCell {
  std::string date;        // MM-DD-YYYY
  std::string weightText;  // 3 characters: " 95", "150", or "___" for no weight
  char tail = ' ';         // the last shown character (byte 14 of its record)
};

struct WeightGrid {
  std::array<GridCell, kGridCells + 1> cells;  // 1..135, newest first
  // The lowest record number shown in the grid; records 4 .. this - 1 lie
  // before the grid and are kept unchanged when the table is saved.
  int firstShownRecord = 0;
};

// Builds the grid from the database's records 4..lastRecord, read through
// readRecord (15 bytes each), newest day first; days without a record get "___".
void BuildGrid(int lastRecord, const std::function<std::string(int)>& readRecord, WeightGrid& grid);

// The 13 characters a cell shows: MM-DD-YY, a blank, the weight text, the tail.
std::string ShownCell(const GridCell& cell);

// The saved database: records 1..3 and the records before the grid from the
// old file's bytes, then every grid cell with a weight, oldest first, and
// record 1 = the number of the last record.
std::string TableFileBytes(const std::string& oldBytes, const WeightGrid& grid);
