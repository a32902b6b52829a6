// Printer ports: LPT1..LPT3 and COM1, COM2, as the BIOS printer service
// sees them. Each port maps (settings SCALEPAD_LPT1 .. SCALEPAD_COM2) to a
// file, a device, or "|program args" started without a shell. README.md
// documents the defaults.
#pragma once

#include <string_view>

namespace ports {

enum Port { kLpt1 = 0, kLpt2 = 1, kLpt3 = 2, kCom1 = 3, kCom2 = 4 };

// BIOS int 17h function 02h status byte: bit 0 time-out, 3 I/O error,
// 4 selected, 5 out of paper, 7 not busy. An unmapped or unwritable port
// reports time-out and not selected.
int Status(int port);
// Sends bytes to the port. Failures are reported through dos::RaiseError
// (error 57 device I/O, 25 device fault, 27 out of paper ...).
bool Write(int port, std::string_view bytes);
// Ends one print job: the bytes sent since the last call are handed on
// (a pipe to a spooler is closed, so the job is submitted).
void EndJob(int port);

}  // namespace ports
