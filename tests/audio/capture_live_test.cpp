// The program's capture on a real sound server (PulseAudio, or PipeWire
// through pipewire-pulse): a tone of known amplitude measured through the
// buffer handler, and a change of device.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <memory>

#include "platform/pulse_wave_in.h"
#include "settings/form2.h"
#include "shell/globals.h"
#include "support/program_fixture.h"
#include "../platform/pulse_live_support.h"

namespace {

std::vector<std::u16string> Items(const QStringList& names) {
  std::vector<std::u16string> items;
  for (const QString& name : names) items.push_back(U(name));
  return items;
}

// The real wave input, made before the program that records through it.
struct PulseInput {
  PulseWaveIn pulse;
};

class LiveCapture : public PulseInput, public ProgramFixture {
 protected:
  LiveCapture() : ProgramFixture(&pulse) {}
  void SetUp() override {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        << "start the test desktop first (scripts/lib/test-env.sh)";
    ProgramFixture::SetUp();
  }

  // Capture as the start-up runs it, on the device `index`.
  void StartOn(int index, const QString& name) {
    MeterSettings.DeviceIndex = index;
    MeterSettings.DeviceName = U(name);
    SelectInputDevice();
    ASSERT_EQ(MeterSettings.DeviceIndex, index);
    StartCapture();
    LevelTable.Build();
  }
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

  // Four blocks ahead: with one, pipewire-pulse lets the player run dry now
  // and then on a busy machine, and the sink plays silence meanwhile.
  QProcess player;
  player.start(QStringLiteral("pacat"), {"--latency=23232", "-d", "voxa_sink", "--raw", "--format=s16le",
                                         "--rate=44100", "--channels=2", tone});
  ASSERT_TRUE(player.waitForStarted(10000));
  // 16383 / 10 gives index 1638, level 398, in both channels.
  const bool reached = WaitUntil([&] { return Form1->Model().peakL == 398 && Form1->Model().peakR == 398; }, 20000);
  std::vector<int32_t> seen;
  for (int i = 0; reached && i < 20; ++i) {
    RunFor(100);
    seen.push_back(Form1->Model().peakL);
    seen.push_back(Form1->Model().peakR);
  }
  player.kill();
  player.waitForFinished(10000);
  ASSERT_TRUE(reached) << "last levels " << Form1->Model().peakL << " " << Form1->Model().peakR;
  for (int32_t level : seen) EXPECT_EQ(level, 398);
  EXPECT_TRUE(ui.events.empty());
}

TEST_F(LiveCapture, ChangingTheDeviceMovesTheStream) {
  const QStringList names = InputDeviceNames();
  const int sine = static_cast<int>(names.indexOf(QStringLiteral("Voxa Sine 440 Hz")));
  ASSERT_GT(sine, 0);
  StartOn(0, names[0]);
  Form2->Edit1->setText(QStringLiteral("-4"));
  ASSERT_TRUE(WaitUntil([&] { return Form1->Model().peakM > 0; }, 10000)) << "no blocks from the monitor";
  EXPECT_EQ(OurSourceOutputs(), std::vector<int>{SourceIndex(QStringLiteral("voxa_sink.monitor"))});

  // The program fills the list; the user picks from it.
  Form2->Model().ComboBox1.SetItems(Items(names));
  Form2->ComboBox1->setCurrentIndex(sine);
  Form2->Model().FormClose();
  EXPECT_EQ(MeterSettings.DeviceIndex, sine);
  EXPECT_EQ(Q(MeterSettings.DeviceName), QStringLiteral("Voxa Sine 440 Hz"));
  EXPECT_EQ(OurSourceOutputs(), std::vector<int>{SourceIndex(QStringLiteral("voxa_sine"))})
      << "the old stream is gone";

  // The sine source plays at half scale: at -4 dB, 16384 / 6.31 = index
  // 2597, level 462. It comes in bursts, so give it time.
  EXPECT_TRUE(WaitUntil([&] { return Form1->Model().peakL == 462; }, 15000)) << Form1->Model().peakL;
  EXPECT_TRUE(ui.events.empty());
}

// Null sinks added to the test desktop's server for one test, and removed
// after it.
class ExtraSinks {
 public:
  void Add(const QString& name, const QString& description) {
    ASSERT_TRUE(server_.AddNullSink({name, description})) << "could not add a null sink " << name.toStdString();
    names_ << name;
  }
  ~ExtraSinks() {
    for (const QString& name : names_) server_.Remove(name);
  }

 private:
  sound::Server server_ = sound::Server::Shared();
  QStringList names_;
};

TEST_F(LiveCapture, LongAndEqualDescriptionsStayApartThroughListSelectionAndStoredName) {
  // Two descriptions that differ only after their 40th character, and two equal ones.
  const QString stem = QStringLiteral("Studio Interface Microphone Channel Pair ");
  ASSERT_GT(stem.size(), 40);
  ExtraSinks sinks;
  sinks.Add("voxa_long_left", stem + "Left");
  sinks.Add("voxa_long_right", stem + "Right");
  sinks.Add("voxa_twin_a", "Twin Input");
  sinks.Add("voxa_twin_b", "Twin Input");
  const QStringList names = InputDeviceNames();
  const QString left = "Monitor of " + stem + "Left", right = "Monitor of " + stem + "Right";
  for (const QString& expected :
       {left, right, QStringLiteral("Monitor of Twin Input (voxa_twin_a.monitor)"),
        QStringLiteral("Monitor of Twin Input (voxa_twin_b.monitor)")})
    EXPECT_EQ(names.count(expected), 1) << expected.toStdString() << " in " << names.join(" | ").toStdString();
  EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size()) << "every entry differs";

  // The right one chosen in the dialog is stored under its whole name and
  // found again at the next start, and capture runs on that very source.
  const int chosen = int(names.indexOf(right));
  ASSERT_GT(chosen, 0);
  StartOn(0, names[0]);
  // The program fills the list; the user picks from it.
  Form2->Model().ComboBox1.SetItems(Items(names));
  Form2->ComboBox1->setCurrentIndex(chosen);
  Form2->Model().FormClose();
  EXPECT_EQ(Q(MeterSettings.DeviceName), right);
  EXPECT_EQ(OurSourceOutputs(), std::vector<int>{SourceIndex(QStringLiteral("voxa_long_right.monitor"))});
  QDir().mkpath(SettingsDir());
  paths.iniPath = U(IniFile());
  SaveSettings();
  MeterSettings = voxa::MeterSettings{};
  LoadSettings();
  SelectInputDevice();
  EXPECT_EQ(MeterSettings.DeviceIndex, chosen);
  EXPECT_TRUE(ui.events.empty());
}

}  // namespace
