// A CUPS daemon of a test's own, listening on a socket in a temporary
// folder, with a cups-pdf queue: for the jobs that go through a real
// spooler. cups-pdf writes its PDF files into the job owner's ~/PDF.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>

namespace testing_support {

class CupsDaemon {
 public:
  explicit CupsDaemon(const std::string& folder) : folder_(folder) {}
  ~CupsDaemon();
  CupsDaemon(const CupsDaemon&) = delete;
  CupsDaemon& operator=(const CupsDaemon&) = delete;

  // Why no daemon can be started here ("" when one can): CUPS or cups-pdf
  // missing, or no root rights (the cups-pdf backend needs a root daemon).
  static std::string WhyNot();
  // Starts the daemon and adds the queue; false when either fails.
  bool Start(const std::string& queue);
  std::string Socket() const { return folder_ + "/cups.sock"; }
  // The daemon's error log, at level info: it names each job's document type.
  std::string Log() const;

 private:
  std::string folder_;
  pid_t pid_ = -1;
};

// cups-pdf's output: the PDF files of the user's ~/PDF and when each was last
// written. cups-pdf names a file after the document's title, so a job of
// another test (or an earlier run) may have left the same name: a file is
// new when its time has changed.
using PdfTimes = std::map<std::string, std::filesystem::file_time_type>;
std::string CupsPdfFolder();
PdfTimes Pdfs(const std::string& folder);
// Waits up to 30 s for a PDF written after `before` was taken; "" when none came.
std::string WaitForNewPdf(const std::string& folder, const PdfTimes& before);

}  // namespace testing_support
