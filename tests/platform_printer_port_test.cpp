// Printer ports: status and output of file, program and spooler ports.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dos_errors.h"
#include "platform/drives.h"
#include "platform/printer_port.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr int kReady = 0x90;
constexpr int kNotReady = 0x09;

class PrinterPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    savedPath = path != nullptr ? path : "/usr/bin:/bin";
    setenv("SCALEPAD_DRIVE_C", driveC.path().c_str(), 1);
    for (const char* name :
         {"SCALEPAD_LPT1", "SCALEPAD_LPT2", "SCALEPAD_LPT3", "SCALEPAD_COM1", "SCALEPAD_COM2"})
      unsetenv(name);
    drives::Reload();
    ports::Reload();
  }
  void TearDown() override {
    ports::Reload();
    setenv("PATH", savedPath.c_str(), 1);
  }
  // Puts an executable script on a PATH of its own (plus the system's).
  void FakeProgram(const std::string& name, const std::string& script) {
    WriteFile(bin / name, "#!/bin/sh\n" + script);
    ASSERT_EQ(chmod((bin / name).c_str(), 0755), 0);
    setenv("PATH", (bin.path() + ":/usr/bin:/bin").c_str(), 1);
  }
  template <typename Operation>
  int ErrorOf(Operation operation) {
    dos::ErrorTrap trap;
    operation();
    return trap.code;
  }

  std::string savedPath;
  TempDir driveC, out, bin;
};

TEST_F(PrinterPorts, FilePortAppendsEachJob) {
  WriteFile(out / "printer.prn", "old job|");
  setenv("SCALEPAD_LPT2", (out / "printer.prn").c_str(), 1);
  EXPECT_EQ(ports::Status(ports::kLpt2), kReady);
  std::string big;
  for (int i = 0; i < 100000; ++i) big += char('a' + i % 26);  // more than one buffer
  ASSERT_TRUE(ports::Write(ports::kLpt2, "\x1b" "E"));
  for (size_t at = 0; at < big.size(); at += 1000)
    ASSERT_TRUE(ports::Write(ports::kLpt2, big.substr(at, 1000)));
  ASSERT_TRUE(ports::Write(ports::kLpt2, "\f"));
  EXPECT_EQ(ErrorOf([] { ports::EndJob(ports::kLpt2); }), 0);
  EXPECT_EQ(ReadFile(out / "printer.prn"), "old job|\x1b" "E" + big + "\f");
}

TEST_F(PrinterPorts, UnmappedOrUnwritablePortsAreNotReady) {
  setenv("SCALEPAD_LPT3", "", 1);
  setenv("SCALEPAD_COM1", (out / "no such folder/x.prn").c_str(), 1);
  setenv("SCALEPAD_LPT2", "|no-such-printer-program-here", 1);
  for (int port : {int(ports::kLpt3), int(ports::kCom1), int(ports::kCom2), int(ports::kLpt2), 7}) {
    SCOPED_TRACE(port);
    EXPECT_EQ(ports::Status(port), kNotReady);
    EXPECT_EQ(ports::Status(port) & 0x10, 0);  // not selected
  }
  EXPECT_EQ(ErrorOf([] { ports::Write(ports::kLpt3, "x"); }), dos::kDeviceFault);
  EXPECT_EQ(ErrorOf([] {
              ports::Write(ports::kCom1, "x");
              ports::EndJob(ports::kCom1);
            }),
            dos::kDeviceFault);
  EXPECT_EQ(ErrorOf([] {
              ports::Write(ports::kLpt2, "x");
              ports::EndJob(ports::kLpt2);
            }),
            dos::kDeviceFault);
}

TEST_F(PrinterPorts, ProgramPortRunsWithoutAShell) {
  // Blanks inside quotes and shell characters reach the program as they stand.
  const std::string spaced = out / "a b.txt";
  const std::string odd = out / "$(touch gotcha);x";
  setenv("SCALEPAD_COM2", ("|tee \"" + spaced + "\" '" + odd + "'").c_str(), 1);
  EXPECT_EQ(ports::Status(ports::kCom2), kReady);
  ASSERT_TRUE(ports::Write(ports::kCom2, "%!PS\n"));
  ASSERT_TRUE(ports::Write(ports::kCom2, "showpage\n"));
  EXPECT_EQ(ErrorOf([] { ports::EndJob(ports::kCom2); }), 0);
  EXPECT_EQ(ReadFile(spaced), "%!PS\nshowpage\n");
  EXPECT_EQ(ReadFile(odd), "%!PS\nshowpage\n");

  setenv("SCALEPAD_COM1", "|false", 1);
  ports::Reload();
  EXPECT_EQ(ErrorOf([] {
              ports::Write(ports::kCom1, "x");
              ports::EndJob(ports::kCom1);
            }),
            dos::kDeviceIoError);
}

TEST_F(PrinterPorts, FirstPortDefaultsToTheSpoolerOrAFileOnDriveC) {
  // No spooler: the file LPT1.PRN in the root of drive C:.
  setenv("PATH", bin.path().c_str(), 1);
  ports::Reload();
  EXPECT_EQ(ports::Status(ports::kLpt1), kReady);
  ASSERT_TRUE(ports::Write(ports::kLpt1, "     a help page\r\n\f"));
  ports::EndJob(ports::kLpt1);
  EXPECT_EQ(ReadFile(driveC / "LPT1.PRN"), "     a help page\r\n\f");

  // A spooler with a default destination that is enabled and accepting.
  FakeProgram("lpstat",
              "case \"$1\" in\n"
              "  -d) echo 'system default destination: Office' ;;\n"
              "  -p) if [ -e \"" + out / "disabled" + "\" ]; then\n"
              "        echo \"printer $2 disabled since Mon 01 Jan\"\n"
              "      else echo \"printer $2 is idle.  enabled since Mon 01 Jan\"; fi ;;\n"
              "  -a) echo \"$2 accepting requests since Mon 01 Jan\" ;;\n"
              "esac\n");
  FakeProgram("lp", "echo \"$@\" > \"" + out / "lp.args" + "\"\ncat > \"" + out / "lp.job" +
                        "\"\n");
  ports::Reload();
  EXPECT_EQ(ports::Status(ports::kLpt1), kReady);
  ports::SetRaw(ports::kLpt1, true);
  ASSERT_TRUE(ports::Write(ports::kLpt1, std::string("\x1b@\0\xff", 4)));
  EXPECT_EQ(ErrorOf([] { ports::EndJob(ports::kLpt1); }), 0);
  EXPECT_EQ(ReadFile(out / "lp.args"), "-o raw -s -d Office\n");
  EXPECT_EQ(ReadFile(out / "lp.job"), std::string("\x1b@\0\xff", 4));

  WriteFile(out / "disabled", "");
  ports::Reload();
  EXPECT_EQ(ports::Status(ports::kLpt1), kNotReady);
}

}  // namespace
