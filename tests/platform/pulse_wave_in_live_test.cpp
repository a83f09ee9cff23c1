// The PulseAudio wave input against a real server (PulseAudio, or PipeWire
// through pipewire-pulse): the device list, steady blocks, and a server that
// goes away while recording.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/pulse_wave_in.h"
#include "pulse_live_support.h"

namespace {

using voxa::WaveResult;
const voxa::WaveFormat kFormat;

// The device names, as QStrings.
QStringList Names(PulseWaveIn& wave) {
  QStringList names;
  for (const std::u16string& name : wave.DeviceNames()) names << QString::fromStdU16String(name);
  return names;
}

class PulseLive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        << "start the test desktop first (scripts/lib/test-env.sh)";
  }
};

TEST_F(PulseLive, ListsSourcesWithTheDefaultFirstAndAnswersQueries) {
  PulseWaveIn wave;
  const QStringList names = Names(wave);
  ASSERT_GE(names.size(), 2);
  const unsigned count = unsigned(names.size());
  EXPECT_EQ(names[0], QStringLiteral("Monitor of Voxa Null Sink")) << "the default source comes first";
  EXPECT_TRUE(names.contains(QStringLiteral("Voxa Sine 440 Hz")));

  EXPECT_EQ(wave.CheckFormat(0, kFormat), WaveResult::Ok);
  EXPECT_EQ(wave.CheckFormat(1, kFormat), WaveResult::Ok);
  voxa::WaveFormat mono;
  mono.channels = 1;
  EXPECT_EQ(wave.CheckFormat(0, mono), WaveResult::BadFormat);
  EXPECT_EQ(wave.CheckFormat(count, kFormat), WaveResult::NoDevice);
  BlockCollector nobody(wave);
  voxa::WaveDevice handle = 0;
  EXPECT_EQ(wave.Open(count, kFormat, nobody, handle), WaveResult::NoDevice);
  EXPECT_EQ(handle, 0u);
}

TEST_F(PulseLive, BlocksArriveSteadilyAndNoneIsLost) {
  PulseWaveIn wave;
  ASSERT_GE(wave.DeviceNames().size(), 1u);
  BlockCollector collector(wave);
  voxa::WaveDevice handle = 0;
  ASSERT_EQ(wave.Open(0, kFormat, collector, handle), WaveResult::Ok);
  // A few more blocks than the program queues, so that a busy test machine
  // stalling this thread for a moment does not count as loss.
  collector.Queue(handle, 8);
  ASSERT_EQ(wave.Start(handle), WaveResult::Ok);
  ASSERT_TRUE(WaitUntil([&] { return !collector.returned.empty(); }, 10000)) << "no data at all";

  const size_t before = collector.returned.size();
  const uint64_t droppedBefore = wave.DroppedBytes();
  QElapsedTimer clock;
  clock.start();
  RunFor(10000);
  const double seconds = clock.elapsed() / 1000.0;
  const size_t blocks = collector.returned.size() - before;
  // 44100 frames of 4 bytes a second make 30.4 blocks.
  EXPECT_GE(seconds, 10.0);
  EXPECT_GE(blocks, 280u);
  EXPECT_LE(blocks / seconds, 33.0);
  EXPECT_EQ(wave.DroppedBytes(), droppedBefore) << "recorded bytes found no block";
  for (const auto& r : collector.returned) {
    EXPECT_EQ(r.recorded, 5808u);
    EXPECT_EQ(r.device, handle);
  }

  collector.requeue = false;
  const size_t returned = collector.returned.size();
  EXPECT_EQ(wave.Close(handle), WaveResult::Failed) << "blocks are still queued";
  ASSERT_EQ(wave.Stop(handle), WaveResult::Ok);
  EXPECT_EQ(collector.returned.size(), returned) << "a stop returns the blocks later";
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(collector.returned.size(), returned + 8) << "a stop returns every queued block";
  EXPECT_EQ(wave.Close(handle), WaveResult::Ok);
  EXPECT_TRUE(OurSourceOutputs().empty());
}

// Calls that wait for the server run no window event meanwhile, and blocks
// that finish during such calls (handed over later) and between them
// (handed over at once) still come back in the order they were queued.
TEST_F(PulseLive, CallsRunNoOtherEventAndBlocksKeepTheirOrder) {
  PulseWaveIn wave;
  ASSERT_GE(wave.DeviceNames().size(), 1u);
  BlockCollector collector(wave);
  voxa::WaveDevice handle = 0;
  ASSERT_EQ(wave.Open(0, kFormat, collector, handle), WaveResult::Ok);
  collector.Queue(handle, 4);
  ASSERT_EQ(wave.Start(handle), WaveResult::Ok);
  ASSERT_TRUE(WaitUntil([&] { return !collector.returned.empty(); }, 10000)) << "no data at all";

  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 3000) {
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    // Each waits for a fresh list from the server while blocks keep coming.
    wave.DeviceNames();
    EXPECT_EQ(wave.CheckFormat(0, kFormat), WaveResult::Ok);
    EXPECT_FALSE(fired) << "a timer ran inside a call";
    RunFor(15);
  }
  const auto& r = collector.returned;
  ASSERT_GE(r.size(), 60u);
  for (size_t i = 4; i < r.size(); ++i) ASSERT_EQ(r[i].block, r[i - 4].block) << "block " << i << " out of order";
  for (const auto& b : r) EXPECT_EQ(b.recorded, 5808u);

  collector.requeue = false;
  ASSERT_EQ(wave.Stop(handle), WaveResult::Ok);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(wave.Close(handle), WaveResult::Ok);
}

// A long description names the device whole.
constexpr const char* kLongName = "A rather long description for an input that goes on";

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

TEST_F(PulseLive, ServerGoingAwayStopsTheBlocksWithoutHangOrBusyLoop) {
  sound::PrivateServer server{{{}, {{"private_sine", kLongName}}, {}, "private_sine"}};
  ASSERT_TRUE(server.Start()) << server.Log().toStdString();
  PulseWaveIn wave(server.PulseServer());
  ASSERT_TRUE(WaitUntil([&] { return wave.DeviceNames().size() >= 1; }, 20000))
      << "private server not ready: " << server.Log().toStdString();

  EXPECT_EQ(Names(wave).value(0), QString::fromLatin1(kLongName));

  BlockCollector collector(wave);
  voxa::WaveDevice handle = 0;
  ASSERT_EQ(wave.CheckFormat(0, kFormat), WaveResult::Ok);
  ASSERT_EQ(wave.Open(0, kFormat, collector, handle), WaveResult::Ok);
  collector.Queue(handle, 3);
  ASSERT_EQ(wave.Start(handle), WaveResult::Ok);
  // PulseAudio's sine source delivers in bursts of about two seconds.
  ASSERT_TRUE(WaitUntil([&] { return collector.returned.size() >= 3; }, 20000));

  server.Kill();
  RunFor(1000);  // blocks already on their way may still land
  const size_t settled = collector.returned.size();
  const double cpuBefore = CpuSeconds();
  RunFor(3000);
  EXPECT_EQ(collector.returned.size(), settled) << "no more blocks once the server is gone";
  EXPECT_LT(CpuSeconds() - cpuBefore, 1.0) << "waiting for a dead server must not spin";

  // Later calls answer at once with device errors.
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(wave.CheckFormat(0, kFormat), WaveResult::Failed);
  EXPECT_TRUE(wave.DeviceNames().empty());
  EXPECT_LT(clock.elapsed(), 5000);

  // The blocks still queued can be taken back and the device released.
  collector.requeue = false;
  EXPECT_EQ(wave.Stop(handle), WaveResult::Ok);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(collector.returned.size(), settled + 3);
  EXPECT_EQ(wave.Close(handle), WaveResult::Ok);
}

}  // namespace
