// How soon the real program shows a tone, right after it starts and again
// after minutes of running, timed against the screen, on PulseAudio and on
// PipeWire. A meter that spends a little longer than a block on each block
// falls further behind the sound with every second: at start it looks right,
// only a long run shows it. Both servers' meters run side by side, so the
// minutes are spent once.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <memory>
#include <optional>
#include <vector>

#include "e2e/meter_screen.h"
#include "support/live_desktop.h"

namespace {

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
  const auto m = QRegularExpression(R"(median_ms ([0-9.]+) worst_ms ([0-9.]+))").match(text);
  if (!m.hasMatch()) return std::nullopt;
  return Delay{m.captured(1).toDouble(), m.captured(2).toDouble()};
}

TEST(ToneDelay, TheMeterShowsAToneAsSoonAfterMinutesAsAtStart) {
  if (!live::HaveDisplay() || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
    GTEST_SKIP() << "needs the desktop and sound servers that scripts/test starts";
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
    // One block (32.9 ms) of leeway for where a tone starts within a block.
    EXPECT_LE(late->medianMs, early[i].medianMs + 33)
        << m.server << ": at start " << early[i].medianMs << " ms, after " << runSeconds << " s "
        << late->medianMs << " ms";
    // However the server sends the sound, a block is on the screen within
    // a few blocks of its sound.
    EXPECT_LE(early[i].medianMs, 150) << m.server;
    EXPECT_LE(late->medianMs, 150) << m.server;
  }
  for (Meter& m : meters) EXPECT_TRUE(m.program->Close(20000)) << m.server;
}

}  // namespace
