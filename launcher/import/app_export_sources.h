// Where the app exports come from besides a single file: an archive (the
// Apple Health export.zip, a Google Takeout zip) or a folder, and the names
// their files go by.
#pragma once

#include <string>
#include <string_view>

#include "launcher/import/app_exports.h"
#include "platform/dos/host_reading.h"

// "export.xml" (in any case) at the end of an archive or folder path.
bool HealthExportName(std::string_view path);
// "weight-YYYY-MM-DD.json" at the end of a path.
bool FitbitWeightName(std::string_view path);

// The readers of one stream in one shape, for the places that pick one.
using StreamParse = AppExportRead (*)(const ByteReader& read, const SampleSink& sink, WeightUnit unstated);
AppExportRead ParseHealth(const ByteReader& read, const SampleSink& sink, WeightUnit unstated);
AppExportRead ParseFitbit(const ByteReader& read, const SampleSink& sink, WeightUnit unstated);

// Adds the read of one file or entry named `name` to `total`; the first
// refusal is kept, named by the file.
void AddPart(AppExportRead& total, const AppExportRead& part, const std::string& name);

// A zip archive on the open file (which it takes over): its export.xml,
// else its Fitbit weight files.
AppExportRead ReadExportArchive(hostfile::ReadingFile& file, const SampleSink& sink, WeightUnit unstated);
