#pragma once
// Helpers for the tests against a real sound server (PulseAudio, or PipeWire
// through pipewire-pulse): see support/sound_server.h for which one.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <array>
#include <deque>
#include <functional>
#include <vector>

#include "core/audio/levels.h"
#include "core/platform/wave_input.h"
#include "support/private_sound_server.h"
#include "support/sound_server.h"

// Runs the event loop until `done` or the timeout; true when done.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QEventLoop loop;
    QTimer::singleShot(20, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// Lets the event loop run for a while.
inline void RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// The source indices that this process's record streams are connected to,
// on the desktop's server under test.
inline std::vector<int> OurSourceOutputs() {
  return sound::Server::Shared().SourcesOf(QCoreApplication::applicationPid());
}

inline int SourceIndex(const QString& name) { return sound::Server::Shared().SourceIndex(name); }

// A receiver that takes every returned block, notes what it held and, while
// `requeue` is set, hands it straight back as the program does.
class BlockCollector : public voxa::WaveReceiver {
 public:
  struct Returned {
    voxa::WaveDevice device;
    uint32_t recorded;
    voxa::ChannelPeaks peaks;
    const voxa::WaveBlock* block;
  };

  explicit BlockCollector(voxa::WaveInput& wave) : wave_(wave) {}

  // Queues `count` fresh blocks on `device`.
  void Queue(voxa::WaveDevice device, int count) {
    device_ = device;
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(wave_.Queue(device, blocks_.emplace_back()), voxa::QueueResult::Queued);
  }

  void BlockDone(voxa::WaveDevice device, voxa::WaveBlock* block) override {
    const uint32_t recorded = block->bytesRecorded;
    EXPECT_EQ(wave_.TakeBack(device_, *block), voxa::WaveResult::Ok);
    returned.push_back({device, recorded, voxa::FindPeaks(block->data.data()), block});
    if (requeue) EXPECT_EQ(wave_.Queue(device_, *block), voxa::QueueResult::Queued);
  }
  void DeviceNumberChanged(voxa::WaveDevice, int number) override { numbers.push_back(number); }

  std::vector<Returned> returned;
  // The device numbers told besides the blocks.
  std::vector<int> numbers;
  bool requeue = true;

 private:
  voxa::WaveInput& wave_;
  voxa::WaveDevice device_ = 0;
  std::deque<voxa::WaveBlock> blocks_;
};

// Plays a 440 Hz tone at half of full scale into `sink` of `server` until stopped.
class TonePlayer {
 public:
  bool Play(const QString& server, const QString& sink) {
    Stop();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), server);
    sox_.setStandardOutputProcess(&pacat_);
    sox_.start(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed", "-t", "raw",
                                       "-", "synth", "600", "sine", "440", "vol", "0.5"});
    pacat_.setProcessEnvironment(env);
    pacat_.start(QStringLiteral("pacat"), {"--latency=5808", "-d", sink, "--raw", "--format=s16le",
                                           "--rate=44100", "--channels=2"});
    return sox_.waitForStarted(10000) && pacat_.waitForStarted(10000);
  }
  void Stop() {
    for (QProcess* p : {&pacat_, &sox_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->kill();
      p->waitForFinished(10000);
    }
  }
  ~TonePlayer() { Stop(); }

 private:
  QProcess sox_, pacat_;
};
