// Cost of the video adapter's hot paths: presenting a frame from the planes,
// filling the whole screen and writing a snapshot of it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "platform/video/bios_text.h"
#include "platform/video/snapshot.h"
#include "platform/video/vga.h"

namespace {

// Gives the planes varied content: i runs 0, 3, ... 477, so i = 3 draws from (0, 3) to (639, 476)
// in colour 3, and the steps of 3 reach all sixteen colours. The mode is set only when another one
// is current, so a repeated call draws over the picture already there.
void SetUpGraphics() {
  if (vga::CurrentMode() != vga::Mode::Graphics640) vga::SetMode(0x12);
  vga::SetDisplayEnabled(true);
  for (int i = 0; i < 480; i += 3) vga::Line(0, i, 639, 479 - i, i % 16);
}

void RenderGraphicsFrame(benchmark::State& state) {
  SetUpGraphics();
  std::vector<std::uint32_t> frame(640 * 480);
  for (auto _ : state) {
    vga::RenderFrame(frame, true);
    // Keeps the compiler from dropping the frame as a result that nothing reads.
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(RenderGraphicsFrame)->Unit(benchmark::kMicrosecond);

void RenderTextFrame(benchmark::State& state) {
  vga::SetMode(3);
  vga::SetDisplayEnabled(true);
  for (auto& cell : vga::TextCells()) cell = {static_cast<std::uint8_t>('A'), 0x17};
  std::vector<std::uint32_t> frame(640 * 400);
  for (auto _ : state) {
    vga::RenderFrame(frame, true);
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(RenderTextFrame)->Unit(benchmark::kMicrosecond);

void FillWholeScreen(benchmark::State& state) {
  SetUpGraphics();
  int attribute = 0;
  // The mask keeps the attribute within 0 to 15 (after 15 comes 16 & 15 = 0), so each fill uses
  // another colour than the one before it.
  for (auto _ : state) vga::FillRectangle(0, 0, 639, 479, ++attribute & 15);
}
BENCHMARK(FillWholeScreen)->Unit(benchmark::kMicrosecond);

void PrintFullTextScreen(benchmark::State& state) {
  SetUpGraphics();
  std::string line(80, 'x');
  for (auto _ : state) {
    for (int row = 1; row <= 30; ++row) {
      // Rows and columns count from 1. Placing the cursor for each row makes its position
      // independent of where the previous Print left it.
      bios::SetCursor(row, 1);
      bios::Print(line);
    }
  }
}
BENCHMARK(PrintFullTextScreen)->Unit(benchmark::kMicrosecond);

// A graphics screen and a text screen as the headless backend writes them
// (PNG and text), into the temporary folder.
void WriteScreenSnapshot(benchmark::State& state) {
  if (state.range(0) == 0x12) {
    SetUpGraphics();
    bios::SetCursor(1, 1);
    bios::Print("Weight log");
  } else {
    vga::SetMode(3);
    for (auto& cell : vga::TextCells()) cell = {static_cast<std::uint8_t>('A'), 0x17};
  }
  const std::string path = (std::filesystem::temp_directory_path() / "bench_video_snapshot").string();
  for (auto _ : state)
    if (!WriteSnapshot(path)) state.SkipWithError("the snapshot could not be written");
  // Removing a file that does not exist returns false instead of throwing, so both names can be
  // tried whichever screen was written.
  for (const char* extension : {".png", ".txt"}) std::filesystem::remove(path + extension);
}
BENCHMARK(WriteScreenSnapshot)->Arg(0x12)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
