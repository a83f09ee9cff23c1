// The real program on a sound server of the test's own, read off the screen:
// a server restarted under a running meter, a server that comes up after the
// meter, and a server that hangs while the setup dialog is opened.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <unistd.h>

#include "e2e/meter_screen.h"
#include "platform/pulse_live_support.h"
#include "support/live_desktop.h"

namespace {

const QSize kSurface(512, 512);
constexpr double kDefaultCal = -4;

// The meter's device is the null sink's monitor, device 1: the default source
// (device 0) is a quiet sink's monitor, so metering the wrong one shows.
const sound::Layout kFirstServer{
    {{"quiet_sink", "Quiet Sink"}, {"voxa_sink", "Voxa Null Sink"}}, {}, "voxa_sink", "quiet_sink.monitor"};
// The same after a restart with one more sink: the meter's source is now device 2.
const sound::Layout kSecondServer{
    {{"quiet_sink", "Quiet Sink"}, {"extra_sink", "Extra Sink"}, {"voxa_sink", "Voxa Null Sink"}},
    {},
    "voxa_sink",
    "quiet_sink.monitor"};
const QString kSettings = QStringLiteral(
    "[Input]\nDevice Name=Monitor of Voxa Null Sink\nDevice=1\n[Form]\nleft=0\ntop=0\n");

// CPU seconds used by process `pid` so far, all its threads together, from
// the scheduler's own account in nanoseconds: the tick counts of
// /proc/PID/stat (10 ms each) are too coarse for a budget of 20 ms.
double CpuSeconds(qint64 pid) {
  const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
  double seconds = 0;
  for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile schedstat(tasks + u'/' + task + QStringLiteral("/schedstat"));
    if (schedstat.open(QIODevice::ReadOnly))
      seconds += QString::fromLatin1(schedstat.readAll()).section(u' ', 0, 0).toDouble() / 1e9;
  }
  return seconds;
}

class SoundServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!live::HaveDisplay()) GTEST_SKIP() << "needs the desktop that scripts/test starts";
    // The program, pactl and the tone all go to this test's own server.
    shared_ = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", server.PulseServer().toUtf8());
    program.WriteIni(kSettings);
  }
  void TearDown() override {
    tone.Stop();
    program.Close(20000);
    qputenv("PULSE_SERVER", shared_);
  }

  std::optional<QString> Meter() { return e2e::WindowOf(program.Process().processId(), "VOXA"); }

  sound::PrivateServer server{kFirstServer};
  live::Program program;
  e2e::Tone tone{0.2, 0.2};

 private:
  QByteArray shared_;
};

TEST_F(SoundServer, RestartDropsToSilenceAndTheMeterComesBackOnItsSource) {
  ASSERT_TRUE(server.Start()) << server.Log().toStdString();
  program.Start();
  const auto meter = Meter();
  ASSERT_TRUE(meter);
  const e2e::Expected loud = e2e::ExpectedColumns(tone.PeakLeft(), tone.PeakRight(), kDefaultCal, true);
  const e2e::Expected silence = e2e::ExpectedColumns(0, 0, kDefaultCal, true);
  std::string seen;
  ASSERT_TRUE(tone.Play());
  ASSERT_TRUE(e2e::WaitForColumns(*meter, kSurface, loud, seen)) << "before the restart: " << seen;

  QElapsedTimer clock;
  clock.start();
  server.Kill();
  QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, 500 - clock.elapsed())));
  EXPECT_TRUE(e2e::WaitForColumns(*meter, kSurface, silence, seen, 0))
      << "half a second after the server went: " << seen;

  // Waiting for the server costs next to nothing.
  QThread::msleep(500);
  const qint64 pid = program.Process().processId();
  const double cpuBefore = CpuSeconds(pid);
  QThread::msleep(10000);
  const double cpu = CpuSeconds(pid) - cpuBefore;
  std::printf("CPU while waiting for the server: %.4f s in 10 s\n", cpu);
  EXPECT_LT(cpu, 0.02) << "CPU seconds in 10 s without a server";
  ASSERT_EQ(program.Process().state(), QProcess::Running);
  EXPECT_FALSE(live::WaitForWindow(" Peak Level Meter Error", 0)) << "a box for a restarted server";

  clock.restart();
  ASSERT_TRUE(server.Start(kSecondServer)) << server.Log().toStdString();
  std::printf("%s up with its devices in %lld ms\n", sound::NameOf(server.Type()),
              static_cast<long long>(clock.elapsed()));
  // PipeWire's devices come after its server answers, here from separate
  // pw-cli runs that take seconds on a busy machine: the meter's time runs
  // from when they are there.
  if (server.Type() == sound::Kind::PipeWire) clock.restart();
  ASSERT_TRUE(tone.Play());
  EXPECT_TRUE(e2e::WaitForColumns(*meter, kSurface, loud, seen, static_cast<int>(3000 - clock.elapsed())))
      << "3 s after the new server: " << seen;
  EXPECT_LT(clock.elapsed(), 3500);

  // The device number follows the new server's list; the name stays.
  ASSERT_TRUE(program.Close(20000));
  const QString ini = program.ReadIni();
  EXPECT_EQ(e2e::IniValue(ini, "Device"), "2") << ini.toStdString();
  EXPECT_EQ(e2e::IniValue(ini, "Device Name"), "Monitor of Voxa Null Sink") << ini.toStdString();
}

TEST_F(SoundServer, ServerStartedAfterTheMeterIsWaitedForAndTheDeviceKept) {
  program.Start();
  QThread::msleep(2000);
  ASSERT_TRUE(server.Start()) << server.Log().toStdString();
  const auto meter = Meter();
  ASSERT_TRUE(meter) << "the meter did not come up";
  EXPECT_FALSE(live::WaitForWindow(" Peak Level Meter Error", 0));
  std::string seen;
  ASSERT_TRUE(tone.Play());
  EXPECT_TRUE(e2e::WaitForColumns(
      *meter, kSurface, e2e::ExpectedColumns(tone.PeakLeft(), tone.PeakRight(), kDefaultCal, true), seen))
      << "not metering its device: " << seen;
  ASSERT_TRUE(program.Close(20000));
  const QString ini = program.ReadIni();
  EXPECT_EQ(e2e::IniValue(ini, "Device"), "1") << ini.toStdString();
  EXPECT_EQ(e2e::IniValue(ini, "Device Name"), "Monitor of Voxa Null Sink") << ini.toStdString();
}

TEST_F(SoundServer, HungServerLetsTheSetupDialogOpenAtOnce) {
  ASSERT_TRUE(server.Start()) << server.Log().toStdString();
  program.Start();
  const auto meter = Meter();
  ASSERT_TRUE(meter);
  std::string seen;
  ASSERT_TRUE(tone.Play());
  ASSERT_TRUE(e2e::WaitForColumns(
      *meter, kSurface, e2e::ExpectedColumns(tone.PeakLeft(), tone.PeakRight(), kDefaultCal, true), seen))
      << seen;

  server.Pause();
  QElapsedTimer clock;
  clock.start();
  e2e::Xdotool({"mousemove", "--window", *meter, "20", "20", "click", "3"});
  const auto dialog = e2e::WindowOf(program.Process().processId(), "Corvane Meter Setup", 5000);
  const qint64 opened = clock.elapsed();
  server.Resume();
  ASSERT_TRUE(dialog) << "no setup dialog while the server hangs";
  EXPECT_LT(opened, 1500) << "ms from the right click to the dialog";
  live::Run("wmctrl", {"-i", "-c", *dialog});
  EXPECT_TRUE(live::WaitUntil([&] { return !live::WaitForWindow("Corvane Meter Setup", 0); }));
}

}  // namespace
