// A long run of blocks through the buffer handler, watching resident memory:
// what the handler allocates per block must all come back. The count is
// VOXA_SOAK_BUFFERS (100 000 unless set; scripts/soak runs a million).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <vector>

#include "support/program_fixture.h"

namespace {

constexpr int kFrames = 1452;

// Resident memory in KiB, from /proc/self/status.
long ResidentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
  for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
  return -1;
}

// Tones of rising loudness, left and right apart, so the levels, the
// columns and their decay all keep moving.
std::vector<std::vector<int16_t>> Blocks() {
  std::vector<std::vector<int16_t>> blocks;
  for (int b = 0; b < 16; ++b) {
    std::vector<int16_t> samples(2 * kFrames);
    const double amplitude = 32767.0 * b / 15.0;
    for (int k = 0; k < kFrames; ++k) {
      samples[2 * k] = int16_t(amplitude * std::sin(k * 0.0627));
      samples[2 * k + 1] = int16_t(amplitude * 0.5 * std::sin(k * 0.031));
    }
    blocks.push_back(std::move(samples));
  }
  return blocks;
}

class Soak : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    ASSERT_TRUE(Start());
    ui.Clear();
  }
};

TEST_F(Soak, ResidentMemoryStaysFlat) {
  long total = 100000;
  if (const QByteArray asked = qgetenv("VOXA_SOAK_BUFFERS"); !asked.isEmpty()) total = asked.toLong();
  ASSERT_GE(total, 2000);
  const auto blocks = Blocks();
  long first = 0;
  for (long i = 1; i <= total; ++i) {
    MeterSettings.Stereo = (i / 5000) % 2 == 0;
    if (!waveIn.Fill(blocks[size_t(i) % blocks.size()])) FAIL() << "no block queued at " << i;
    if (i % 1000 == 0) {
      // The scripted platform's own call logs would grow with every block.
      waveIn.calls.clear();
      windows.log.clear();
      windows.shownAreas.clear();
      if (i == 1000) first = ResidentKiB();
    }
  }
  const long last = ResidentKiB();
  std::printf("resident memory after 1 000 buffers: %ld KiB; after %ld buffers: %ld KiB\n", first,
              total, last);
  RecordProperty("rss_first_kib", int(first));
  RecordProperty("rss_last_kib", int(last));
  ASSERT_GT(first, 0);
  EXPECT_LE(last, first + 2048) << "grew by " << last - first << " KiB";
  EXPECT_TRUE(ui.events.empty());
  EXPECT_EQ(waveIn.Queued(), 3u);
}

}  // namespace
