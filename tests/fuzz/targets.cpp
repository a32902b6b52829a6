// The readers of outside data, each run in-process on one input: the input
// becomes the file the reader opens (on a drive C of a scratch folder), and
// the reader runs as the program runs it, headless where a screen is needed.
// Included by the fuzzing entry and by the regression replay test.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/daily.h"
#include "core/error_handler.h"
#include "core/state.h"
#include "database/database.h"
#include "database/synchronise.h"
#include "launcher/import/app_exports.h"
#include "launcher/import/weight_log.h"
#include "platform/video/code_page.h"
#include "platform/control.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "platform/dos/fault_injection.h"
#include "platform/host.h"
#include "platform/printer/printer_kit.h"
#include "platform/backends/sdl/window_state.h"
#include "platform/backends/headless/script.h"
#include "platform/loader/state_handoff.h"

namespace fuzz_targets {

namespace {

// A scratch drive C for the whole process, mapped before the first use.
const std::string& Scratch() {
  static const std::string root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "scalepad-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::filesystem::create_directories(pattern + "/C/BRODMARK/SCALEPAD");
    std::ofstream(pattern + "/C/BRODMARK/SCALEPAD/SCALEPAD.EXE");
    setenv("SCALEPAD_DRIVE_C", (pattern + "/C").c_str(), 1);
    setenv("SCALEPAD_DRIVE_A", "", 1);
    setenv("SCALEPAD_VIDEO", "headless", 1);
    setenv("SCALEPAD_MOUSE", "none", 1);
    setenv("SCALEPAD_LPT1", "", 1);
    setenv("SCALEPAD_DATE", "06-16-1995", 1);
    unsetenv("SCALEPAD_INPUT");  // an empty script: the first wait ends the run
    unsetenv("SCALEPAD_SNAPSHOTS");
    unsetenv("SCALEPAD_FAULT_AT");
    unsetenv("SCALEPAD_CRASH_AT");
    return pattern;
  }();
  return root;
}

void Put(const std::string& relative, const uint8_t* data, size_t size) {
  std::ofstream out(Scratch() + "/C/" + relative, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Runs `body` as the main program would: its error handler installed, drive C
// current at its root, every end of the program caught here.
void AsProgram(const std::function<void()>& body) {
  static char name[] = "SCALEPAD.EXE";
  static char* argv[] = {name, nullptr};
  fault::Reload();
  if (chdir((Scratch() + "/C").c_str()) != 0) std::abort();
  drives::Reload();
  host::Start(1, argv, "SCALEPAD.EXE");
  control::RunProgram([&] {
    InstallErrorHandler();
    dos::SetCurrentDrive(2);
    dos::ChangeDirectory("\\");
    body();
  });
  dos::CloseAll();
}

}  // namespace

// SCALEPAD.DTA through LoadDatabase, then every value it filled is used.
int Database(const uint8_t* data, size_t size) {
  Scratch();
  Put("SCALEPAD.DTA", data, size);
  AsProgram([] {
    exampleDatabase = 0;
    LoadDatabase();
    volatile float sum = goalWeight;
    for (int i = 1; i <= recordCount; ++i) sum = sum + weights.at(size_t(i)) + dayNumbers.at(size_t(i));
    (void)sum;
  });
  return 0;
}

// SCALEPAD.DTA through the daily check (dropping a mark, the calendar check,
// the once-a-day notice), in and out of menu mode.
int DailyCheckReads(const uint8_t* data, size_t size) {
  Scratch();
  Put("SCALEPAD.DTA", data, size);
  for (int menu : {0, 1}) {
    AsProgram([menu] {
      menuMode = menu;
      todayRecorded = 0;
      DailyCheck();
    });
    menuMode = 0;
    Put("SCALEPAD.DTA", data, size);
  }
  return 0;
}

// Sequential text read by items (SAVEDIR.TMP) and by whole lines
// (AUTOEXEC.BAT), to the end of the file.
int TextItems(const uint8_t* data, size_t size) {
  Scratch();
  Put("SAVEDIR.TMP", data, size);
  AsProgram([] {
    for (bool items : {true, false}) {
      dos::ErrorTrap trap;
      if (!dos::Open(2, "C:\\SAVEDIR.TMP", dos::OpenMode::Input)) return;
      std::string text;
      for (int guard = 0; guard < 100000 && !dos::AtEnd(2); ++guard) {
        bool ok = items ? dos::ReadItem(2, text) : dos::ReadLine(2, text);
        if (!ok) break;
        // What a reader does next with the text: use it as a DOS path.
        (void)dos::HostPath(text);
      }
      dos::Close(2);
    }
  });
  return 0;
}

// The hand-off state file: the reader must refuse or take it, never misread.
int HandoffState(const uint8_t* data, size_t size) {
  Scratch();
  std::string folder = Scratch() + "/state";
  std::filesystem::create_directories(folder);
  std::string path = folder + "/state.bin";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  chmod(path.c_str(), 0600);
  // The token the file would carry: the 32 bytes after magic, version and
  // size, so that inputs with a matching token reach the parts' reader.
  std::string token(32, '\0');
  for (size_t i = 0; i < 32 && 20 + i < size; ++i) token[i] = static_cast<char>(data[20 + i]);
  handoff::Parts parts;
  std::string why;
  handoff::Take(path, token, parts, why);
  std::filesystem::remove(path);
  return 0;
}

// The headless input script's parser.
int InputScript(const uint8_t* data, size_t size) {
  std::vector<script::Event> events;
  int line = 0;
  std::string error;
  script::Parse(std::string_view(reinterpret_cast<const char*>(data), size), events, line, error);
  return 0;
}

// PRINTDRV.LIB through the printer kit's library reader: open it, then load
// a driver named by the input's first line.
int PrinterLibrary(const uint8_t* data, size_t size) {
  Scratch();
  Put("PRINTDRV.LIB", data, size);
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string driver = input.substr(0, std::min<size_t>(input.find('\n'), 12));
  AsProgram([&] {
    printkit::Reset();
    printkit::InitGraphicsKernel();
    printkit::SelectDisplayType(printkit::kDisplayVga640x480x16);
    if (printkit::OpenDriverLibrary("C:\\PRINTDRV.LIB", 1, 0, 0) != 0) return;
    for (const std::string& name : {driver, std::string("HPLJ300.PRD"), std::string("EPSON9.PRD")}) {
      printkit::PrinterDriver loaded;
      if (printkit::LoadDriver(name, loaded) == 0) {
        int w = 0, h = 0;
        printkit::SelectDriver(loaded);
        printkit::GetPrintableSize(w, h);
      }
    }
  });
  return 0;
}

// The diskette's database of a merge: the input is B:\SCALEPAD.DTA and a
// script answers "B"; the local database is a whole one of Ann's each
// time. Whatever the diskette holds, the local file stays a database whose
// record 1 names an end inside it.
int DisketteDatabase(const uint8_t* data, size_t size) {
  Scratch();
  const std::string b = Scratch() + "/B", c = Scratch() + "/C";
  std::filesystem::create_directories(b);
  {
    std::ofstream out(b + "/SCALEPAD.DTA", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::string local = " 6             " " 150           " "Ann            ";
  for (const char* day : {"06-10-1995 151 ", "06-12-1995 150 ", "06-14-1995   0 "}) local += day;
  std::ofstream(c + "/SCALEPAD.DTA", std::ios::binary | std::ios::trunc) << local;
  std::filesystem::remove(c + "/SCALEPAD.BKK");
  std::filesystem::remove(c + "/BRODMARK.$$$");
  std::ofstream(Scratch() + "/merge.script", std::ios::trunc) << "type B\nkey Enter\nkey Enter\nkey Enter\n";
  setenv("SCALEPAD_DRIVE_B", b.c_str(), 1);
  setenv("SCALEPAD_INPUT", (Scratch() + "/merge.script").c_str(), 1);
  AsProgram([] { SynchroniseDatabases(); });
  unsetenv("SCALEPAD_INPUT");
  setenv("SCALEPAD_DRIVE_B", "", 1);
  std::ifstream in(c + "/SCALEPAD.DTA", std::ios::binary);
  std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const long last = after.size() >= 15 ? std::strtol(after.substr(0, 15).c_str(), nullptr, 10) : 0;
  if (after.size() % 15 != 0 || last < 3 || static_cast<size_t>(last) * 15 > after.size()) std::abort();
  return 0;
}

// PRINTERS.TXT as the print program's driver list reads it: records of 71
// bytes from the list's file, control characters shown as blanks, the
// driver column (columns 39-50) without its blanks; each name is then only
// looked up in the distribution's PRINTDRV.LIB.
int PrinterList(const uint8_t* data, size_t size) {
  Scratch();
  static const std::string library = [] {
    std::ifstream in(std::filesystem::path(SCALEPAD_SOURCE_DIR) / "tests/fuzz/data/PRINTDRV.LIB", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  Put("BRODMARK/SCALEPAD/PRINTERS.TXT", data, size);
  Put("BRODMARK/SCALEPAD/PRINTDRV.LIB", reinterpret_cast<const uint8_t*>(library.data()), library.size());
  AsProgram([] {
    dos::ErrorTrap trap;
    const char* list = "c:\\brodmark\\scalepad\\printers.txt";
    dos::Open(1, list, dos::OpenMode::Input);
    dos::Close(1);
    if (!dos::Open(1, list, dos::OpenMode::Random, 71)) return;
    std::vector<std::string> names;
    for (int number = 1; number <= 922; ++number) {
      std::string record;
      dos::GetRecord(1, number, record);
      record.resize(71, ' ');
      for (char& ch : record)
        if (static_cast<unsigned char>(ch) < 32) ch = ' ';
      std::string name;
      for (char ch : record.substr(38, 12))
        if (ch != ' ') name += ch;
      if (!name.empty() && names.size() < 40 && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
    }
    dos::Close(1);
    printkit::Reset();
    printkit::InitGraphicsKernel();
    printkit::SelectDisplayType(printkit::kDisplayVga640x480x16);
    if (printkit::OpenDriverLibrary("c:\\brodmark\\scalepad\\PRINTDRV.LIB", 1, 0, 0) != 0) std::abort();
    for (const std::string& name : names) {
      printkit::PrinterDriver loaded;
      if (printkit::LoadDriver(name, loaded) == 0) printkit::SelectDriver(loaded);
    }
  });
  return 0;
}

// A weight log kept in another app, through the reader and the merge into a
// database of Ann's: the log read in small pieces reads as it does whole,
// the merged file is whole records, its record 1 names its end, and the days
// it holds (the no-weight mark's too) are in date order.
int WeightLogImport(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (WeightUnit unit : {WeightUnit::Unknown, WeightUnit::Kilograms}) {
    const LogOptions options{unit, unit == WeightUnit::Kilograms ? 'D' : char(0), 20240616};
    WeightLog log = ReadWeightLog(bytes, options);
    size_t at = 0;
    WeightLog pieces = ReadWeightLog(
        [&](std::string_view& piece, std::string&) {
          piece = bytes.substr(std::min(at, bytes.size()), 7);
          at += 7;
          return true;
        },
        options);
    if (pieces.error != log.error || pieces.days.size() != log.days.size() || pieces.weightsRead != log.weightsRead)
      std::abort();
    for (char c : log.error)
      if (static_cast<unsigned char>(c) < 0x20) std::abort();  // messages show control bytes escaped
    for (size_t i = 1; i < log.days.size(); ++i)
      if (log.days[i - 1].day >= log.days[i].day) std::abort();
    std::vector<std::string> records = {" 6             ", " 150           ", "Ann            ",
                                        "06-10-1995 151 ", "06-12-1995 150 ", "06-14-1995 0   "};
    LogMerge merge = MergeWeightLog(records, log.days);
    const long last = std::strtol(merge.bytes.substr(0, 15).c_str(), nullptr, 10);
    if (merge.bytes.size() % 15 != 0 || static_cast<size_t>(last) * 15 != merge.bytes.size()) std::abort();
    // The no-weight mark is a day like the others: kept once, in date order.
    int previous = 0, marks = 0;
    for (size_t record = 45; record < merge.bytes.size(); record += 15) {
      int day = DayFromRecordDate(merge.bytes.substr(record, 10));
      if (day <= previous) std::abort();
      previous = day;
      if (merge.bytes.substr(record, 15) == records.back()) ++marks;
    }
    if (marks != 1) std::abort();
  }
  return 0;
}

namespace {

// An app export's reader over the input, read whole and again seven bytes
// at a time: every weight is a real day in a known unit from a file line,
// the records counted are the weights handed on, and the pieces the stream
// comes in change neither the weights nor whether the file is refused.
using AppExportReader = AppExportRead (*)(const ByteReader&, const SampleSink&);

// A sink that checks each weight and keeps it as text.
SampleSink CheckedSink(std::vector<std::string>& samples) {
  return [&samples](const WeightSample& s) {
    if (!ValidDay(s.day / 10000, s.day / 100 % 100, s.day % 100)) std::abort();
    if (s.unit == WeightUnit::Unknown || !std::isfinite(s.value) || s.line < 1) std::abort();
    if (s.seconds < -1 || s.seconds >= 86400) std::abort();
    samples.push_back(std::to_string(s.day) + " " + std::to_string(s.seconds) + " " + std::to_string(s.value) +
                      " " + std::to_string(s.line));
  };
}

void CheckRead(const AppExportRead& result, const std::vector<std::string>& samples) {
  if (result.records != long(samples.size()) || result.error.size() > 400) std::abort();
}

std::vector<std::string> ReadSamples(AppExportReader reader, const ByteReader& read, AppExportRead& result) {
  std::vector<std::string> samples;
  result = reader(read, CheckedSink(samples));
  CheckRead(result, samples);
  return samples;
}

void AppExportStream(AppExportReader reader, const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  AppExportRead whole, pieces;
  std::vector<std::string> all = ReadSamples(reader, BytesReader(bytes), whole);
  size_t at = 0;
  ByteReader seven = [&](char* buffer, size_t capacity) -> long {
    size_t n = std::min({capacity, size_t(7), bytes.size() - at});
    std::copy(bytes.begin() + long(at), bytes.begin() + long(at + n), buffer);
    at += n;
    return long(n);
  };
  std::vector<std::string> parts = ReadSamples(reader, seven, pieces);
  // (The XML parser may name a fault differently when it comes in pieces.)
  if (parts != all || pieces.error.empty() != whole.error.empty()) {
    std::fprintf(stderr, "whole: %zu samples, \"%s\"\npieces: %zu samples, \"%s\"\n", all.size(),
                 whole.error.c_str(), parts.size(), pieces.error.c_str());
    std::abort();
  }
}

AppExportRead FitbitInPounds(const ByteReader& read, const SampleSink& sink) {
  return ReadFitbitJson(read, WeightUnit::Pounds, sink);
}

}  // namespace

// Apple Health's export.xml.
int HealthXml(const uint8_t* data, size_t size) {
  AppExportStream(ReadAppleHealthXml, data, size);
  return 0;
}

// Fitbit's weight JSON.
int FitbitJson(const uint8_t* data, size_t size) {
  AppExportStream(FitbitInPounds, data, size);
  return 0;
}

// A file handed to `scalepad --import`, told apart by its shape (a zip
// archive above all): the same checks on every weight it yields.
int AppExportFile(const uint8_t* data, size_t size) {
  Scratch();
  Put("export.bin", data, size);
  std::vector<std::string> samples;
  CheckRead(ReadAppExport(Scratch() + "/C/export.bin", CheckedSink(samples)), samples);
  return 0;
}

// The window's state file and a name given in UTF-8: a place read back is
// one that writes and reads back the same; a name taken into the code page
// is one byte a character and comes back as the same UTF-8.
int WindowText(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  windowstate::Place p = windowstate::FromText(text);
  if (p.known) {
    windowstate::Place q = windowstate::FromText(windowstate::Text(p));
    if (!q.known || q.x != p.x || q.y != p.y || q.width != p.width || q.height != p.height ||
        q.maximized != p.maximized || q.fullscreen != p.fullscreen)
      std::abort();
  }
  std::string bytes;
  std::u32string characters;
  if (codepage::FromUtf8(text, bytes)) {
    if (!codepage::DecodeUtf8(text, characters) || characters.size() != bytes.size()) std::abort();
    if (codepage::ToUtf8(bytes) != text) std::abort();
  }
  return 0;
}

struct Target {
  const char* name;
  int (*run)(const uint8_t*, size_t);
};

inline const Target kTargets[] = {
    {"database", Database},         {"daily_check", DailyCheckReads}, {"text_items", TextItems},
    {"handoff_state", HandoffState}, {"input_script", InputScript},   {"printer_library", PrinterLibrary},
    {"diskette_database", DisketteDatabase}, {"printer_list", PrinterList},
    {"weight_log", WeightLogImport}, {"health_xml", HealthXml}, {"fitbit_json", FitbitJson},
    {"app_export_file", AppExportFile}, {"window_text", WindowText},
};

}  // namespace fuzz_targets
