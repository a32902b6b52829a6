/*
 * Turns the text of an input script into a flat list of events. Parse cuts the text into lines and
 * hands each to ParseLine, which chooses by the first word and appends no event, one, or several;
 * key names are looked up through KeyFromName. No state is kept between calls: results go into the
 * caller's vector, and the first bad line stops the work, leaving the events of earlier lines in
 * it.
 */
#include "platform/backends/headless/script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/input/keys.h"

namespace script {
namespace {

struct NamedKey {
  const char* name;
  int code;       // the character, or the scan code when extended
  bool extended;
};

// Names must be lower case here, because KeyFromName lowers the asked name before comparing. F2 to
// F9 are counted up from kF1, so those scan codes must be consecutive.
constexpr NamedKey kNamedKeys[] = {
    {"enter", 13, false},          {"esc", 27, false},          {"escape", 27, false},
    {"tab", 9, false},             {"backspace", 8, false},     {"space", 32, false},
    {"f1", keys::kF1, true},       {"f2", keys::kF1 + 1, true}, {"f3", keys::kF1 + 2, true},
    {"f4", keys::kF1 + 3, true},   {"f5", keys::kF1 + 4, true}, {"f6", keys::kF1 + 5, true},
    {"f7", keys::kF1 + 6, true},   {"f8", keys::kF1 + 7, true}, {"f9", keys::kF1 + 8, true},
    {"f10", keys::kF10, true},     {"home", keys::kHome, true}, {"up", keys::kUp, true},
    {"pgup", keys::kPgUp, true},   {"left", keys::kLeft, true}, {"right", keys::kRight, true},
    {"end", keys::kEnd, true},     {"down", keys::kDown, true}, {"pgdn", keys::kPgDn, true},
    {"ins", keys::kIns, true},     {"del", keys::kDel, true},
};

std::string Lower(std::string_view s) {
  std::string out(s);
  // Without the unsigned char cast, a byte above 127 could reach tolower as a negative value,
  // which is undefined.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    // Trailing blanks end with i == start and add nothing, so no word is ever empty and callers
    // may read its first character.
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

bool ParseInt(std::string_view s, int low, int high, int& value) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The end test refuses trailing characters: "12x" stops at the x. On failure `value` keeps what
  // it had.
  if (ec != std::errc() || end != s.data() + s.size() || v < low || v > high) return false;
  value = v;
  return true;
}

bool ParseButton(std::string_view word, int& mask) {
  std::string w = Lower(word);
  if (w == "left") mask = 1;
  else if (w == "right") mask = 2;
  else if (w == "middle") mask = 4;
  else return false;
  return true;
}

// The text after the command word and one separating blank, as typed.
std::string_view Argument(std::string_view line, std::string_view command) {
  // Only the length of `command` counts, so `line` must already begin with it. One blank is
  // dropped: "type", two blanks and "a" types a blank, then a.
  std::string_view rest = line.substr(command.size());
  if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
  return rest;
}

bool TextKeys(std::string_view text, std::vector<std::string>& keys, std::string& error) {
  // As unsigned char, bytes above 127 fail the > 126 test instead of turning negative.
  for (unsigned char c : text) {
    if (c < 32 || c > 126) {
      error = "only printable ASCII characters can be typed";
      return false;
    }
    keys.emplace_back(1, static_cast<char>(c));
  }
  if (keys.empty()) {
    error = "no text to type";
    return false;
  }
  return true;
}

bool ParseLine(std::string_view line, int number, std::vector<Event>& events, std::string& error) {
  std::vector<std::string_view> words = Words(line);
  if (words.empty() || words[0][0] == '#') return true;
  // The command word starts the line (leading blanks allowed).
  line.remove_prefix(line.find(words[0]));
  std::string command = Lower(words[0]);
  Event event;
  event.line = number;

  if (command == "type" || command == "ahead") {
    std::vector<std::string> keys;
    if (!TextKeys(Argument(line, words[0]), keys, error)) return false;
    // "ahead ab" makes one event holding both keys, so they arrive together; "type ab" makes two
    // Key events, delivered one by one.
    if (command == "ahead") {
      event.kind = EventKind::Ahead;
      event.keys = std::move(keys);
      events.push_back(std::move(event));
    } else {
      for (std::string& k : keys) {
        event.kind = EventKind::Key;
        event.keys = {std::move(k)};
        // Pushed as a copy, since `event` is reused with the same line number for the next
        // character.
        events.push_back(event);
      }
    }
    return true;
  }
  if (command == "key") {
    std::string k;
    if (words.size() != 2 || !KeyFromName(words[1], k)) {
      error = "unknown key name";
      return false;
    }
    event.kind = EventKind::Key;
    event.keys = {k};
  } else if (command == "click" || command == "move") {
    size_t maxWords = command == "click" ? 4 : 3;
    // The count is tested first, so words[1] and words[2] exist when they are read.
    if (words.size() < 3 || words.size() > maxWords || !ParseInt(words[1], 0, 639, event.x) ||
        !ParseInt(words[2], 0, 479, event.y)) {
      error = "expected X (0..639) and Y (0..479)";
      return false;
    }
    event.kind = command == "click" ? EventKind::Click : EventKind::Move;
    event.buttons = 1;
    if (words.size() == 4 && !ParseButton(words[3], event.buttons)) {
      error = "the button is left, right or middle";
      return false;
    }
  } else if (command == "down" || command == "up") {
    event.kind = command == "down" ? EventKind::Down : EventKind::Up;
    event.buttons = 1;
    if (words.size() > 2 || (words.size() == 2 && !ParseButton(words[1], event.buttons))) {
      error = "the button is left, right or middle";
      return false;
    }
  } else if (command == "wait") {
    char* end = nullptr;
    std::string arg = words.size() == 2 ? std::string(words[1]) : std::string();
    double s = arg.empty() ? -1 : std::strtod(arg.c_str(), &end);
    // The empty test must come first: `end` is still null when strtod was not called. strtod also
    // accepts "inf" and "nan", hence isfinite; "1.5s" leaves `end` at the s and is refused.
    if (arg.empty() || *end != '\0' || !std::isfinite(s) || s < 0 || s > 86400) {
      error = "expected a number of seconds (0..86400)";
      return false;
    }
    event.kind = EventKind::Wait;
    event.seconds = s;
  } else if (command == "snapshot") {
    // The name is later joined to the snapshot folder, so slashes and a leading dot are refused.
    bool ok = words.size() == 2 && words[1][0] != '.';
    if (ok)
      for (char c : words[1])
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') ok = false;
    if (!ok) {
      error = "a snapshot name is letters, digits, '_', '-' and '.'";
      return false;
    }
    event.kind = EventKind::Snapshot;
    event.name = std::string(words[1]);
  } else {
    error = "unknown command";
    return false;
  }
  events.push_back(std::move(event));
  return true;
}

}  // namespace

bool KeyFromName(std::string_view name, std::string& key) {
  std::string n = Lower(name);
  // "Alt+f" and "ALT+F" both become "alt+f", and AltLetter gets 'F'. "alt+1" falls through to the
  // table and fails there.
  if (n.size() == 5 && n.compare(0, 4, "alt+") == 0 && n[4] >= 'a' && n[4] <= 'z') {
    key = keys::AltLetter(static_cast<char>(n[4] - 'a' + 'A'));
    return true;
  }
  for (const NamedKey& k : kNamedKeys) {
    if (n == k.name) {
      key = k.extended ? keys::Extended(k.code) : std::string(1, static_cast<char>(k.code));
      return true;
    }
  }
  return false;
}

bool Parse(std::string_view text, std::vector<Event>& events, int& errorLine, std::string& error) {
  events.clear();
  int number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // A carriage return left on the line would be refused as text or spoil the last word.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank and comment lines count too, so the number matches the script's own lines.
    ++number;
    if (!ParseLine(line, number, events, error)) {
      errorLine = number;
      return false;
    }
    // A last line without a newline has end == size, so this steps past the end and stops the
    // loop.
    pos = end + 1;
  }
  return true;
}

}  // namespace script
