// The program's capture on a real PulseAudio daemon: a tone of known
// amplitude measured through the buffer handler, and a change of device.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "audio/capture.h"
#include "audio/levels.h"
#include "platform/platform.h"
#include "platform/pulse_wave_in.h"
#include "settings/form2.h"
#include "settings/meter_settings.h"
#include "shell/form1.h"
#include "support/program_fixture.h"
#include "../platform/pulse_live_support.h"

namespace {

class LiveCapture : public ProgramFixture {
 protected:
  void SetUp() override {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        << "start the test desktop first (scripts/lib/test-env.sh)";
    ProgramFixture::SetUp();
    pulse = std::make_unique<PulseWaveIn>();
    InstallPlatform(&ui, pulse.get(), &windows);
  }
  void TearDown() override {
    // The wave input goes first, so nothing is posted to a window being deleted.
    pulse.reset();
    ProgramFixture::TearDown();
  }

  // Capture as the start-up runs it, on the device `index`.
  void StartOn(int index, const QString& name) {
    MeterSettings.DeviceIndex = index;
    MeterSettings.DeviceName = name;
    SelectInputDevice();
    ASSERT_EQ(MeterSettings.DeviceIndex, index);
    StartCapture();
    BuildLevelTable();
  }

  std::unique_ptr<PulseWaveIn> pulse;
};

TEST_F(LiveCapture, ToneOfHalfFullScaleShowsItsLevel) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString tone = dir.path() + "/tone.raw";
  // Half of full scale, 440 Hz, no dither: the peak is 16383.
  ASSERT_EQ(QProcess::execute(QStringLiteral("sox"),
                              {"-D", "-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed", "-t",
                               "raw", tone, "synth", "30", "sine", "440", "vol", "0.5"}),
            0);
  const QStringList names = InputDeviceNames();
  ASSERT_FALSE(names.isEmpty());
  StartOn(0, names[0]);  // the monitor of the null sink
  ASSERT_TRUE(ui.events.empty());
  Form2->Edit1->setText(QStringLiteral("0"));

  QProcess player;
  player.start(QStringLiteral("pacat"), {"--latency=5808", "-d", "voxa_sink", "--raw", "--format=s16le",
                                         "--rate=44100", "--channels=2", tone});
  ASSERT_TRUE(player.waitForStarted(10000));
  // 16383 / 10 gives index 1638, level 398, in both channels.
  const bool reached = WaitUntil([&] { return Form1->peakL == 398 && Form1->peakR == 398; }, 20000);
  std::vector<int32_t> seen;
  for (int i = 0; reached && i < 20; ++i) {
    RunFor(100);
    seen.push_back(Form1->peakL);
    seen.push_back(Form1->peakR);
  }
  player.kill();
  player.waitForFinished(10000);
  ASSERT_TRUE(reached) << "last levels " << Form1->peakL << " " << Form1->peakR;
  for (int32_t level : seen) EXPECT_EQ(level, 398);
  EXPECT_TRUE(ui.events.empty());
}

TEST_F(LiveCapture, ChangingTheDeviceMovesTheStream) {
  const QStringList names = InputDeviceNames();
  const int sine = static_cast<int>(names.indexOf(QStringLiteral("Voxa Sine 440 Hz")));
  ASSERT_GT(sine, 0);
  StartOn(0, names[0]);
  Form2->Edit1->setText(QStringLiteral("-4"));
  ASSERT_TRUE(WaitUntil([&] { return Form1->peakM > 0; }, 10000)) << "no blocks from the monitor";
  EXPECT_EQ(OurSourceOutputs(), std::vector<int>{SourceIndex(QStringLiteral("voxa_sink.monitor"))});

  Form2->ComboBox1->addItems(names);
  Form2->ComboBox1->setCurrentIndex(sine);
  Form2->FormClose();
  EXPECT_EQ(MeterSettings.DeviceIndex, sine);
  EXPECT_EQ(MeterSettings.DeviceName, QStringLiteral("Voxa Sine 440 Hz"));
  EXPECT_EQ(OurSourceOutputs(), std::vector<int>{SourceIndex(QStringLiteral("voxa_sine"))})
      << "the old stream is gone";

  // The sine source plays at half scale: at -4 dB, 16384 / 6.31 = index
  // 2597, level 462. It comes in bursts, so give it time.
  EXPECT_TRUE(WaitUntil([&] { return Form1->peakL == 462; }, 15000)) << Form1->peakL;
  EXPECT_TRUE(ui.events.empty());
}

}  // namespace
