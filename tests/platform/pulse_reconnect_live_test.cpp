// The PulseAudio wave input when the server does not hold still: a source
// that goes and comes back, another default source, a server that hangs,
// and a server restarted many times over. Each test runs a server of its own,
// of the kind under test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "platform/pulse_wave_in.h"
#include "pulse_live_support.h"

namespace {

using voxa::WaveResult;
// Runs PulseWaveIn against a private server with two null sinks and disturbs that server in
// various ways. Most tests open a device, queue blocks on a Receiver, start recording and then
// wait in the event loop for the expected blocks, source or device number. A tone played into a
// sink is heard on that sink's monitor source, so loud and silent blocks tell what is being
// recorded. Blocks circulate because the receiver queues each one again as it returns.
const voxa::WaveFormat kFormat;
// A tone at half of full scale peaks at about 16383; a quiet monitor at 0.
constexpr int kToneFloor = 15000;

const sound::Device kMetered{"metered_sink", "Metered Sink"};
// The main sink's monitor is the default source, so the metered sink can be removed and a source
// still remains to stand in.
const sound::Layout kLayout{{{"main_sink", "Main Sink"}, kMetered}, {}, "main_sink", "main_sink.monitor"};

// Tells loud blocks from silent ones.
class Receiver : public BlockCollector {
 public:
  using BlockCollector::BlockCollector;
  // Looks only at blocks from index `from` on, so a caller can note the current count before a
  // change and ignore what came earlier. Both channels must be loud in the same block.
  bool Loud(size_t from) const {
    for (size_t i = from; i < returned.size(); ++i)
      if (returned[i].peaks.left > kToneFloor && returned[i].peaks.right > kToneFloor) return true;
    return false;
  }
  // One block with both peaks at exactly 0 is enough; loud blocks still arriving after the change
  // do no harm.
  bool Silent(size_t from) const {
    for (size_t i = from; i < returned.size(); ++i)
      if (returned[i].peaks.left == 0 && returned[i].peaks.right == 0) return true;
    return false;
  }
};

class PulseReconnect : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a server.
  void SetUp() override { ASSERT_TRUE(server.Start()) << server.Log().toStdString(); }

  // The device number of the source described as `description`.
  static int NumberOf(PulseWaveIn& wave, const QString& description) {
    // The position in the list is the number that Open takes, and it can change whenever sources
    // come or go. Gives -1 when no source has that description.
    const std::vector<std::u16string> names = wave.DeviceNames();
    for (size_t id = 0; id < names.size(); ++id)
      if (QString::fromStdU16String(names[id]) == description) return static_cast<int>(id);
    return -1;
  }

  // Asks the private server, unlike OurSourceOutputs, which asks the shared one.
  std::vector<int> Ours() const { return server.SourcesOf(QCoreApplication::applicationPid()); }

  // Declared before the tone so that it is destroyed after it: the player's processes end while
  // their server still exists.
  sound::PrivateServer server{kLayout};
  TonePlayer tone;
};

TEST_F(PulseReconnect, SourceThatGoesIsStoodInForAndTakenBackWhenItReturns) {
  PulseWaveIn wave(server.PulseServer());
  const int metered = NumberOf(wave, "Monitor of Metered Sink");
  // Rules out -1 for a missing source, and also 0, which follows the default source instead of
  // naming a particular one.
  ASSERT_GT(metered, 0);
  Receiver receiver(wave);
  voxa::WaveDevice handle = 0;
  ASSERT_EQ(wave.Open(metered, kFormat, receiver, handle), WaveResult::Ok);
  receiver.Queue(handle, 3);
  ASSERT_EQ(wave.Start(handle), WaveResult::Ok);
  ASSERT_TRUE(tone.Play(server.PulseServer(), "metered_sink"));
  ASSERT_TRUE(WaitUntil([&] { return receiver.Loud(0); }, 10000)) << "no tone from the metered sink";

  const size_t before = receiver.returned.size();
  QElapsedTimer clock;
  // Started before the removal, so the limit of 600 ms covers the removal itself as well as the
  // wait for silence.
  clock.start();
  ASSERT_TRUE(server.Remove(kMetered.name));
  EXPECT_TRUE(WaitUntil([&] { return receiver.Silent(before); }, 500)) << "no silence after the source went";
  EXPECT_LT(clock.elapsed(), 600);
  // Meanwhile the default source stands in, and it is device 0.
  EXPECT_TRUE(WaitUntil([&] { return Ours() == std::vector<int>{server.SourceIndex("main_sink.monitor")}; },
                        3000));
  EXPECT_TRUE(WaitUntil([&] { return !receiver.numbers.empty() && receiver.numbers.back() == 0; }, 3000));

  ASSERT_TRUE(server.AddNullSink(kMetered));
  EXPECT_TRUE(WaitUntil([&] { return Ours() == std::vector<int>{server.SourceIndex("metered_sink.monitor")}; },
                        3000))
      << "not back on the source that returned";
  // Looked up again because the returned source need not have its old number.
  const int again = NumberOf(wave, "Monitor of Metered Sink");
  EXPECT_TRUE(WaitUntil([&] { return receiver.numbers.back() == again; }, 3000));
  const size_t back = receiver.returned.size();
  // The sink the first player wrote to was removed, so Play ends that player and starts a new one
  // on the sink that came back.
  ASSERT_TRUE(tone.Play(server.PulseServer(), "metered_sink"));
  EXPECT_TRUE(WaitUntil([&] { return receiver.Loud(back); }, 10000)) << "no tone after the source returned";
  for (const auto& r : receiver.returned) EXPECT_EQ(r.device, handle);
}

TEST_F(PulseReconnect, DeviceZeroFollowsTheDefaultSource) {
  PulseWaveIn wave(server.PulseServer());
  Receiver receiver(wave);
  voxa::WaveDevice handle = 0;
  // Recording from number 0 must move to another source when the default changes, yet no new
  // number is told, because it is still 0.
  ASSERT_EQ(wave.Open(0, kFormat, receiver, handle), WaveResult::Ok);
  receiver.Queue(handle, 3);
  ASSERT_EQ(wave.Start(handle), WaveResult::Ok);
  ASSERT_TRUE(WaitUntil([&] { return Ours() == std::vector<int>{server.SourceIndex("main_sink.monitor")}; },
                        3000));

  ASSERT_TRUE(server.Pactl({"set-default-source", "metered_sink.monitor"}));
  EXPECT_TRUE(WaitUntil([&] { return Ours() == std::vector<int>{server.SourceIndex("metered_sink.monitor")}; },
                        3000))
      << "device 0 stays on the old default source";
  // Taken once the stream is on the new source, so a loud block after this index was recorded
  // there.
  const size_t before = receiver.returned.size();
  ASSERT_TRUE(tone.Play(server.PulseServer(), "metered_sink"));
  EXPECT_TRUE(WaitUntil([&] { return receiver.Loud(before); }, 10000)) << "no tone from the new default";
  EXPECT_EQ(NumberOf(wave, "Monitor of Metered Sink"), 0) << "the default source is device 0";
  EXPECT_TRUE(receiver.numbers.empty()) << "device 0 stays device 0";
}

TEST_F(PulseReconnect, HungServerKeepsEveryCallUnderASecond) {
  PulseWaveIn wave(server.PulseServer());
  // Fetched before the server hangs, so that there is a known list for DeviceNames to fall back
  // on.
  const size_t count = wave.DeviceNames().size();
  ASSERT_EQ(count, 2u);
  Receiver receiver(wave);
  server.Pause();
  struct Call {
    const char* name;
    std::function<void()> run;
  } const calls[] = {
      {"DeviceNames", [&] { EXPECT_EQ(wave.DeviceNames().size(), count) << "the devices known so far"; }},
      {"CheckFormat", [&] { wave.CheckFormat(1, kFormat); }},
      {"Open", [&] {
         voxa::WaveDevice handle = 0;
         wave.Open(1, kFormat, receiver, handle);
       }},
  };
  // What CheckFormat and Open answer does not matter here, only how long they take. The limit
  // leaves 200 ms of slack above the second.
  for (const Call& call : calls) {
    QElapsedTimer clock;
    clock.start();
    call.run();
    EXPECT_LT(clock.elapsed(), 1200) << call.name;
  }
  server.Resume();
  EXPECT_EQ(wave.DeviceNames().size(), count);
}

// The kernel keeps one directory per thread in /proc/self/task, so there the count is the number
// of threads.
int Entries(const QString& dir) { return static_cast<int>(QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size()); }

TEST_F(PulseReconnect, TwentyRestartsLeaveNoThreadsOrFilesBehind) {
  PulseWaveIn wave(server.PulseServer());
  Receiver receiver(wave);
  voxa::WaveDevice handle = 0;
  ASSERT_EQ(wave.Open(1, kFormat, receiver, handle), WaveResult::Ok);
  receiver.Queue(handle, 3);
  ASSERT_EQ(wave.Start(handle), WaveResult::Ok);
  ASSERT_TRUE(tone.Play(server.PulseServer(), "metered_sink"));
  ASSERT_TRUE(WaitUntil([&] { return receiver.Loud(0); }, 10000));
  // The player's processes need pipes in this process. Each round also ends with the tone stopped,
  // so the counts before and after are taken in the same state.
  tone.Stop();
  const int files = Entries("/proc/self/fd");
  const int threads = Entries("/proc/self/task");

  // After round 3 the numbers told must be {1, 1, 1}: one report for each restart, always the same
  // number.
  for (int round = 1; round <= 20; ++round) {
    SCOPED_TRACE(round);
    // On PipeWire every other round restarts pipewire-pulse alone, the
    // others all of PipeWire with its devices, as a session manager does.
    if (round % 2)
      server.KillPulseServer();
    else
      server.Kill();
    // Blocks returned up to the kill do not count; a silent one must still follow within half a
    // second.
    const size_t gone = receiver.returned.size();
    EXPECT_TRUE(WaitUntil([&] { return receiver.Silent(gone); }, 500));
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    const size_t back = receiver.returned.size();
    ASSERT_TRUE(tone.Play(server.PulseServer(), "metered_sink"));
    ASSERT_TRUE(WaitUntil([&] { return receiver.Loud(back); }, 10000)) << "no tone after the restart";
    tone.Stop();
    // Each new server's list tells the device number afresh: the program may
    // have taken the empty list of the gap in between.
    EXPECT_EQ(receiver.numbers, std::vector<int>(static_cast<size_t>(round), 1));
  }
  for (const auto& r : receiver.returned) EXPECT_EQ(r.device, handle);
  EXPECT_EQ(Entries("/proc/self/fd"), files) << "file descriptors";
  EXPECT_EQ(Entries("/proc/self/task"), threads) << "threads";

  // Must come before Stop, or the receiver would queue the returned blocks again and Close would
  // find the device still in use.
  receiver.requeue = false;
  EXPECT_EQ(wave.Stop(handle), WaveResult::Ok);
  // Stop hands its blocks back through posted events. Delivering them here empties the queue,
  // which Close needs to succeed.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(wave.Close(handle), WaveResult::Ok);
}

}  // namespace
