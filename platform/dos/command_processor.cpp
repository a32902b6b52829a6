// A command processor of our own: a command line names a program (or a
// batch file) and its tail. No host shell ever sees the line.
//
// A batch file is read line by line: drive changes ("C:"), "CD path" and
// program lines run in turn; other lines are skipped. A program line that
// has more program lines after it runs as a child and the batch goes on when
// it ends (when the last program it loads in its place ends), with the
// screen, the input and the directories it left; the last one runs in place
// of this program.
#include "platform/dos/command_processor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/control.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "platform/loader/program_loader.h"
#include "platform/loader/state_handoff.h"

namespace commands {
namespace {

constexpr int kMaxBatchDepth = 8;

bool Exists(const std::string& hostFile) {
  struct stat st {};
  return stat(hostFile.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWith(const std::string& s, const char* suffix) {
  std::string x = suffix;
  return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

// A batch line split into its command word and the rest.
void SplitCommand(std::string_view line, std::string& word, std::string& rest) {
  size_t i = 0;
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  size_t start = i;
  while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  word = std::string(line.substr(start, i - start));
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  rest = std::string(line.substr(i));
  while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
}

bool IsDriveChange(const std::string& word, const std::string& rest) {
  return rest.empty() && word.size() == 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0]));
}

// "CD path", "CHDIR path", "CD\", "CD..": the directory named, or false.
bool DirectoryChange(const std::string& word, const std::string& rest, std::string& path) {
  std::string w = drives::UpperName(word);
  for (const char* command : {"CHDIR", "CD"}) {
    size_t n = std::string(command).size();
    if (w.compare(0, n, command) != 0) continue;
    std::string after = word.substr(n);
    if (!after.empty() && after[0] != '\\' && after[0] != '.' && after[0] != '/') continue;
    path = after.empty() ? rest : after + (rest.empty() ? "" : " " + rest);
    return !path.empty();
  }
  return false;
}

bool Skipped(const std::string& word) {
  std::string w = drives::UpperName(word);
  return w.empty() || w == "REM" || w.rfind("::", 0) == 0 || w == "ECHO" || w.rfind("ECHO.", 0) == 0 ||
         w == "PAUSE" || w == "CLS" || w == "SET" || w == "PATH" || w == "PROMPT";
}

std::vector<std::string> BatchLines(const std::string& hostFile) {
  std::ifstream in(hostFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(text, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t eof = line.find('\x1a');  // Ctrl-Z ends a DOS text file
    if (eof != std::string::npos) {
      lines.push_back(line.substr(0, eof));
      break;
    }
    if (!line.empty() && line[0] == '@') line.erase(0, 1);
    lines.push_back(line);
  }
  return lines;
}

void RunBatch(const std::string& hostFile, int depth);

// One program line of a batch. `last`: no program line follows.
void RunBatchProgram(const std::string& word, const std::string& rest, bool last, int depth) {
  Program program;
  if (FindProgram(word, program, HasExtension(word)) != 0) {
    std::fprintf(stderr, "%s: bad command or file name\n", word.c_str());
    return;
  }
  if (program.batch) {  // DOS hands control to the other batch file for good
    RunBatch(program.hostFile, depth + 1);
    return;
  }
  dos::CloseAll();
  int err = last ? handoff::ExecInPlace(program.executable, SplitWords(rest))
                 : handoff::RunChild(program.executable, SplitWords(rest));
  if (err != 0) std::fprintf(stderr, "%s: cannot be started (%s)\n", word.c_str(), std::strerror(err));
}

void RunBatch(const std::string& hostFile, int depth) {
  if (depth > kMaxBatchDepth) {
    std::fprintf(stderr, "batch files call each other too deep\n");
    control::EndProgram(0);
  }
  std::vector<std::string> lines = BatchLines(hostFile);
  // Which lines are programs, to know the last one.
  std::vector<bool> program(lines.size(), false);
  size_t lastProgram = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string word, rest, path;
    SplitCommand(lines[i], word, rest);
    program[i] = !Skipped(word) && !IsDriveChange(word, rest) && !DirectoryChange(word, rest, path);
    if (program[i]) lastProgram = i;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string word, rest, path;
    SplitCommand(lines[i], word, rest);
    if (program[i]) {
      RunBatchProgram(word, rest, i == lastProgram, depth);
      continue;
    }
    dos::ErrorTrap trap;  // a failing line is reported and the batch goes on
    if (IsDriveChange(word, rest)) {
      dos::SetCurrentDrive(std::toupper(static_cast<unsigned char>(word[0])) - 'A');
      if (trap.code != 0) std::fprintf(stderr, "%s: invalid drive specification\n", word.c_str());
    } else if (DirectoryChange(word, rest, path)) {
      dos::ChangeDirectory(path);
      if (trap.code != 0) std::fprintf(stderr, "%s: invalid directory\n", path.c_str());
    }
  }
  control::EndProgram(0);
}

}  // namespace

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool HasExtension(std::string_view dosName) {
  size_t slash = dosName.find_last_of("\\/:");
  std::string_view last = slash == std::string_view::npos ? dosName : dosName.substr(slash + 1);
  return last.find('.') != std::string_view::npos && last != "." && last != "..";
}

int FindProgram(std::string_view dosName, Program& program, bool extensionGiven) {
  std::vector<std::string> candidates;
  if (extensionGiven) {
    candidates.emplace_back(dosName);
  } else {
    candidates.push_back(std::string(dosName) + ".EXE");
    candidates.push_back(std::string(dosName) + ".BAT");
  }
  for (const std::string& name : candidates) {
    std::optional<std::string> file;
    {
      dos::ErrorTrap trap;  // an unmapped drive is just "not found" here
      file = dos::HostPath(name);
    }
    if (!file || !Exists(*file)) continue;
    program.hostFile = *file;
    program.batch = EndsWith(drives::UpperName(name), ".BAT");
    program.executable = program.batch ? "" : handoff::Executable(*file);
    if (!program.batch && program.executable.empty()) return dos::kPermissionDenied;
    return 0;
  }
  return dos::kFileNotFound;
}

}  // namespace commands

namespace loader {

void RunCommandLine(std::string_view commandLine) {
  std::string word, rest;
  commands::SplitCommand(commandLine, word, rest);
  commands::Program program;
  int error = word.empty() ? dos::kFileNotFound
                           : commands::FindProgram(word, program, commands::HasExtension(word));
  if (error != 0) {
    dos::RaiseError(error);
    return;
  }
  dos::CloseAll();
  if (program.batch) commands::RunBatch(program.hostFile, 1);
  int err = handoff::ExecInPlace(program.executable, commands::SplitWords(rest));
  dos::RaiseError(dos::ErrorFromErrno(err));
}

}  // namespace loader
