/*
 * Models the weight database as a goal, a name and a list of dated weights, and renders it as the
 * 15-character records the file should hold. Daily steps append to the list or drop its last entry
 * without sorting, so calls must come in date order. A weight of 0 stands for the no-weight mark.
 * Merge orders days through DateKey, because MM-DD-YYYY text does not sort by date across years.
 */
#include "tests/support/database_model.h"

#include <cstdio>

namespace testing_support {

namespace {

// Cuts longer text to 15 characters as well as padding shorter text.
std::string Field(std::string text) {
  text.resize(15, ' ');
  return text;
}

bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

void DatabaseModel::StartOfDay(const std::string& today) {
  // A mark dated today stays, so a second start on the same day changes nothing.
  if (!days_.empty() && days_.back().second == 0 && days_.back().first != today) days_.pop_back();
}

void DatabaseModel::Weigh(const std::string& today, int weight) { days_.push_back({today, weight}); }

void DatabaseModel::NoWeight(const std::string& today) { days_.push_back({today, 0}); }

void DatabaseModel::RemoveLast() {
  if (!days_.empty()) days_.pop_back();
}

void DatabaseModel::SetWeight(const std::string& date, int weight) {
  for (auto& day : days_)
    if (day.first == date) day.second = weight;
}

void DatabaseModel::Merge(const std::vector<std::pair<std::string, int>>& other) {
  auto withoutMark = [](std::vector<std::pair<std::string, int>> days) {
    // Drops one mark at most; a mark further up the list is merged like a weight.
    if (!days.empty() && days.back().second == 0) days.pop_back();
    return days;
  };
  std::vector<std::pair<std::string, int>> local = withoutMark(days_), theirs = withoutMark(other), merged;
  size_t i = 0, j = 0;
  while (i < local.size() || j < theirs.size()) {
    // On equal dates the local day is taken and the other list's index moves past its copy, so the
    // day appears once.
    if (j == theirs.size() || (i < local.size() && DateKey(local[i].first) <= DateKey(theirs[j].first))) {
      if (j < theirs.size() && local[i].first == theirs[j].first) ++j;
      merged.push_back(local[i++]);
    } else {
      merged.push_back(theirs[j++]);
    }
  }
  days_ = merged;
}

bool DatabaseModel::TodayRecorded(const std::string& today) const {
  return !days_.empty() && days_.back().first == today;
}

std::vector<std::string> DatabaseModel::Records() const {
  std::string goal = " " + std::to_string(goal_);
  goal.resize(15, ' ');  // the printer settings stay blank
  std::vector<std::string> records = {Field(" " + std::to_string(3 + days_.size())), goal, Field(name_)};
  for (const auto& [date, weight] : days_) {
    std::string w = weight == 0 ? " 0" : " " + std::to_string(weight);
    // Right-aligns two-digit weights: 95 becomes "  95" and 150 stays " 150", while a mark's " 0"
    // is left alone.
    if (w.size() == 3) w = " " + w;
    records.push_back(Field(date + w + " "));
  }
  return records;
}

std::string DateKey(const std::string& date) { return date.substr(6, 4) + date.substr(0, 2) + date.substr(3, 2); }

std::string NextDay(const std::string& date) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int m = std::stoi(date.substr(0, 2)), d = std::stoi(date.substr(3, 2)), y = std::stoi(date.substr(6, 4));
  // 02-28-1996 goes to 02-29-1996, and 12-31-1995 rolls over both month and year to 01-01-1996.
  int length = kDays[m - 1] + (m == 2 && Leap(y) ? 1 : 0);
  if (++d > length) {
    d = 1;
    if (++m > 12) {
      m = 1;
      ++y;
    }
  }
  char out[40];
  std::snprintf(out, sizeof out, "%02d-%02d-%04d", m, d, y);
  return out;
}

}  // namespace testing_support
