#pragma once
// Helpers for the tests against a real PulseAudio daemon.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <array>
#include <deque>
#include <functional>
#include <vector>

#include "audio/levels.h"
#include "platform/wave_in.h"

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

inline QString PactlOutput(const QStringList& arguments) {
  QProcess pactl;
  pactl.start(QStringLiteral("pactl"), arguments);
  if (!pactl.waitForFinished(10000)) return {};
  return QString::fromUtf8(pactl.readAllStandardOutput());
}

// The source indices that this process's record streams are connected to.
inline std::vector<int> OurSourceOutputs() {
  std::vector<int> sources;
  const QString pid = QString::number(QCoreApplication::applicationPid());
  const QString all = PactlOutput({QStringLiteral("list"), QStringLiteral("source-outputs")});
  for (const QString& block : all.split(QStringLiteral("Source Output #"), Qt::SkipEmptyParts)) {
    if (!block.contains(QStringLiteral("application.process.id = \"%1\"").arg(pid))) continue;
    const auto match = QRegularExpression(QStringLiteral("\\n\\s*Source: (\\d+)")).match(block);
    if (match.hasMatch()) sources.push_back(match.captured(1).toInt());
  }
  return sources;
}

inline int SourceIndex(const QString& name) {
  const QString all = PactlOutput({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")});
  for (const QString& line : all.split(u'\n')) {
    const QStringList fields = line.split(u'\t');
    if (fields.size() > 1 && fields[1] == name) return fields[0].toInt();
  }
  return -1;
}

// A receiver that takes every returned block, notes what it held and, while
// `requeue` is set, hands it straight back as the program does.
class BlockCollector : public QObject {
 public:
  struct Returned {
    WaveHandle device;
    uint32_t recorded;
    ChannelPeaks peaks;
  };

  BlockCollector(WaveIn& wave) : wave_(wave) {}

  // Queues `count` fresh blocks on `handle`.
  void Queue(WaveHandle handle, int count) {
    handle_ = handle;
    for (int i = 0; i < count; ++i) {
      Block& b = blocks_.emplace_back();
      b.header.lpData = b.data.data();
      b.header.dwBufferLength = static_cast<uint32_t>(b.data.size());
      ASSERT_EQ(wave_.PrepareHeader(handle, &b.header), MMSYSERR_NOERROR);
      ASSERT_EQ(wave_.AddBuffer(handle, &b.header), MMSYSERR_NOERROR);
    }
  }

  bool event(QEvent* e) override {
    if (e->type() != WimDataEvent::Type()) return QObject::event(e);
    auto* wim = static_cast<WimDataEvent*>(e);
    WaveHeader* h = wim->header;
    EXPECT_EQ(wave_.UnprepareHeader(handle_, h), MMSYSERR_NOERROR);
    returned.push_back({wim->device, h->dwBytesRecorded, FindPeaks(h->lpData)});
    if (requeue) {
      EXPECT_EQ(wave_.PrepareHeader(handle_, h), MMSYSERR_NOERROR);
      EXPECT_EQ(wave_.AddBuffer(handle_, h), MMSYSERR_NOERROR);
    }
    return true;
  }

  std::vector<Returned> returned;
  bool requeue = true;

 private:
  struct Block {
    WaveHeader header;
    std::array<uint8_t, 5808> data{};
  };
  WaveIn& wave_;
  WaveHandle handle_ = 0;
  std::deque<Block> blocks_;
};
