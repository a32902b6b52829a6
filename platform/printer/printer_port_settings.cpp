// The port settings SCALEPAD_LPT1 .. SCALEPAD_COM2: what each maps its port
// to (a folder, a file, a device, a program or the spooler), LPT1's default,
// and the ports' state, loaded on first use.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/printer/printer_port_internal.h"

namespace ports::internal {

const char* const kSettings[kPortCount] = {"SCALEPAD_LPT1", "SCALEPAD_LPT2", "SCALEPAD_LPT3",
                                           "SCALEPAD_COM1", "SCALEPAD_COM2"};
PortState state[kPortCount];

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  struct passwd* user = getpwuid(getuid());
  return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/tmp";
}

// The user's documents folder as user-dirs.dirs names it (the file that
// xdg-user-dir reads), else ~/Documents.
std::string DocumentsFolder() {
  std::string home = HomeFolder();
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string file = (config != nullptr && config[0] == '/' ? std::string(config) : home + "/.config") +
                     "/user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    // A documents folder set to the home folder itself means there is none.
    if (value[0] == '/' && value != home) return value;
  }
  return home + "/Documents";
}

namespace {

// Splits "prog a 'b c' "d"" on blanks; quotes group, and are removed.
std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (char c : text) {
    if (quote != 0) {
      if (c == quote) quote = 0;
      else word += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// A relative path is taken from the folder the user started the program in
// (handed on to the programs loaded in its place), not from wherever the DOS
// current directory has moved the working directory since; "~/" is the home folder.
std::string Absolute(const std::string& path) {
  if (path[0] == '/') return path;
  if (path.rfind("~/", 0) == 0) return HomeFolder() + path.substr(1);
  std::string start = drives::StartFolder();
  if (start.empty()) return path;
  return start.back() == '/' ? start + path : start + "/" + path;
}

}  // namespace

Mapping DefaultFolderMapping() {
  Mapping map;
  map.kind = Kind::Folder;
  map.path = DocumentsFolder() + "/SCALEPAD";
  return map;
}

Mapping ReadMapping(int port) {
  Mapping map;
  const char* value = std::getenv(kSettings[port]);
  if (value == nullptr) {
    if (port != kLpt1) return map;
    std::string destination = DefaultDestination();
    if (!destination.empty()) {
      map.kind = Kind::Cups;
      map.destination = destination;
    } else {
      map = DefaultFolderMapping();
    }
    return map;
  }
  std::string text = value;
  if (text.empty()) return map;
  if (text[0] == '|') {
    map.argv = SplitArguments(std::string_view(text).substr(1));
    if (!map.argv.empty()) map.kind = Kind::Program;
    return map;
  }
  text = Absolute(text);
  struct stat st;
  bool exists = stat(text.c_str(), &st) == 0;
  if (text.back() == '/' || (exists && S_ISDIR(st.st_mode))) {
    map.kind = Kind::Folder;
    while (text.size() > 1 && text.back() == '/') text.pop_back();
  } else {
    map.kind = exists && S_ISCHR(st.st_mode) ? Kind::Device : Kind::File;
  }
  map.path = text;
  return map;
}

// The leftovers of the jobs of a port's folder or file.
void RemoveLeftoversOf(const Mapping& map) {
  if (map.kind == Kind::Folder) RemoveLeftoversIn(map.path, "SCALEPAD-", true);
  if (map.kind == Kind::File) RemoveLeftoversIn(Parent(map.path), BaseName(map.path) + ".part", false);
}

PortState* StateOf(int port) {
  if (port < 0 || port >= kPortCount) return nullptr;
  PortState& p = state[port];
  if (!p.loaded) {
    p.map = ReadMapping(port);
    p.loaded = true;
    RemoveLeftoversOf(p.map);
  }
  return &p;
}

}  // namespace ports::internal

namespace ports {

std::string PortLabel(int port) {
  if (port < 0 || port >= internal::kPortCount) return "";
  return std::string(internal::kSettings[port]).substr(std::string("SCALEPAD_").size());
}

}  // namespace ports
