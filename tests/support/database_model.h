// What SCALEPAD.DTA should hold after a run of daily use, kept apart from
// the program: the header and the weight records in order.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class DatabaseModel {
 public:
  DatabaseModel(int goal, std::string name) : goal_(goal), name_(std::move(name)) {}
  // The first start of a day: yesterday's (or older) no-weight mark goes.
  void StartOfDay(const std::string& today);
  void Weigh(const std::string& today, int weight);  // Yes and a weight
  void NoWeight(const std::string& today);           // No: the mark
  void RemoveLast();                                 // the menu's removal
  void SetWeight(const std::string& date, int weight);  // the table editor's change of a day
  // The merge of a diskette's database (its days in date order): trailing
  // no-weight marks of both are left out, a day both hold keeps the local
  // weight, every other day of the diskette goes in by date.
  void Merge(const std::vector<std::pair<std::string, int>>& other);
  bool TodayRecorded(const std::string& today) const;
  // Records 1..lastRecordNumber as the file must hold them.
  std::vector<std::string> Records() const;
  size_t size() const { return days_.size(); }
  const std::vector<std::pair<std::string, int>>& days() const { return days_; }

 private:
  int goal_;
  std::string name_;
  std::vector<std::pair<std::string, int>> days_;
};

// MM-DD-YYYY as YYYYMMDD, which sorts by date.
std::string DateKey(const std::string& date);
// The calendar day after MM-DD-YYYY.
std::string NextDay(const std::string& date);

}  // namespace testing_support
