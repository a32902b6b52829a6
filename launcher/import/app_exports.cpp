// Which app export a path holds, told by the file's own first bytes (a zip
// archive, XML, JSON) or by a folder's file names, and read as that.
#include "launcher/import/app_exports.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "launcher/import/app_export_sources.h"
#include "platform/dos/host_reading.h"

namespace {

constexpr std::size_t kHeadBytes = 4096;
// Takeout/Fitbit/Global Export Data/weight-....json lies three folders down.
constexpr int kFolderDepth = 6;

enum class Shape { Other, Zip, Xml, Json };

Shape ShapeOf(std::string_view head) {
  // The first signature opens an archive with entries, the second an empty one.
  if (head.substr(0, 4) == std::string_view("PK\x03\x04", 4) || head.substr(0, 4) == std::string_view("PK\x05\x06", 4))
    return Shape::Zip;
  // Only this view skips the UTF-8 byte order mark; the parser still receives it with the rest of
  // the head.
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  std::size_t first = head.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return Shape::Other;
  if (head[first] == '<') return Shape::Xml;
  if (head[first] == '[' || head[first] == '{') return Shape::Json;
  return Shape::Other;
}

std::string_view BaseName(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A file opened at `path`, its first bytes handed out again before the rest.
struct OpenedFile {
  hostfile::ReadingFile stream;
  std::string head;
  // How much of `head` a FileReader has given out; the stream itself already stands behind the
  // head.
  std::size_t handed = 0;
};

bool OpenFile(const std::string& path, OpenedFile& file) {
  std::string why;
  if (!hostfile::OpenForReading(path, file.stream, why)) return false;
  file.head.resize(kHeadBytes);
  std::size_t size = 0;
  // A piece may be shorter than asked for, so reading goes on until the head is full or nothing
  // more comes. A failed read ends the loop as the end of the file does, and the file still counts
  // as opened.
  while (size < kHeadBytes) {
    long n = hostfile::ReadPiece(file.stream, file.head.data() + size, kHeadBytes - size, why);
    if (n <= 0) break;
    size += std::size_t(n);
  }
  file.head.resize(size);
  return true;
}

// The reader refers to `file`, which must outlive it, and its position lives there, so copies of
// the reader share it.
ByteReader FileReader(OpenedFile& file) {
  return [&file](char* buffer, std::size_t capacity) -> long {
    // With a capacity of 4000 a full head goes out as 4000 bytes and then 96. A short piece is not
    // the end; only 0 is.
    if (file.handed < file.head.size()) {
      std::size_t n = std::min(capacity, file.head.size() - file.handed);
      std::memcpy(buffer, file.head.data() + file.handed, n);
      file.handed += n;
      return long(n);
    }
    std::string why;
    return hostfile::ReadPiece(file.stream, buffer, capacity, why);
  };
}

AppExportRead ReadFile(const std::string& path, StreamParse parse, const SampleSink& sink, WeightUnit unstated) {
  OpenedFile file;
  AppExportRead result;
  if (!OpenFile(path, file)) {
    // An error here, while ReadAppExport passes over a file it cannot open: this one was already
    // picked from a folder by its name.
    result.error = "cannot be opened";
    return result;
  }
  result = parse(FileReader(file), sink, unstated);
  hostfile::CloseReading(file.stream);
  return result;
}

// A folder: an unpacked Apple Health export, else Fitbit weight files
// (an unpacked Takeout), found a few folders down; links are not followed.
AppExportRead ReadFolder(const std::string& path, const SampleSink& sink, WeightUnit unstated) {
  namespace fs = std::filesystem;
  AppExportRead result;
  // A folder can be no CSV log, so it counts as recognised even when it holds nothing of use and
  // an error follows.
  result.recognised = true;
  std::vector<std::string> health, fitbit;
  std::error_code error;
  fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
  // With an error code the iterator reports a failure instead of throwing; the loop then ends and
  // the code is looked at behind it.
  for (; !error && it != end; it.increment(error)) {
    // The folder's own entries have depth 0. A folder at depth 5 is still entered; one at depth 6
    // is not.
    if (it.depth() >= kFolderDepth) it.disable_recursion_pending();
    std::error_code entryError;
    // is_regular_file follows links and is true for a link to a file, so links need the second
    // test.
    if (!it->is_regular_file(entryError) || it->is_symlink(entryError)) continue;
    // Names are kept relative to the folder for the messages, and joined to `path` again for
    // opening.
    std::string relative = it->path().lexically_relative(path).generic_string();
    if (HealthExportName(relative)) health.push_back(relative);
    else if (FitbitWeightName(relative)) fitbit.push_back(relative);
  }
  if (error) {
    result.error = "this folder cannot be read to its end (" + error.message() + ")";
    return result;
  }
  // A directory lists its entries in no fixed order. Sorting makes the choice of the first
  // export.xml repeatable and hands on the Fitbit files of one folder by date.
  std::sort(health.begin(), health.end());
  std::sort(fitbit.begin(), fitbit.end());
  if (!health.empty()) {
    result.format = "Apple Health export";
    AddPart(result, ReadFile(path + "/" + health.front(), ParseHealth, sink, unstated), health.front());
  } else if (!fitbit.empty()) {
    result.format = "Fitbit weight export";
    for (const std::string& name : fitbit) {
      AddPart(result, ReadFile(path + "/" + name, ParseFitbit, sink, unstated), name);
      // The sink already has the samples of the earlier files when a later one is refused.
      if (!result.error.empty()) break;
    }
  } else {
    result.error = "this folder holds neither an Apple Health export.xml nor Fitbit weight-YYYY-MM-DD.json files";
  }
  return result;
}

}  // namespace

// The unit parameter is there to fit StreamParse and is unused: a body-mass record without a unit
// of its own is refused.
AppExportRead ParseHealth(const ByteReader& read, const SampleSink& sink, WeightUnit) {
  return ReadAppleHealthXml(read, sink);
}

AppExportRead ParseFitbit(const ByteReader& read, const SampleSink& sink, WeightUnit unstated) {
  return ReadFitbitJson(read, unstated, sink);
}

bool HealthExportName(std::string_view path) {
  std::string base(BaseName(path));
  for (char& c : base)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return base == "export.xml";
}

bool FitbitWeightName(std::string_view path) {
  std::string_view base = BaseName(path);
  // 22 is 7 for "weight-", 10 for the date and 5 for ".json". The size is tested first, so the
  // fixed positions below exist.
  if (base.size() != 22 || base.substr(0, 7) != "weight-" || base.substr(17) != ".json") return false;
  // The dashes of the date stand at 11 and 14 of the whole name. Only the pattern is checked, not
  // whether the day exists.
  for (std::size_t i = 7; i < 17; ++i)
    if ((i == 11 || i == 14) ? base[i] != '-' : (base[i] < '0' || base[i] > '9')) return false;
  return true;
}

// Counts are added even from a part that failed. `format` and `recognised` are not carried over;
// the caller sets them on `total`.
void AddPart(AppExportRead& total, const AppExportRead& part, const std::string& name) {
  total.records += part.records;
  total.otherRecords += part.otherRecords;
  if (part.error.empty() || !total.error.empty()) return;
  total.error = name + (part.error.compare(0, 5, "line ") == 0 ? " " : ": ") + part.error;
}

ByteReader BytesReader(const std::string& bytes) {
  // The position is shared, so copies of the returned function go on from the same place instead
  // of starting over.
  auto at = std::make_shared<std::size_t>(0);
  return [&bytes, at](char* buffer, std::size_t capacity) -> long {
    std::size_t n = std::min(capacity, bytes.size() - *at);
    std::memcpy(buffer, bytes.data() + *at, n);
    *at += n;
    return long(n);
  };
}

AppExportRead ReadAppExport(const std::string& hostPath, const SampleSink& sink, WeightUnit unstated) {
  std::error_code error;
  // symlink_status does not follow a link, so a link to a folder is not read as a folder. A path
  // whose status cannot be told goes on to OpenFile too.
  if (std::filesystem::symlink_status(hostPath, error).type() == std::filesystem::file_type::directory)
    return ReadFolder(hostPath, sink, unstated);
  OpenedFile file;
  AppExportRead result;
  if (!OpenFile(hostPath, file)) return result;
  switch (ShapeOf(file.head)) {
    case Shape::Zip:
      // The archive reader works on the stream itself, not through FileReader, and takes over its
      // descriptor.
      result = ReadExportArchive(file.stream, sink, unstated);
      break;
    case Shape::Xml:
      result = ParseHealth(FileReader(file), sink, unstated);
      break;
    case Shape::Json:
      result = ParseFitbit(FileReader(file), sink, unstated);
      break;
    case Shape::Other:
      break;
  }
  // A file of XML or JSON that none of the apps wrote is still no CSV log.
  result.recognised = ShapeOf(file.head) != Shape::Other;
  // Runs for each shape. After a zip that opened, the descriptor is already -1; after one that did
  // not, it is still to be closed here.
  hostfile::CloseReading(file.stream);
  return result;
}
