// Fitbit's weight-YYYY-MM-DD.json: an array of entries such as
//   {"logId":1431939600000, "weight":165.2, "bmi":23.7, "date":"05/18/15",
//    "time":"07:30:00", "source":"API"}
// read through a SAX parse that counts the file's lines, so that a bad
// entry is named by the line it starts on.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "launcher/import/app_export_fields.h"
#include "launcher/import/app_exports.h"

namespace {

// A weight file holds a month of entries; anything far larger is no such file.
constexpr std::size_t kMaxJsonBytes = 64u << 20;
// NotFitbit puts this text first and adds the particular reason in brackets, so each refusal of
// the file as a whole opens alike.
const char* const kNotFitbit = "this is a JSON file that is not a Fitbit weight export";

// The bytes of the file as the parser asks for them, one at a time, with
// the line they are on.
struct JsonSource {
  // Borrowed from the caller of ReadFitbitJson; it has to outlive the parse, because AtEnd calls
  // it for each new block.
  const ByteReader* read = nullptr;
  std::vector<char> buffer = std::vector<char>(65536);
  // The next byte to hand out, the count of valid bytes in the buffer, and the bytes read from the
  // file so far.
  std::size_t at = 0, size = 0, total = 0;
  bool failed = false, tooLarge = false;
  long line = 1;

  // The one place that reads the file. A new block is fetched only when the last one is used up.
  // After a failed read or too large a file it stays at the end, so the parser stops instead of
  // reading on.
  bool AtEnd() {
    if (at < size) return false;
    if (failed || tooLarge) return true;
    long n = (*read)(buffer.data(), buffer.size());
    if (n < 0) failed = true;
    at = 0;
    size = n > 0 ? std::size_t(n) : 0;
    total += size;
    // A total of exactly 64 MiB still passes. Beyond it the block just read is dropped by setting
    // size to 0, which the parser sees as the end of the text.
    if (total > kMaxJsonBytes) tooLarge = true, size = 0;
    return size == 0;
  }
};

// The input iterator that nlohmann's parser walks. The position lives in the JsonSource, so copies
// of a cursor move together and the text can be gone through only once.
struct JsonCursor {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;
  JsonSource* source = nullptr;  // none: the end

  // Valid only after a comparison has found that the source is not at its end, since that
  // comparison is what loads the next block.
  reference operator*() const { return source->buffer[source->at]; }
  JsonCursor& operator++() {
    // The line goes up as the newline is passed, so a newline still belongs to the line it ends.
    if (source->buffer[source->at] == '\n') ++source->line;
    ++source->at;
    return *this;
  }
  JsonCursor operator++(int) {
    JsonCursor before = *this;
    ++*this;
    return before;
  }
  // Equal means that both are at the end or both are not, which is enough for a test against the
  // empty end cursor. Positions are not compared.
  bool operator==(const JsonCursor& other) const {
    bool end = source == nullptr || source->AtEnd();
    bool otherEnd = other.source == nullptr || other.source->AtEnd();
    return end == otherEnd;
  }
};

// The entry being read: its fields as found.
struct Entry {
  long line = 0;
  bool hasWeight = false;
  double weight = 0;
  std::string date, time, unit;
};

using json = nlohmann::json;

// The depth tells where the parse stands: 0 outside the array, 1 between entries, 2 in an entry,
// more in something nested there. A callback that returns false stops the parse, with the reason
// already in result.error.
struct FitbitSax : nlohmann::json_sax<json> {
  JsonSource* source = nullptr;
  const SampleSink* sink = nullptr;
  WeightUnit unstated = WeightUnit::Pounds;
  AppExportRead result;
  int depth = 0;
  bool topIsArray = false;
  Entry entry;
  std::string field;  // the entry's key whose value comes next

  bool Fail(long line, const std::string& why) {
    result.error = "line " + std::to_string(line) + ": " + why;
    return false;
  }
  bool NotFitbit(const std::string& why) {
    // Takes back the recognition that start_array gave, for a file whose array turns out to hold
    // something else.
    result.recognised = false;
    result.error = std::string(kNotFitbit) + " (" + why + ")";
    return false;
  }
  // A value at the top or inside an entry.
  bool Value() {
    if (depth == 0) return NotFitbit("Fitbit writes an array of weight entries");
    if (depth == 1) return NotFitbit("its array holds something other than weight entries");
    return true;
  }
  bool Number(double value) {
    if (!Value()) return false;
    // Only a "weight" directly in the entry counts; a number nested deeper is at depth 3 or more
    // and is passed over.
    if (depth != 2 || field != "weight") return true;
    entry.hasWeight = true;
    entry.weight = value;
    return true;
  }
  bool Finish();

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t value) override { return Number(double(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Number(double(value)); }
  bool number_float(number_float_t value, const string_t&) override { return Number(value); }
  bool string(string_t& value) override {
    if (!Value()) return false;
    if (depth != 2) return true;
    // A weight in quotes, such as "165.2", is refused with its line rather than converted.
    if (field == "weight") return Fail(source->line, "the weight \"" + value.substr(0, 40) + "\" is not a number");
    if (field == "date") entry.date = value;
    else if (field == "time") entry.time = value;
    else if (field == "unit" || field == "weightUnit") entry.unit = value;
    return true;
  }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override {
    if (depth == 0) return NotFitbit("Fitbit writes an array of weight entries, not one object");
    // Only the step from 1 to 2 opens an entry. Clearing it here keeps a date or unit of the entry
    // before from filling a gap in this one.
    if (++depth == 2) {
      entry = Entry();
      entry.line = source->line;
    }
    field.clear();
    return true;
  }
  bool key(string_t& name) override {
    if (depth == 2) field = name;
    return true;
  }
  // Going from depth 2 to 1 closes an entry, and Finish decides whether to go on. From 3 to 2 only
  // a nested object closed, so Finish is not run.
  bool end_object() override { return --depth != 1 || Finish(); }
  bool start_array(std::size_t) override {
    if (depth == 1) return NotFitbit("its array holds arrays, not weight entries");
    if (depth == 0) topIsArray = true, result.recognised = true;
    ++depth;
    field.clear();
    return true;
  }
  bool end_array() override {
    --depth;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    if (result.error.empty()) {
      // "[json.exception.parse_error.101] parse error at line 1, column 5: what"
      std::string what = error.what();
      // The library's prefix and its own position are cut away, leaving just the "what" of the
      // example above; Fail supplies the line instead.
      std::size_t cut = what.find("] ");
      if (!what.empty() && what[0] == '[' && cut != std::string::npos) what = what.substr(cut + 2);
      cut = what.find(": ");
      if (what.compare(0, 11, "parse error") == 0 && cut != std::string::npos) what = what.substr(cut + 2);
      if (what.size() > 160) what = what.substr(0, 160) + "...";
      // Before the top array has opened, the text is taken as no JSON at all; after that, it is an
      // export damaged at this line.
      if (!result.recognised) NotFitbit("not JSON: " + what);
      else Fail(source->line, "the JSON is damaged here (" + what + ")");
    }
    return false;
  }
};

// "MM/DD/YY" (Fitbit's) or "MM/DD/YYYY"; a two-digit year is the one in
// 1980 ... 2079.
bool EntryDate(const std::string& text, int& day) {
  if ((text.size() != 8 && text.size() != 10) || text[2] != '/' || text[5] != '/') return false;
  int month = DigitsValue(std::string_view(text).substr(0, 2));
  int dayOfMonth = DigitsValue(std::string_view(text).substr(3, 2));
  int year = DigitsValue(std::string_view(text).substr(6));
  if (month < 0 || dayOfMonth < 0 || year < 0) return false;
  // So 15 becomes 2015, 79 becomes 2079 and 80 becomes 1980.
  if (text.size() == 8) year += year >= 80 ? 1900 : 2000;
  if (!ValidDay(year, month, dayOfMonth)) return false;
  day = year * 10000 + month * 100 + dayOfMonth;
  return true;
}

bool FitbitSax::Finish() {
  // An array of other records (steps, heart rate) is not a weight file.
  if (!entry.hasWeight || entry.date.empty()) {
    // With no entry accepted yet, the file is taken to be of another kind. Once one was good, a
    // gap is an error of this entry alone, named by its line.
    if (result.records == 0)
      return NotFitbit("its entries have no \"weight\" and \"date\"");
    return Fail(entry.line, "an entry without a \"weight\" and a \"date\"");
  }
  WeightSample sample;
  sample.line = entry.line;
  sample.value = entry.weight;
  if (!EntryDate(entry.date, sample.day))
    return Fail(entry.line, "the date \"" + entry.date.substr(0, 40) + "\" is not a date such as 05/18/15");
  // The time is optional: without one, sample.seconds keeps its default. A negative result from
  // ClockSeconds means the text is no time.
  if (!entry.time.empty() && (sample.seconds = ClockSeconds(entry.time)) < 0)
    return Fail(entry.line, "the time \"" + entry.time.substr(0, 40) + "\" is not a time such as 07:30:00");
  if (entry.unit.empty())
    sample.unit = unstated;
  else if (!ApplyUnitName(entry.unit, sample))
    return Fail(entry.line, "the unit \"" + entry.unit.substr(0, 40) + "\" is not kg or lb");
  ++result.records;
  (*sink)(sample);
  return true;
}

}  // namespace

// Samples reach the sink as their entries close, so some may have been handed over before an error
// further down is found; the caller has to look at the error as well.
AppExportRead ReadFitbitJson(const ByteReader& read, WeightUnit unstated, const SampleSink& sink) {
  JsonSource source;
  source.read = &read;
  FitbitSax sax;
  sax.source = &source;
  sax.sink = &sink;
  sax.unstated = unstated;
  sax.result.format = "Fitbit weight export";
  json::sax_parse(JsonCursor{&source}, JsonCursor{}, &sax);
  // Set after the parse and over its error: the parser saw only a text that broke off, and would
  // blame damaged JSON for it.
  if (source.failed) sax.result.error = "cannot be read to its end";
  else if (source.tooLarge) sax.result.error = "is larger than a Fitbit weight file can be (64 MiB)";
  return sax.result;
}
