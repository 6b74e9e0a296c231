// Time to compose one frame: a full screen of text (half-width and double-byte characters in
// several colours) over a plane of graphics.
#include <benchmark/benchmark.h>

#include <vector>

#include "console/screen.h"
#include "render/renderer.h"

namespace {

dsa98::Screen BusyScreen() {
  using namespace dsa98;
  Screen screen;
  for (int y = 0; y < kPixelHeight; ++y)
    for (int x = 0; x < kPixelWidth; ++x)
      screen.pixels[y * kPixelWidth + x] = static_cast<uint8_t>((x % 50 == 0 || y % 40 == 0) ? 7 : (x * 7 + y) % 3 == 0 ? 2 : 0);
  const uint8_t kanji[][2] = {{0x8E, 0xFC}, {0x94, 0x67}, {0x90, 0x94}};  // 周波数
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      const uint8_t colour = static_cast<uint8_t>(1 + (row + column) % 7);
      if (row % 2 == 0 && column < kTextColumns) {
        const uint8_t* k = kanji[(column / 2) % 3];
        screen.Cell(row, column) = TextCell{k[0], CellPart::Lead, colour};
        screen.Cell(row, ++column) = TextCell{k[1], CellPart::Trail, colour};
      } else {
        screen.Cell(row, column) = TextCell{static_cast<uint8_t>('!' + (row * 80 + column) % 94), CellPart::Single, colour};
      }
    }
  }
  return screen;
}

void Compose(benchmark::State& state, const dsa98::Screen& screen) {
  dsa98::RgbImage picture(dsa98::kPixelWidth, dsa98::kPixelHeight);
  for (auto _ : state) {
    dsa98::ComposeFrame(screen, picture.frame());
    benchmark::DoNotOptimize(picture.bytes().data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_ComposeFrame(benchmark::State& state) { Compose(state, BusyScreen()); }
BENCHMARK(BM_ComposeFrame)->Unit(benchmark::kMicrosecond);

// The same graphics with every cell blank: the cost of the graphics plane alone.
void BM_ComposeGraphicsOnly(benchmark::State& state) {
  dsa98::Screen screen = BusyScreen();
  screen.cells.fill(dsa98::TextCell{});
  Compose(state, screen);
}
BENCHMARK(BM_ComposeGraphicsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
