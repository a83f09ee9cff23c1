// How soon the real program shows a tone, right after it starts and again
// after minutes of running, timed against the screen. A meter that spends a
// little longer than a block on each block falls further behind the sound
// with every second: at start it looks right, only a long run shows it.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QThread>
#include <optional>

#include "e2e/meter_screen.h"
#include "support/live_desktop.h"

namespace {

struct Delay {
  double medianMs = 0, worstMs = 0;
};

// Eight tone starts against the window's pixels (tools/tone_delay).
std::optional<Delay> Measure(const QString& window, std::string& output) {
  const QString text = live::Run(QStringLiteral(VOXA_BUILD_DIR "/tools/tone_delay"),
                                 {"--window", window, "--onsets", "8"}, 120000);
  output = text.toStdString();
  const auto m = QRegularExpression(R"(median_ms ([0-9.]+) worst_ms ([0-9.]+))").match(text);
  if (!m.hasMatch()) return std::nullopt;
  return Delay{m.captured(1).toDouble(), m.captured(2).toDouble()};
}

TEST(ToneDelay, TheMeterShowsAToneAsSoonAfterMinutesAsAtStart) {
  if (!live::HaveDisplay() || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
    GTEST_SKIP() << "needs the desktop and sound server that scripts/test starts";
  // Three minutes: long enough for a meter that loses a millisecond or two
  // a block to be seconds behind.
  const int runSeconds = qEnvironmentVariableIsSet("VOXA_DELAY_RUN_SECONDS")
                             ? qEnvironmentVariableIntValue("VOXA_DELAY_RUN_SECONDS")
                             : 180;
  live::Program program;
  program.Start();
  const auto window = e2e::WindowOf(program.Process().processId(), "VOXA");
  ASSERT_TRUE(window) << "no window titled \"VOXA\"";
  QThread::sleep(2);

  std::string output;
  const auto early = Measure(*window, output);
  ASSERT_TRUE(early) << "at start:\n" << output;
  QThread::sleep(runSeconds);
  ASSERT_EQ(program.Process().state(), QProcess::Running);
  const auto late = Measure(*window, output);
  ASSERT_TRUE(late) << "after " << runSeconds << " s:\n" << output;

  // One block (32.9 ms) of leeway for where a tone starts within a block.
  EXPECT_LE(late->medianMs, early->medianMs + 33)
      << "at start " << early->medianMs << " ms, after " << runSeconds << " s " << late->medianMs << " ms";
  // However the server sends the sound, a block is on the screen within a
  // few blocks of its sound.
  EXPECT_LE(early->medianMs, 150);
  EXPECT_LE(late->medianMs, 150);
  EXPECT_TRUE(program.Close(20000));
}

}  // namespace
