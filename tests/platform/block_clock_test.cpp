// The wave input's look timing against simulated sound servers: small chunks
// as PulseAudio sends them, whole fragments on a graph beat as pipewire-pulse
// sends them, with jitter, with a source clock a little off this machine's,
// and across a stall. Ten minutes of sound each: the meter must wake about
// once a block and hand each block on soon after its sound came, as soon at
// the end as at the start.
#include "platform/block_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBlock = BlockClock::kBlockBytes;
constexpr int64_t kSecond = 1000000;

struct Chunk {
  int64_t arrival;  // us
  uint32_t bytes;
};

// The sound of `seconds`, produced at `rate` bytes a second (176400 is
// this machine's clock), cut by `cut` into the chunks the server sends.
// `cut` gets the time when `produced` bytes are complete and returns the
// bytes to send then (0: none yet).
std::vector<Chunk> Produce(int seconds, double rate, int64_t step,
                           const std::function<uint32_t(int64_t, uint64_t)>& cut) {
  std::vector<Chunk> chunks;
  uint64_t produced = 0, sent = 0;
  for (int64_t t = step; t <= seconds * kSecond; t += step) {
    produced = uint64_t(double(t) * rate / kSecond) / 4 * 4;
    if (uint32_t bytes = cut(t, produced - sent); bytes > 0) {
      chunks.push_back({t, bytes});
      sent += bytes;
    }
  }
  return chunks;
}

struct Outcome {
  double wakesPerBlock = 0;
  int64_t firstMinuteMedian = 0, lastMinuteMedian = 0, worst = 0;  // lateness, us
  std::string Text() const {
    return "wake-ups per block " + std::to_string(wakesPerBlock) + ", lateness median first minute " +
           std::to_string(firstMinuteMedian) + " us, last minute " + std::to_string(lastMinuteMedian) +
           " us, worst " + std::to_string(worst) + " us";
  }
};

int64_t Median(std::vector<int64_t> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Runs the wave input's loop as the pump does: wakes at each chunk while the
// stream is watched, else at the due time, and takes every chunk that has
// arrived by then. Lateness is how long after the chunk completing a block
// came the block was handed on. `skipUntil` leaves a start-up or a stall out
// of the worst case.
Outcome Simulate(const std::vector<Chunk>& chunks, int64_t skipFrom = -1, int64_t skipUntil = -1) {
  BlockClock clock;
  clock.Restart();
  size_t next = 0;
  uint64_t total = 0;
  uint32_t fill = 0;
  int64_t now = 0;
  long wakes = 0, blocks = 0;
  std::vector<int64_t> first, last;
  Outcome out;
  const int64_t end = chunks.back().arrival;
  while (next < chunks.size()) {
    now = clock.Watching() ? std::max(now, chunks[next].arrival) : std::max(now, clock.Due());
    ++wakes;
    int completed = 0, pieces = 0;
    while (next < chunks.size() && chunks[next].arrival <= now) {
      uint32_t bytes = chunks[next].bytes;
      while (bytes > 0) {
        const uint32_t take = std::min(bytes, kBlock - fill);
        fill += take;
        bytes -= take;
        total += take;
        if (fill == kBlock) {
          fill = 0;
          ++completed;
          ++blocks;
          const int64_t late = now - chunks[next].arrival;
          if (now < 60 * kSecond) first.push_back(late);
          if (now > end - 60 * kSecond) last.push_back(late);
          const bool skipped = now < 5 * kSecond || (now >= skipFrom && now < skipUntil);
          if (!skipped) out.worst = std::max(out.worst, late);
        }
      }
      ++pieces;
      ++next;
    }
    clock.Took(now, total, kBlock - fill, completed, pieces);
    if (!clock.Watching()) EXPECT_GT(clock.Due(), now);
  }
  out.wakesPerBlock = double(wakes) / double(blocks);
  out.firstMinuteMedian = Median(first);
  out.lastMinuteMedian = Median(last);
  return out;
}

// PulseAudio: a chunk of what the source rendered every `periodUs`, coming
// up to `jitterUs` late.
std::vector<Chunk> Chunked(double rate, int64_t periodUs, int64_t jitterUs, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> late(0, jitterUs);
  auto chunks = Produce(600, rate, periodUs, [](int64_t, uint64_t waiting) { return uint32_t(waiting); });
  int64_t previous = 0;
  for (Chunk& c : chunks) previous = c.arrival = std::max(previous, c.arrival + late(random));
  return chunks;
}

// pipewire-pulse: the graph runs a quantum of 1024 frames at 48 kHz; after
// each, a packet goes out for every whole fragment of 5808 bytes waiting.
std::vector<Chunk> Fragments(double rate, int64_t jitterUs, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> late(0, jitterUs);
  constexpr int64_t kQuantumUs = 1024 * kSecond / 48000;
  std::vector<Chunk> packets;
  for (const Chunk& c : Produce(600, rate, kQuantumUs, [](int64_t, uint64_t waiting) {
         return uint32_t(waiting / kBlock * kBlock);
       })) {
    const int64_t at = c.arrival + late(random);
    for (uint32_t b = 0; b < c.bytes; b += kBlock) packets.push_back({at, kBlock});
  }
  return packets;
}

struct Case {
  const char* name;
  std::vector<Chunk> chunks;
  double maxWakesPerBlock;
  int64_t maxMedianUs;  // lateness, each minute
  int64_t maxWorstUs;
};

TEST(BlockClock, WakesOnceABlockAndHandsEachOnSoonEvenAfterTenMinutes) {
  const double rate = BlockClock::kBytesPerSecond;
  const Case cases[] = {
      {"PulseAudio, a chunk every 4 ms", Chunked(rate, 4000, 500), 1.1, 5000, 13000},
      {"PulseAudio, a chunk every 10 ms, up to 3 ms late", Chunked(rate, 10000, 3000), 1.1, 8000, 16000},
      {"PulseAudio, source 0.1 % fast", Chunked(rate * 1.001, 4000, 500), 1.1, 5000, 13000},
      {"PulseAudio, source 0.1 % slow", Chunked(rate * 0.999, 4000, 500), 1.1, 5000, 13000},
      {"pipewire-pulse", Fragments(rate, 300), 1.01, 0, 0},
      {"pipewire-pulse, packets up to 5 ms late", Fragments(rate, 5000), 1.01, 0, 0},
      {"pipewire-pulse, source 0.1 % fast", Fragments(rate * 1.001, 300), 1.01, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome out = Simulate(c.chunks);
    SCOPED_TRACE(out.Text());
    EXPECT_LE(out.wakesPerBlock, c.maxWakesPerBlock);
    EXPECT_LE(out.firstMinuteMedian, c.maxMedianUs);
    EXPECT_LE(out.lastMinuteMedian, c.maxMedianUs);
    EXPECT_LE(out.lastMinuteMedian, out.firstMinuteMedian + 1000) << "the meter falls behind";
    EXPECT_LE(out.worst, c.maxWorstUs);
  }
}

TEST(BlockClock, ComesBackToTimeAfterTheServerStalls) {
  // Nothing for two seconds in the fifth minute, then all of it at once, as
  // from a server that was stopped and continued.
  const int64_t stall = 270 * kSecond, resume = stall + 2 * kSecond;
  for (auto chunks : {Chunked(BlockClock::kBytesPerSecond, 4000, 500), Fragments(BlockClock::kBytesPerSecond, 300)}) {
    for (Chunk& c : chunks)
      if (c.arrival > stall && c.arrival < resume) c.arrival = resume;
    const Outcome out = Simulate(chunks, stall, resume + kSecond);
    SCOPED_TRACE(out.Text());
    EXPECT_LE(out.lastMinuteMedian, out.firstMinuteMedian + 1000);
    EXPECT_LE(out.worst, 13000);
  }
}

}  // namespace
