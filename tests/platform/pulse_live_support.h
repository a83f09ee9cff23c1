#pragma once
// Helpers for the tests against a real PulseAudio daemon.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <array>
#include <csignal>
#include <deque>
#include <functional>
#include <vector>

#include "core/audio/levels.h"
#include "core/platform/wave_input.h"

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

// A PulseAudio daemon of the test's own on a socket of its own, started with
// the test desktop's command line, so a test may kill, restart or stop it
// without disturbing the shared one. `script` holds the module lines that
// follow the protocol module; Start may be given another script for a restart.
class PulseDaemon {
 public:
  explicit PulseDaemon(QString script) : script_(std::move(script)) {
    QDir().mkpath(dir_.path() + "/run");
    QFile::setPermissions(dir_.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    socket_ = dir_.path() + "/run/native";
  }
  ~PulseDaemon() { Kill(); }
  PulseDaemon(const PulseDaemon&) = delete;
  PulseDaemon& operator=(const PulseDaemon&) = delete;

  QString Server() const { return QStringLiteral("unix:") + socket_; }

  // Starts the daemon (again, on the same socket) and waits until it answers.
  bool Start(const QString& script = {}) {
    if (!script.isEmpty()) script_ = script;
    QFile config(dir_.path() + "/daemon.pa");
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    config.write(QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n%2\n")
                     .arg(socket_, script_)
                     .toUtf8());
    config.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("PULSE_SERVER"));
    env.insert(QStringLiteral("HOME"), dir_.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path() + "/run");
    daemon_.setProcessEnvironment(env);
    daemon_.setStandardOutputFile(dir_.path() + "/pulseaudio.log", QIODevice::Append);
    daemon_.setStandardErrorFile(dir_.path() + "/pulseaudio.log", QIODevice::Append);
    daemon_.start(QStringLiteral("pulseaudio"),
                  {"-n", "-F", dir_.path() + "/daemon.pa", "--daemonize=no", "--exit-idle-time=-1",
                   "--disallow-exit", "--realtime=no", "--high-priority=no", "--enable-memfd=no",
                   "--log-target=stderr"});
    if (!daemon_.waitForStarted(10000)) return false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
      if (Pactl({"info"}, nullptr)) return true;
      QThread::msleep(20);
    }
    return false;
  }
  void Kill() {
    if (daemon_.state() == QProcess::NotRunning) return;
    Resume();
    daemon_.kill();
    daemon_.waitForFinished(10000);
  }
  // A daemon that hangs: it keeps its connections and answers nothing.
  void Pause() { ::kill(static_cast<pid_t>(daemon_.processId()), SIGSTOP); }
  void Resume() { ::kill(static_cast<pid_t>(daemon_.processId()), SIGCONT); }

  // Runs pactl against this daemon; true when it succeeds.
  bool Pactl(const QStringList& arguments, QString* output = nullptr) const {
    QProcess pactl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), Server());
    pactl.setProcessEnvironment(env);
    pactl.start(QStringLiteral("pactl"), arguments);
    if (!pactl.waitForFinished(10000)) {
      pactl.kill();
      pactl.waitForFinished();
      return false;
    }
    if (output) *output = QString::fromUtf8(pactl.readAllStandardOutput());
    return pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
  }

  // The index of the source named `name`, -1 when there is none.
  int SourceIndex(const QString& name) const {
    QString all;
    Pactl({"list", "short", "sources"}, &all);
    for (const QString& line : all.split(u'\n')) {
      const QStringList fields = line.split(u'\t');
      if (fields.size() > 1 && fields[1] == name) return fields[0].toInt();
    }
    return -1;
  }
  // The sources that the record streams of process `pid` are connected to.
  std::vector<int> SourcesOf(qint64 pid) const {
    std::vector<int> sources;
    QString all;
    Pactl({"list", "source-outputs"}, &all);
    for (const QString& block : all.split(QStringLiteral("Source Output #"), Qt::SkipEmptyParts)) {
      if (!block.contains(QStringLiteral("application.process.id = \"%1\"").arg(pid))) continue;
      const auto match = QRegularExpression(QStringLiteral("\\n\\s*Source: (\\d+)")).match(block);
      if (match.hasMatch()) sources.push_back(match.captured(1).toInt());
    }
    return sources;
  }
  QString Log() const {
    QFile log(dir_.path() + "/pulseaudio.log");
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
  }

 private:
  // No blanks in the path: the daemon's module arguments are blank-separated.
  QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/voxa-pulse-XXXXXX")};
  QString socket_;
  QString script_;
  QProcess daemon_;
};

// A null sink whose monitor is a live input carrying what is played into it.
inline QString NullSinkLine(const QString& name, const QString& description) {
  return QStringLiteral("load-module module-null-sink sink_name=%1 rate=44100 channels=2 "
                        "sink_properties=\"device.description='%2'\"\n")
      .arg(name, description);
}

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
