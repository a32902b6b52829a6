// Virtual years of daily use, one program start after another: each day a
// first start answered Yes, No or Later at random, further starts the same
// day with and without "0", now and then a removal from the menu. After
// every start SCALEPAD.DTA must hold what an independent model says.
// SCALEPAD_SOAK_DAYS sets the length (the bench runs three years).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>

#include "tests/support/database_model.h"
#include "tests/support/write_operations.h"

namespace {

using namespace testing_support;

int SoakDays() {
  const char* value = std::getenv("SCALEPAD_SOAK_DAYS");
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 120;
}

TEST(Soak, DailyUseKeepsTheDatabaseEqualToTheModel) {
  DatabaseModel model(150, "Ann");
  std::string day = "12-27-1995";
  for (int i = 0; i < 5; ++i, day = NextDay(day)) model.Weigh(day, 150 + i);
  std::vector<std::pair<std::string, int>> start;
  for (size_t r = 3; r < model.Records().size(); ++r)
    start.push_back({model.Records()[r].substr(0, 10), std::stoi(model.Records()[r].substr(10, 5))});

  WriteOperation op;
  op.name = "Soak";
  op.database = DatabaseBytes(150, "Ann", start);
  OperationSandbox sandbox(op);
  std::mt19937 random(1995);
  auto chance = [&](int percent) { return int(random() % 100) < percent; };
  const int days = SoakDays();
  long starts = 0, edits = 0, merges = 0;
  auto began = std::chrono::steady_clock::now();

  auto run = [&](const std::string& today, std::vector<std::string> events,
                 std::vector<std::string> arguments, const char* what) {
    RunResult r = [&] {
      // The sandbox's runs use its fixed date; the soak moves the date on.
      std::map<std::string, std::string> env = {{"SCALEPAD_DATE", today}};
      return sandbox.Run(events, arguments, env);
    }();
    ++starts;
    EXPECT_TRUE(r.status == 0 || r.status == 3) << today << " " << what << ": " << r.standardError;
    auto records = LogicalRecords(sandbox.Database());
    ASSERT_TRUE(records) << today << " " << what;
    ASSERT_EQ(*records, model.Records()) << today << " after " << what;
    ASSERT_EQ(WholenessProblem(sandbox.Database()), "") << today;
  };

  for (int d = 0; d < days; ++d, day = NextDay(day)) {
    model.StartOfDay(day);
    int answer = int(random() % 10);
    int weight = 140 + int(random() % 41);
    if (answer < 6) {
      model.Weigh(day, weight);
      run(day, {"type y", "type " + std::to_string(weight), "key Enter", "key Enter", "type x"}, {}, "Yes");
    } else if (answer < 8) {
      model.NoWeight(day);
      run(day, {"type n", "key Enter"}, {}, "No");
    } else {
      run(day, {"type l", "key Enter"}, {}, "Later");
      if (chance(50)) {  // asked again the same day
        model.Weigh(day, weight);
        run(day, {"type y", "type " + std::to_string(weight), "key Enter", "key Enter", "type x"}, {}, "Yes later");
      }
    }
    if (model.TodayRecorded(day)) {
      run(day, {}, {"0"}, "second start with 0");
      if (chance(30)) run(day, {"key Enter"}, {}, "second start with the notice");
    }
    if (chance(6) && model.size() >= 5) {
      bool mark = model.Records().back().substr(10, 5) == " 0   ";
      std::vector<std::string> events = {"type W", "key Down", "key Down", "key Enter", "type Y"};
      if (!mark) events.insert(events.end(), {"key Enter", "key Enter"});
      model.RemoveLast();
      run(day, events, {"M"}, mark ? "menu removal of the mark" : "menu removal");
    }
    const auto& held = model.days();
    if (chance(4) && held.size() >= 6 && held.back().second != 0 && held[held.size() - 2].second != 0 &&
        NextDay(held[held.size() - 2].first) == held.back().first) {
      // The table opens at the last record; one row down is the day before it.
      int changed = 140 + int(random() % 41);
      model.SetWeight(held[held.size() - 2].first, changed);
      ++edits;
      run(day, {"type W", "key Down", "key Down", "key Down", "key Enter", "key Down",
                "type " + std::to_string(changed), "key Esc", "type Y", "type Y"},
          {"M"}, "table editor change");
    }
    if (chance(3) && held.size() >= 6) {
      // The diskette: some of the last weeks' days the database lacks, and a
      // day both hold with another weight (the local one stays).
      std::vector<std::pair<std::string, int>> other;
      std::string from = held[held.size() > 30 ? held.size() - 30 : 0].first;
      for (std::string d = from; DateKey(d) < DateKey(day); d = NextDay(d)) {
        bool have = std::any_of(held.begin(), held.end(), [&](const auto& h) { return h.first == d; });
        if (d == held[held.size() - 3].first) other.push_back({d, 199});
        else if (!have && chance(40)) other.push_back({d, 140 + int(random() % 41)});
      }
      if (chance(30)) other.push_back({day, 0});  // the diskette's own mark of today
      WriteFile(sandbox.root() + "/B/SCALEPAD.DTA", DatabaseBytes(150, "Ann", other));
      model.Merge(other);
      ++merges;
      run(day, {"type W", "key Down", "key Down", "key Down", "key Down", "key Enter", "type B", "key Enter"},
          {"M"}, "merge from B:");
    }
    if (HasFatalFailure()) return;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("soak: %d virtual days, %ld program starts (%ld table changes, %ld merges), %.1f s\n", days,
              starts, edits, merges, seconds);
  EXPECT_GT(edits, 0) << "no table change in the soak";
  EXPECT_GT(merges, 0) << "no merge in the soak";
  RecordProperty("days", days);
  RecordProperty("starts", std::to_string(starts));
  RecordProperty("edits", std::to_string(edits));
  RecordProperty("merges", std::to_string(merges));
}

}  // namespace
