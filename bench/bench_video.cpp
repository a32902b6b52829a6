// Cost of the video adapter's hot paths: presenting a frame from the planes
// and filling the whole screen.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/bios_text.h"
#include "platform/vga.h"

namespace {

// The benchmarks share one adapter, and the text benchmark leaves it in mode 3, so graphics mode
// is set again when needed. The 160 crossing lines use all 16 colours, as steps of 3 modulo 16
// reach each value.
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
    // Marks the pixels as used, so that the compiler cannot drop the work that made them.
    benchmark::DoNotOptimize(frame.data());
  }
  // Items are pixels, 307,200 a frame, so the report shows pixels per second.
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
  // The colour changes with each pass, so a fill never repeats the colour already on the screen.
  for (auto _ : state) vga::FillRectangle(0, 0, 639, 479, ++attribute & 15);
}
BENCHMARK(FillWholeScreen)->Unit(benchmark::kMicrosecond);

// 30 rows of 80 characters cover 640x480 in cells of 8x16 pixels.
void PrintFullTextScreen(benchmark::State& state) {
  SetUpGraphics();
  std::string line(80, 'x');
  for (auto _ : state) {
    for (int row = 1; row <= 30; ++row) {
      bios::SetCursor(row, 1);
      bios::Print(line);
    }
  }
}
BENCHMARK(PrintFullTextScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
