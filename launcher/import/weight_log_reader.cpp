// Reading a weight log as a stream: the kind of file from its first bytes,
// the separator, and the rows through libcsv, fed one file line at a time so
// that each row knows the line it began on.
#include <csv.h>

#include <memory>

#include "launcher/import/weight_log_reading.h"

namespace {

constexpr std::size_t kSeparatorSearchBytes = 1u << 20;
constexpr std::size_t kLongestRow = 1u << 20;

void AddCell(void* text, std::size_t length, void* data) {
  auto* r = static_cast<Reading*>(data);
  if (r->cellCount == r->cells.size()) r->cells.emplace_back();
  std::string& cell = r->cells[r->cellCount++];
  if (text == nullptr) cell.clear();
  else cell.assign(static_cast<const char*>(text), length);
}

void EndRow(int, void* data) {
  auto* r = static_cast<Reading*>(data);
  r->rowOpen = false;
  r->rowBytes = 0;
  if (!r->stop) ProcessRow(*r);
  r->cellCount = 0;
}

int OnlySpace(unsigned char c) { return c == ' '; }

// The separator of the first line that has one and is not blank or a
// comment: the most frequent of tab, semicolon and comma outside quotes (a
// tie goes to the semicolon over the comma, which may be a decimal comma).
// 0 while no such line is complete and more bytes may come.
unsigned char Separator(std::string_view text, bool all) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos && !all) return 0;
    std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (!Blank(line) && line[0] != '#') {
      int tabs = 0, semicolons = 0, commas = 0;
      bool quoted = false;
      for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        tabs += c == '\t', semicolons += c == ';', commas += c == ',';
      }
      if (tabs > 0 && tabs >= semicolons && tabs >= commas) return '\t';
      if (semicolons > 0 && semicolons >= commas) return ';';
      if (commas > 0) return ',';
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return all ? ',' : 0;
}

// Lines end at LF, CR LF or a lone CR (as libcsv ends its rows), each
// possibly split between two pieces.
void FeedLines(Reading& r, std::string_view data) {
  std::size_t at = 0;
  while (at < data.size() && !r.stop) {
    std::size_t stop = at;
    while (stop < data.size() && data[stop] != '\n' && data[stop] != '\r') ++stop;
    if (stop == data.size()) stop = std::string_view::npos;
    std::size_t end = stop == std::string_view::npos ? data.size() : stop + 1;
    std::string_view piece = data.substr(at, end - at);
    bool ends = stop != std::string_view::npos;
    bool restOfCrLf = r.afterCr && piece == "\n";
    // A line may come in several pieces: it is blank when all of them are.
    if (!Blank(piece)) {
      if (!r.rowOpen) r.rowOpen = true, r.rowLine = r.line;
      r.lineHasText = true;
    } else if (ends && !restOfCrLf && !r.lineHasText && !r.rowOpen) {
      r.blankSeen = true;
    }
    // A row of a weight log is short: a longer one (a giant quoted cell,
    // say) is refused before it fills the memory.
    if (r.rowOpen && (r.rowBytes += piece.size()) > kLongestRow) {
      RefuseLog(r, AtLine(r.rowLine) + "a row of more than 1 MiB: this is not a weight log");
      return;
    }
    if (csv_parse(&r.parser, piece.data(), piece.size(), AddCell, EndRow, &r) != piece.size())
      RefuseLog(r, AtLine(r.line) + "the file cannot be read as CSV");
    if (ends && !restOfCrLf) ++r.line, r.lineHasText = false;
    if (!piece.empty()) r.afterCr = piece.back() == '\r';
    at = end;
  }
}

// What the first bytes say of the file as a whole; false when it is refused.
bool CheckStart(Reading& r) {
  std::string_view head = r.head;
  if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF") {
    RefuseLog(r, "the file is in UTF-16: save it as UTF-8 or plain text");
    return false;
  }
  if (head.substr(0, 3) == "\xEF\xBB\xBF") r.head.erase(0, 3);
  head = r.head;
  std::size_t first = head.find_first_not_of(" \t\r\n");
  char c = first == std::string_view::npos ? 0 : head[first];
  if (head.substr(0, 4) == "PK\x03\x04")
    RefuseLog(r, "this is a zip archive without an Apple Health export or Fitbit weight files in it");
  else if (c == '<')
    RefuseLog(r, "this is an XML file that is not an Apple Health export (export.xml)");
  else if (c == '{' || c == '[')
    RefuseLog(r, "this is a JSON file that is not a Fitbit weight export (weight-YYYY-MM-DD.json)");
  return !r.stop;
}

void Begin(Reading& r, bool all) {
  all = all || r.head.size() >= kSeparatorSearchBytes;
  if (!r.begun) {
    // The kind of file shows in its first bytes and its first character.
    std::string_view text = r.head;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (!all && (r.head.size() < 4 || Blank(text))) return;
    r.begun = true;
    if (!CheckStart(r)) return;
  }
  unsigned char separator = Separator(r.head, all);
  if (separator == 0) return;
  if (csv_init(&r.parser, 0) != 0) {
    RefuseLog(r, "the file cannot be read as CSV (out of memory)");
    return;
  }
  csv_set_delim(&r.parser, separator);
  if (separator == '\t') csv_set_space_func(&r.parser, OnlySpace);
  r.parserReady = true;
  std::string head = std::move(r.head);
  r.head.clear();
  FeedLines(r, head);
}

void Feed(Reading& r, std::string_view piece) {
  if (r.parserReady) {
    FeedLines(r, piece);
    return;
  }
  r.head.append(piece);
  Begin(r, false);
}

WeightLog Finish(Reading& r) {
  if (!r.stop && !r.parserReady) Begin(r, true);
  if (r.parserReady) {
    if (!r.stop && csv_fini(&r.parser, AddCell, EndRow, &r) != 0) RefuseLog(r, "the file cannot be read as CSV");
    csv_free(&r.parser);
  }
  if (r.stop) return std::move(r.log);
  if (!r.tableFound) {
    RefuseLog(r, NoTableMessage(r));
    return std::move(r.log);
  }
  TakeDays(r);
  return std::move(r.log);
}

}  // namespace

std::string QuotedCell(std::string_view text) {
  std::string shown = ShownText(text.substr(0, 40));
  return "\"" + shown + (text.size() > 40 ? "...\"" : "\"");
}

bool Blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string AtLine(long line) { return "line " + std::to_string(line) + ": "; }

void RefuseLog(Reading& r, const std::string& message) {
  if (r.stop) return;
  r.log.error = message;
  r.stop = true;
}

WeightLog ReadWeightLog(const LogPieces& next, const LogOptions& options) {
  auto r = std::make_unique<Reading>();
  r->options = options;
  r->collectors[kMonthFirst] = StartDays(options.today);
  r->collectors[kDayFirst] = StartDays(options.today);
  for (;;) {
    std::string_view piece;
    std::string why;
    if (!next(piece, why)) {
      RefuseLog(*r, "the file " + why);
      break;
    }
    if (piece.empty()) break;
    Feed(*r, piece);
    if (r->stop) break;
  }
  return Finish(*r);
}

WeightLog ReadWeightLog(std::string_view bytes, const LogOptions& options) {
  bool given = false;
  return ReadWeightLog(
      [&](std::string_view& piece, std::string&) {
        piece = given ? std::string_view() : bytes;
        given = true;
        return true;
      },
      options);
}
