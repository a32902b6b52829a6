// PROBE.EXE: a tiny program on the platform layer for the backend tests.
//   (no tail)      draws a known screen, then writes each key it gets on a
//                  row of its own until Esc
//   first          draws, waits for a key, changes to C:\SUB and loads
//                  C:\PROBE.EXE in its place with the tail "second alpha beta"
//   second ...     reports what it was handed and waits for one more key
#include <cstdio>
#include <string>

#include "platform/video/bios_text.h"
#include "platform/control.h"
#include "platform/dos/dos_files.h"
#include "platform/host.h"
#include "platform/input/input.h"
#include "platform/loader/program_loader.h"
#include "platform/video/vga.h"

namespace {

std::string WaitKey() {
  while (true) {
    std::string k = input::PollKey();
    if (!k.empty()) return k;
  }
}

std::string Codes(const std::string& key) {
  std::string out;
  for (unsigned char c : key) out += " " + std::to_string(c);
  return out;
}

void DrawScreen() {
  if (!vga::SetMode(0x12)) {
    std::printf("no display\n");
    control::EndProgram(1);
  }
  vga::SetDisplayEnabled(false);
  for (int i = 0; i < 16; ++i) vga::FillRectangle(i * 40, 300, i * 40 + 39, 479, i);
  vga::Rectangle(0, 0, 639, 299, 14);
  vga::Line(0, 0, 639, 299, 12, 0xF0F0);
  bios::SetColour(15);
  bios::SetCursor(2, 3);
  bios::Print("PROBE SCREEN");
  vga::SetDisplayEnabled(true);
}

void ShowKeys() {
  DrawScreen();
  int row = 4;
  while (true) {
    std::string k = WaitKey();
    bios::SetCursor(row, 3);
    bios::Print("key" + Codes(k));
    if (++row > 17) row = 4;
    if (k == "\x1b") control::EndProgram(0);
  }
}

void First() {
  DrawScreen();
  std::printf("first got%s\n", Codes(WaitKey()).c_str());
  std::printf("first clock %.3f\n", timer::TimeOfDay());
  dos::MakeDirectory("C:\\SUB");
  dos::ChangeDirectory("C:\\SUB");
  loader::LoadInPlace("C:\\PROBE.EXE", "second alpha beta");
  std::printf("load failed\n");
  control::EndProgram(4);
}

void Second() {
  std::printf("handed %d tail [%s] graphics %d pixel %d directory %s\n", host::DisplayHandedOver() ? 1 : 0,
              host::CommandTail().c_str(), vga::CurrentMode() == vga::Mode::Graphics640 ? 1 : 0,
              vga::GetPixel(5 * 40 + 3, 400), dos::CurrentDirectory(2).c_str());
  std::printf("second clock %.3f\n", timer::TimeOfDay());
  std::printf("second got%s\n", Codes(WaitKey()).c_str());
  control::EndProgram(0);
}

}  // namespace

int main(int argc, char** argv) {
  host::Start(argc, argv, "PROBE.EXE");
  return control::RunProgram([] {
    const std::string& tail = host::CommandTail();
    if (tail.rfind("second", 0) == 0) Second();
    else if (tail == "first") First();
    else ShowKeys();
  });
}
