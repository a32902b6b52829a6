/*
 * Runs shell commands through popen and collects what they print. CommandAvailable keeps just the
 * success, and CalcConvert returns the converted file's bytes from the "out" folder.
 */
#include "tests/support/shell_readers.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace testing_support {

std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return out;
  }
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // This is a wait status, not the plain exit code: exit code 1 arrives as 256 on Linux, so
  // compare it with 0.
  status = pclose(pipe);
  return out;
}

bool CommandAvailable(const std::string& check) {
  int status = 0;
  RunCommand(check + " >/dev/null 2>&1", status);
  return status == 0;
}

std::string CalcConvert(const TempDir& dir, const std::string& file, const std::string& format) {
  int status = 0;
  // A profile inside the test's folder keeps the conversion apart from the user's own LibreOffice.
  std::string profile = "-env:UserInstallation=file://" + dir.path() + "/profile";
  RunCommand("soffice --headless --norestore " + profile + " --convert-to " + format + " --outdir " + dir / "out" +
                 " " + dir / file + " 2>&1",
             status);
  EXPECT_EQ(status, 0);
  // SCALEPAD.DIF converted to csv is read back from out/SCALEPAD.csv.
  std::string base = file.substr(0, file.find('.'));
  return ReadFile(dir / ("out/" + base + "." + format));
}

}  // namespace testing_support
