// The Apple Health export.zip and Google Takeout zips, read with libzip:
// the entry is unpacked as it is parsed, never onto the disk.
#include <zip.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "launcher/import/app_export_sources.h"

namespace {

std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // Copied into a string before zip_error_fini, because the message belongs to the error object.
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

AppExportRead ReadEntry(zip_t* archive, zip_uint64_t index, StreamParse parse, const SampleSink& sink,
                        WeightUnit unstated) {
  AppExportRead result;
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (file == nullptr) {
    int code = zip_error_code_zip(zip_get_error(archive));
    result.recognised = true;
    if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD)
      result.error = "is encrypted: unpack the archive with its password and import the file";
    else
      result.error = "cannot be unpacked (" + ZipErrorText(code) + ")";
    return result;
  }
  std::string failure;
  // The parser learns only -1 from a failed read, so libzip's reason is kept in `failure` for the
  // message below.
  ByteReader read = [&](char* buffer, std::size_t capacity) -> long {
    zip_int64_t n = zip_fread(file, buffer, capacity);
    if (n < 0) failure = zip_file_strerror(file);
    return n < 0 ? -1 : long(n);
  };
  result = parse(read, sink, unstated);
  // Replaces the parser's own error, if it gave one: a stream that broke off in the middle is the
  // cause of it.
  if (!failure.empty()) result.error = "cannot be unpacked to its end: the archive is damaged (" + failure + ")";
  zip_fclose(file);
  return result;
}

}  // namespace

AppExportRead ReadExportArchive(hostfile::ReadingFile& file, const SampleSink& sink, WeightUnit unstated) {
  AppExportRead result;
  result.recognised = true;
  int code = 0;
  zip_t* archive = zip_fdopen(file.fd, 0, &code);
  // After a failed zip_fdopen the descriptor is still the caller's, and `file` keeps it to be
  // closed there.
  if (archive == nullptr) {
    result.error = "this zip archive cannot be read (" + ZipErrorText(code) + ")";
    return result;
  }
  // The caller still passes `file` to CloseReading afterwards, so the descriptor must not stay in
  // it.
  file.fd = -1;  // the archive closes it
  std::vector<std::pair<std::string, zip_uint64_t>> health, fitbit;
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, zip_uint64_t(i), 0);
    if (name == nullptr) continue;
    if (HealthExportName(name)) health.emplace_back(name, zip_uint64_t(i));
    else if (FitbitWeightName(name)) fitbit.emplace_back(name, zip_uint64_t(i));
  }
  // Within one folder the order of names is the order of dates, weight-2023-12-31.json before
  // weight-2024-01-30.json, so the sink gets the oldest file first.
  std::sort(fitbit.begin(), fitbit.end());
  if (!health.empty()) {
    result.format = "Apple Health export";
    // One export.xml is read, the first in archive order, and any Fitbit files beside it are
    // ignored.
    AddPart(result, ReadEntry(archive, health.front().second, ParseHealth, sink, unstated), health.front().first);
  } else if (!fitbit.empty()) {
    result.format = "Fitbit weight export (Google Takeout)";
    for (const auto& [name, index] : fitbit) {
      AddPart(result, ReadEntry(archive, index, ParseFitbit, sink, unstated), name);
      // Samples of the files before the refused one have already gone to the sink, so a caller
      // must look at `error` before using them.
      if (!result.error.empty()) break;
    }
  } else {
    result.error = "this zip archive holds neither an Apple Health export.xml nor Fitbit weight-YYYY-MM-DD.json "
                   "files: unpack the file you mean and import that";
  }
  // Nothing was changed, so the archive is dropped without writing; this also closes the
  // descriptor.
  zip_discard(archive);
  return result;
}
