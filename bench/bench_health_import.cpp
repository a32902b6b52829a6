// Importing an Apple Health export of 1 GB: 5 million records of other
// kinds around 20,000 body-mass records (two a day, a scale's in pounds and
// a phone's in kilograms), generated into a temporary folder. Times and peak
// memory of `scalepad --import` and of the export reader alone, beside
// `xmllint --stream` of the same file, and of reading it (from the cache and
// from the disk itself); the best of three runs of each.
//   bench_health_import [--read FILE]   (--read: the reader alone, for the
//                                        benchmark's own child process)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/run_quietly.h"
#include "launcher/import/app_exports.h"

namespace {

namespace fs = std::filesystem;

constexpr long kOtherRecords = 5'000'000;
constexpr long kBodyMassRecords = 20'000;

struct Day {
  int year = 1996, month = 1, day = 1;
};

// Steps d to the next calendar day under the full Gregorian leap rule. The month is carried before
// the year: 12-31 first becomes month 13, day 1, which the last line turns into January of the
// next year.
void NextDay(Day& d) {
  static const int lengths[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  if (++d.day > lengths[d.month] + (d.month == 2 && leap)) d.day = 1, ++d.month;
  if (d.month > 12) d.month = 1, ++d.year;
}

// The export as an iPhone writes it: the DTD, then records in time order.
long WriteExport(const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return -1;
  std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE HealthData [\n"
             "<!ELEMENT HealthData (ExportDate,Me,(Record|Correlation|Workout|ActivitySummary|ClinicalRecord)*)>\n"
             "<!ATTLIST HealthData\n  locale CDATA #REQUIRED\n>\n<!ELEMENT Record ((MetadataEntry|HeartRateVariability"
             "MetadataList)*)>\n<!ATTLIST Record\n  type CDATA #REQUIRED\n  unit CDATA #IMPLIED\n  value CDATA "
             "#IMPLIED\n>\n]>\n<HealthData locale=\"en_US\">\n <ExportDate value=\"2024-02-10 09:00:00 -0800\"/>\n"
             " <Me HKCharacteristicTypeIdentifierBiologicalSex=\"HKBiologicalSexNotSet\"/>\n",
             out);
  static const char* const kTypes[4][2] = {{"StepCount", "count"}, {"HeartRate", "count/min"},
                                           {"ActiveEnergyBurned", "Cal"}, {"BasalEnergyBurned", "Cal"}};
  Day day;
  char line[512];
  // Other records per day: 5,000,000 / (20,000 / 2) = 500, which gives 10,000 days. The size check
  // in main counts on that number.
  const long every = kOtherRecords / (kBodyMassRecords / 2);
  for (long i = 0; i < kOtherRecords; ++i) {
    // Spreads a day's 500 records over its minutes without reaching midnight: the last one gives
    // 499 * 1439 / 500 = 1436, or 23:56.
    int minute = int(i % every) * 1439 / int(every);
    if (i % every == 0) {
      // Runs before anything is written, so the first day in the file is 1996-01-02 and the last
      // 2023-05-19, earlier than the SCALEPAD_DATE that main passes to the import.
      NextDay(day);
      // k = 0 is the scale at 07:30 in pounds, k = 1 the phone at 19:30 in kilograms. The values
      // depend on the day's index alone: 160.0 to 179.9 lb and 72.0 to 80.9 kg.
      for (int k = 0; k < 2; ++k) {
        std::snprintf(line, sizeof line,
                      " <Record type=\"HKQuantityTypeIdentifierBodyMass\" sourceName=\"%s\" sourceVersion=\"2.1\" "
                      "unit=\"%s\" creationDate=\"%04d-%02d-%02d %02d:31:02 -0800\" startDate=\"%04d-%02d-%02d "
                      "%02d:30:00 -0800\" endDate=\"%04d-%02d-%02d %02d:30:00 -0800\" value=\"%.1f\"/>\n",
                      k ? "Health" : "Scale", k ? "kg" : "lb", day.year, day.month, day.day, 7 + 12 * k, day.year,
                      day.month, day.day, 7 + 12 * k, day.year, day.month, day.day, 7 + 12 * k,
                      k ? 72 + (i / every % 90) / 10.0 : 160 + (i / every % 200) / 10.0);
        std::fputs(line, out);
      }
    }
    const char* const* type = kTypes[i % 4];
    // Leaves the element open, since its ending is chosen below. The text has to fit in `line`:
    // snprintf returns the untruncated length, and fwrite takes that as the number of bytes to
    // write.
    int n = std::snprintf(line, sizeof line,
                          " <Record type=\"HKQuantityTypeIdentifier%s\" sourceName=\"Watch\" unit=\"%s\" creationDate=\"%04d-%02d-%02d %02d:%02d:11 -0800\" "
                          "startDate=\"%04d-%02d-%02d %02d:%02d:00 -0800\" endDate=\"%04d-%02d-%02d %02d:%02d:59 "
                          "-0800\" value=\"%ld\"",
                          type[0], type[1], day.year, day.month, day.day, minute / 60, minute % 60, day.year,
                          day.month, day.day, minute / 60, minute % 60, day.year, day.month, day.day, minute / 60,
                          minute % 60, 40 + i % 97);
    std::fwrite(line, 1, size_t(n), out);
    // i % 8 == 1 picks every second HeartRate record (i % 4 == 1) and gives it a nested element,
    // so a reader meets both self-closing records and records with children.
    std::fputs(i % 8 == 1 ? ">\n  <MetadataEntry key=\"HKMetadataKeyHeartRateMotionContext\" value=\"0\"/>\n"
                            " </Record>\n"
                          : "/>\n",
               out);
  }
  std::fputs("</HealthData>\n", out);
  // The position is taken while the file is still open. The last buffered bytes may reach the disk
  // only in fclose, so its failure also turns the size into -1.
  long size = std::ftell(out);
  return std::fclose(out) == 0 ? size : -1;
}

// The reader alone: the body-mass records counted; status 0 when all were found.
int ReadOnly(const char* path) {
  long seen = 0;
  AppExportRead read = ReadAppExport(path, [&](const WeightSample&) { ++seen; });
  return read.error.empty() && seen == kBodyMassRecords ? 0 : 1;
}

// The rate uses megabytes of 10^6 bytes, so 1 GB in 2 s shows as 500 MB/s, while the peak divides
// kilobytes by 1024.
void Show(const char* what, const BestRun& m, double bytes) {
  std::printf("%-34s %7.2f s  %7.0f MB/s  peak %6.1f MB%s\n", what, m.seconds, bytes / m.seconds / 1e6,
              m.peakKilobytes / 1024.0, m.status == 0 ? "" : "  (FAILED)");
}

}  // namespace

int main(int argc, char** argv) {
  // The child started for the "export reader alone" figure enters here and must leave before a
  // folder or an export is made.
  if (argc == 3 && std::string(argv[1]) == "--read") return ReadOnly(argv[2]);
  // mkdtemp replaces the XXXXXX in place, so the pattern is a writable string and `folder` is
  // copied from it only afterwards.
  std::string pattern = (fs::temp_directory_path() / "scalepad-bench-health-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::string folder = pattern, file = folder + "/export.xml";
  auto start = std::chrono::steady_clock::now();
  long size = WriteExport(file);
  if (size < 0) return 1;
  std::printf("export.xml: %.2f GB, %ld records of other kinds, %ld body-mass records (written in %.1f s)\n",
              size / 1e9, kOtherRecords, kBodyMassRecords,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  fs::create_directories(folder + "/C/BRODMARK/SCALEPAD");
  const std::string database = folder + "/C/BRODMARK/SCALEPAD/SCALEPAD.DTA";
  // Runs first, so that the file is in the page cache for the programs timed after it.
  BestRun cat = BestOf(3, {"cat", file}, folder, {});
  // Direct reads bypass the page cache, so the cached copy does not flatter the disk's figure.
  BestRun disk = BestOf(3, {"dd", "if=" + file, "of=/dev/null", "bs=4M", "iflag=direct"}, folder, {});
  BestRun lint = BestOf(3, {"xmllint", "--stream", "--noout", file}, folder, {});
  // The reader gets a process of its own, so its peak memory is not mixed with this one's. The
  // path is made absolute because the child runs in `folder`, where a relative argv[0] would not
  // be found.
  BestRun reader = BestOf(3, {fs::absolute(argv[0]).string(), "--read", file}, folder, {});
  // The callback deletes the database, so that a run does not start from the one its predecessor
  // left; removing a file that does not exist is no error.
  BestRun import = BestOf(3, {SCALEPAD_DATA_PROGRAM, "--import", file, "--name", "Ann", "--goal", "150"}, folder,
                          {{"SCALEPAD_DRIVE_C", folder + "/C"}, {"SCALEPAD_DATE", "01-01-2027"}},
                          [&] { fs::remove(database); });
  // Three header records and one 15-byte record per day make 150,045 bytes: a day's two weights
  // must end up as a single record.
  bool imported = import.status == 0 && fs::exists(database) && fs::file_size(database) == 15 * (3 + 10'000);
  // A wrong or absent database counts as a failure even when the program returned 0, so Show marks
  // the line; a nonzero status is kept as it was.
  if (!imported) import.status = import.status == 0 ? 1 : import.status;
  Show("cat (the file read, cached)", cat, double(size));
  Show("dd iflag=direct (read from the disk)", disk, double(size));
  Show("xmllint --stream --noout", lint, double(size));
  Show("export reader alone", reader, double(size));
  Show("scalepad --import (10,000 days)", import, double(size));
  std::printf("scalepad --import / xmllint --stream: %.2fx (goal <= 1.0x); peak %.1f MB (goal < 50 MB)\n",
              import.seconds / lint.seconds, import.peakKilobytes / 1024.0);
  fs::remove_all(folder);
  return 0;
}
