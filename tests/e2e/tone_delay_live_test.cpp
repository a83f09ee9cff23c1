// How soon the real program shows a tone, right after it starts, again
// after minutes of running and once more right after it was stopped for
// seconds, timed against the screen, on PulseAudio and on PipeWire. A meter
// that spends a little longer than a block on each block falls further
// behind the sound with every second: at start it looks right, only a long
// run shows it. A meter that was held up (a busy or swapping machine, a
// debugger) finds seconds of sound waiting, most of it still in the
// server; shown in order, it would keep the meter that far behind. Both
// servers' meters run side by side, so the minutes are spent once, on a
// desktop of the test's own: no other test's windows cover their pixels and
// no other test's sound or server restarts reach them, so the other tests
// run while this one waits.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "e2e/meter_screen.h"
#include "support/live_desktop.h"

namespace {

// Xvfb, a window manager, PulseAudio and PipeWire as scripts/lib/test-env.sh
// starts them, with the meter as the only recorder of each null sink, as on
// a user's desktop. Everything this process and its children reach (the
// meters, xdotool, tools/tone_delay) goes there.
class OwnDesktop {
 public:
  bool Start(std::string& why) {
    if (!dir_.isValid()) {
      why = "no temporary folder";
      return false;
    }
    QProcess env;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("TEST_ENV_KEEPALIVE"), QStringLiteral("no"));
    env.setProcessEnvironment(variables);
    env.start(QStringLiteral(VOXA_SOURCE_DIR "/scripts/lib/test-env.sh"), {"start", dir_.path()});
    started_ = true;
    const bool ended = env.waitForFinished(120000);
    const QString printed = QString::fromUtf8(env.readAllStandardOutput());
    if (!ended || env.exitCode() != 0) {
      why = "scripts/lib/test-env.sh start failed:\n" + env.readAllStandardError().toStdString();
      for (const QString& log : QDir(dir_.path() + "/logs").entryList({"*.log"}, QDir::Files)) {
        QFile file(dir_.path() + "/logs/" + log);
        if (file.open(QIODevice::ReadOnly))
          why += "--- " + log.toStdString() + "\n" + file.readAll().right(2000).toStdString() + "\n";
      }
      return false;
    }
    static const QRegularExpression exported(QStringLiteral(R"(^export ([A-Z_]+)=(.*)$)"),
                                             QRegularExpression::MultilineOption);
    for (auto it = exported.globalMatch(printed); it.hasNext();) {
      const auto m = it.next();
      qputenv(m.captured(1).toUtf8().constData(), m.captured(2).toUtf8());
    }
    return true;
  }
  ~OwnDesktop() {
    if (started_)
      QProcess::execute(QStringLiteral(VOXA_SOURCE_DIR "/scripts/lib/test-env.sh"), {"stop", dir_.path()});
  }

 private:
  // No blank in the path: it goes unquoted into the sound servers' arguments.
  QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/voxa-delay-XXXXXX")};
  bool started_ = false;
};

struct Delay {
  double medianMs = 0, worstMs = 0;
};

struct Meter {
  const char* server;
  QString address;  // PULSE_SERVER
  std::unique_ptr<live::Program> program;
  QString window;
};

// Eight tone starts on `address`'s null sink against the window's pixels
// (tools/tone_delay).
std::optional<Delay> Measure(const Meter& meter, std::string& output) {
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PULSE_SERVER"), meter.address);
  tool.setProcessEnvironment(env);
  tool.start(QStringLiteral(VOXA_BUILD_DIR "/tools/tone_delay"), {"--window", meter.window, "--onsets", "8"});
  if (!tool.waitForFinished(120000)) tool.kill();
  const QString text = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
  output = text.toStdString();
  const auto m = QRegularExpression(R"(median_ms (-?[0-9.]+) worst_ms (-?[0-9.]+))").match(text);
  if (!m.hasMatch()) return std::nullopt;
  return Delay{m.captured(1).toDouble(), m.captured(2).toDouble()};
}

TEST(ToneDelay, TheMeterShowsAToneAsSoonAfterMinutesAndAfterAStallAsAtStart) {
  OwnDesktop desktop;
  std::string why;
  ASSERT_TRUE(desktop.Start(why)) << why;
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("VOXA_PIPEWIRE_SERVER"))
      << "the test desktop runs no PipeWire (scripts/lib/test-env.sh)";
  // Three minutes: long enough for a meter that loses a millisecond a block
  // to be seconds behind.
  const int runSeconds = qEnvironmentVariableIsSet("VOXA_DELAY_RUN_SECONDS")
                             ? qEnvironmentVariableIntValue("VOXA_DELAY_RUN_SECONDS")
                             : 180;
  std::vector<Meter> meters;
  meters.push_back({"PulseAudio", qEnvironmentVariable("PULSE_SERVER"), nullptr, {}});
  meters.push_back({"PipeWire", qEnvironmentVariable("VOXA_PIPEWIRE_SERVER"), nullptr, {}});
  // Side by side, so that neither window covers the other's pixels.
  int left = 40;
  for (Meter& m : meters) {
    m.program = std::make_unique<live::Program>();
    m.program->WriteIni(QStringLiteral("[Form]\nleft=%1\ntop=60\n").arg(left));
    left += 600;
    m.program->Start({}, {"PULSE_SERVER=" + m.address});
    const auto window = e2e::WindowOf(m.program->Process().processId(), "VOXA");
    ASSERT_TRUE(window) << m.server << ": no window titled \"VOXA\"";
    m.window = *window;
  }
  QThread::sleep(2);

  std::string output;
  std::vector<Delay> early;
  for (const Meter& m : meters) {
    const auto delay = Measure(m, output);
    ASSERT_TRUE(delay) << m.server << ", at start:\n" << output;
    early.push_back(*delay);
  }
  QThread::sleep(runSeconds);
  for (size_t i = 0; i < meters.size(); ++i) {
    const Meter& m = meters[i];
    ASSERT_EQ(m.program->Process().state(), QProcess::Running) << m.server;
    const auto late = Measure(m, output);
    ASSERT_TRUE(late) << m.server << ", after " << runSeconds << " s:\n" << output;
    std::printf("%s: tone to screen, median (worst) of 8 onsets: at start %.1f (%.1f) ms, after %d s %.1f (%.1f) ms\n",
                m.server, early[i].medianMs, early[i].worstMs, runSeconds, late->medianMs, late->worstMs);
    // Two blocks (65.8 ms) of leeway: one for where a tone starts within a
    // block (eight onsets leave their median some ten milliseconds to
    // wander), one for a busy test machine reading the screen back late. A
    // meter that falls behind is seconds late after these minutes.
    EXPECT_LE(late->medianMs, early[i].medianMs + 66)
        << m.server << ": at start " << early[i].medianMs << " ms, after " << runSeconds << " s "
        << late->medianMs << " ms";
    // However the server sends the sound, a block is on the screen within
    // a few blocks of its sound.
    EXPECT_LE(early[i].medianMs, 150) << m.server;
    EXPECT_LE(late->medianMs, 150) << m.server;
  }

  // Five seconds stopped: more than the socket holds (a unix socket takes
  // about a second of this sound), so most of it waits in the server. The
  // first tone comes 0.7 s after the meter goes on. One meter at a time, so
  // that neither has the other's measurement to catch up in.
  constexpr int kStallSeconds = 5;
  for (size_t i = 0; i < meters.size(); ++i) {
    const Meter& m = meters[i];
    const auto process = pid_t(m.program->Process().processId());
    ::kill(process, SIGSTOP);
    QThread::sleep(kStallSeconds);
    ::kill(process, SIGCONT);
    const auto after = Measure(m, output);
    ASSERT_TRUE(after) << m.server << ", after being stopped for " << kStallSeconds << " s:\n" << output;
    std::printf("%s: tone to screen, median (worst) of 8 onsets, right after being stopped for %d s: %.1f (%.1f) ms\n",
                m.server, kStallSeconds, after->medianMs, after->worstMs);
    // The same leeway as above: sound that waited while the meter was
    // stopped is dropped, not shown seconds late. A meter that works off
    // what waited a little at a time shows the first starts late (half a
    // second and more) and the later ones in time, so the worst counts too,
    // with room for a busy test machine.
    EXPECT_LE(after->medianMs, early[i].medianMs + 66)
        << m.server << ": at start " << early[i].medianMs << " ms, after the stall " << after->medianMs << " ms";
    EXPECT_LE(after->worstMs, 300) << m.server << ": the latest start after the stall";
  }
  for (Meter& m : meters) EXPECT_TRUE(m.program->Close(20000)) << m.server;
}

}  // namespace
