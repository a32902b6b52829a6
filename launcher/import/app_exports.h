// The exports of the apps people keep their weights in, each recognised by
// its own shape and read as a stream of samples:
//   Apple Health: export.xml (<HealthData> with BodyMass records, each with
//     its unit), or the export.zip that holds it;
//   Fitbit: weight-YYYY-MM-DD.json files (arrays of {"weight", "date",
//     "time", ...} in the account's unit), one file, a folder of them, or a
//     Google Takeout zip holding them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "launcher/import/weight_samples.h"

// Reads the export at `hostPath` (a file or a folder). recognised is false
// for anything of none of these shapes (a CSV log, say), and for a file that
// cannot be opened: the CSV reader takes it, or says why it cannot. A Fitbit
// weight states no unit; `unstated` is the one taken for it (the account's:
// pounds unless the user says --kg).
AppExportRead ReadAppExport(const std::string& hostPath, const SampleSink& sink,
                            WeightUnit unstated = WeightUnit::Pounds);

// The next bytes of a file or an archive entry: the count, 0 at the end, -1
// when it cannot be read.
using ByteReader = std::function<long(char* buffer, std::size_t capacity)>;

// The readers of one stream. An error names the file line; recognised is
// false when the stream is not of the reader's format at all.
AppExportRead ReadAppleHealthXml(const ByteReader& read, const SampleSink& sink);
AppExportRead ReadFitbitJson(const ByteReader& read, WeightUnit unstated, const SampleSink& sink);

// A ByteReader over bytes in memory, which must outlive it.
ByteReader BytesReader(const std::string& bytes);
