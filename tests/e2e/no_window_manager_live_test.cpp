// The real program on an X server with no window manager, where nothing ever
// gives a new window the focus: the loaded calibration meters all the same,
// read off the screen with a tone played and the window never clicked.
#include <gtest/gtest.h>

#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include "e2e/meter_screen.h"
#include "support/live_desktop.h"

namespace {

// A bare X server of the test's own, with no window manager, on a display
// number of its own: far from the low numbers that a server of the machine
// or one still going away may hold, with no lock or socket file, and not
// answering before it starts. It counts once a client reaches it; a server
// that ends meanwhile is started again on the next number.
class BareXServer {
 public:
  BareXServer() {
    const int first = 400 + int(QCoreApplication::applicationPid() % 50);
    for (int n = first, attempts = 0; n < first + 30 && attempts < 3 && display_.isEmpty(); ++n) {
      const QString display = QStringLiteral(":%1").arg(n);
      if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
          QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) || Answers(display))
        continue;
      ++attempts;
      // No reset: with no window manager the server would reset whenever
      // its last client leaves (xdotool, xprop, the meter's own display
      // check), and a connection asked for meanwhile fails (10 of 600 in
      // four loops of xdpyinfo here; none with -noreset).
      server_.start(QStringLiteral("Xvfb"),
                    {display, "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"});
      if (!server_.waitForStarted(10000)) continue;
      const bool reached = live::WaitUntil(
          [&] { return server_.state() == QProcess::NotRunning || Answers(display); }, 20000);
      if (reached && server_.state() == QProcess::Running) {
        display_ = display;
      } else {
        std::fprintf(stderr, "Xvfb on %s: %s\n", qPrintable(display), server_.readAllStandardError().constData());
        Stop();
      }
    }
  }
  // Why the server went, where it went early.
  QByteArray Errors() { return server_.readAllStandardError(); }
  bool Running() const { return server_.state() == QProcess::Running; }
  ~BareXServer() { Stop(); }
  QString Display() const { return display_; }

 private:
  void Stop() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(5000)) {
      server_.kill();
      server_.waitForFinished(5000);
    }
  }

  static bool Answers(const QString& display) {
    QProcess probe;
    probe.setStandardOutputFile(QProcess::nullDevice());
    probe.setStandardErrorFile(QProcess::nullDevice());
    probe.start(QStringLiteral("xdpyinfo"), {"-display", display});
    return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
  }

  QProcess server_;
  QString display_;
};

// DISPLAY for the commands the test runs, while it lives.
class DisplayOverride {
 public:
  explicit DisplayOverride(const QString& display) : before_(qgetenv("DISPLAY")) {
    qputenv("DISPLAY", display.toLocal8Bit());
  }
  ~DisplayOverride() { qputenv("DISPLAY", before_); }

 private:
  QByteArray before_;
};

const QSize kSurface(512, 512);  // the default picture at size 100

TEST(NoWindowManager, TheLoadedCalibrationMetersWithoutFocus) {
  if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
    GTEST_SKIP() << "needs the sound server that scripts/test starts";
  BareXServer server;
  ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb did not start";
  const DisplayOverride display(server.Display());
  ASSERT_FALSE(live::Run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"))
      << "a window manager runs on the bare server";

  // The pointer away from where the meter opens: with no window manager the
  // keyboard follows the pointer.
  live::Run(QStringLiteral("xdotool"), {"mousemove", "5", "5"});

  live::Program program;
  // Another calibration than the default, and the default itself.
  struct Case {
    const char* ini;
    double cal;
  } const cases[] = {{"", -4}, {"[Form]\ncal=-10\n", -10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    program.WriteIni(c.ini);
    program.Start({}, {"DISPLAY=" + server.Display()});
    const auto window = e2e::WindowOf(program.Process().processId(), "VOXA");
    ASSERT_TRUE(window) << "no window titled \"VOXA\"; the X server "
                        << (server.Running() ? "runs" : "ended") << ": " << server.Errors().constData();

    // 6554 at the crest: under -4 dB the centre lights 10 pairs and the outer
    // columns 8, where the box's design text " 0" would give 8, 6 and 6.
    e2e::Tone tone(6554.0 / 32767.0, 6554.0 / 32767.0);
    const e2e::Expected expected = e2e::ExpectedColumns(tone.PeakLeft(), tone.PeakRight(), c.cal, true);
    const e2e::Expected uncalibrated = e2e::ExpectedColumns(tone.PeakLeft(), tone.PeakRight(), 0, true);
    ASSERT_FALSE(expected.centre.Holds(uncalibrated.centre.low) && expected.left.Holds(uncalibrated.left.low))
        << "the case does not tell the calibrations apart";
    ASSERT_TRUE(tone.Play());
    std::string seen;
    EXPECT_TRUE(e2e::WaitForColumns(*window, kSurface, expected, seen))
        << "expected " << e2e::Describe(expected) << ", the screen shows " << seen;

    // Nothing ever focused it: the focus is still where the server began.
    const QString focus = live::Run(QStringLiteral("xdotool"), {"getwindowfocus"}).trimmed();
    EXPECT_NE(focus, *window) << "the meter was focused, which is not the case this tests";
    tone.Stop();
    program.Process().kill();
    program.Process().waitForFinished(10000);
  }
}

}  // namespace
