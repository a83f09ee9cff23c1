// The per-block measurement: peaks over one block, divisor, lookup, levels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/audio/levels.h"

namespace {

// Times the metering of one captured block, first the peak search alone, then the chain from
// divisor and peaks through the table to combined levels. Both benchmarks use one synthetic block
// of 1452 stereo frames, four bytes each, with the same sine in both channels. Block and table are
// built before the timed loops.
std::vector<uint8_t> ToneBlock() {
  std::vector<uint8_t> block(5808);
  for (int k = 0; k < 1452; ++k) {
    const auto sample = static_cast<int16_t>(12000 * std::sin(k * 0.0627));
    const auto raw = static_cast<uint16_t>(sample);
    for (int channel = 0; channel < 2; ++channel) {
      block[4 * k + 2 * channel] = static_cast<uint8_t>(raw & 0xFF);
      block[4 * k + 2 * channel + 1] = static_cast<uint8_t>(raw >> 8);
    }
  }
  return block;
}

void BM_FindPeaks(benchmark::State& state) {
  const std::vector<uint8_t> block = ToneBlock();
  for (auto _ : state) benchmark::DoNotOptimize(voxa::FindPeaks(block.data()));
}
BENCHMARK(BM_FindPeaks);

void BM_MeasureBlock(benchmark::State& state) {
  voxa::LevelTable table;
  table.Build();
  const std::vector<uint8_t> block = ToneBlock();
  double cal = -4.0;
  // Hides the value of cal from the optimizer, so the divisor cannot be folded into a constant.
  benchmark::DoNotOptimize(cal);
  for (auto _ : state) {
    const double divisor = voxa::DivisorForCalibration(cal);
    const voxa::ChannelPeaks peaks = voxa::FindPeaks(block.data());
    const voxa::DisplayLevels levels =
        voxa::CombineLevels(table.Lookup(peaks.left, divisor), table.Lookup(peaks.right, divisor), true);
    benchmark::DoNotOptimize(levels);
  }
}
BENCHMARK(BM_MeasureBlock);

}  // namespace

BENCHMARK_MAIN();
