// The setup dialog as a user meets it: opened by a right click on the meter,
// a calibration typed and mono chosen while the meter keeps running behind
// it, OK, and after a restart everything comes back.
#include <gtest/gtest.h>

#include <QFile>

#include "e2e/meter_screen.h"
#include "support/live_desktop.h"

namespace {

const QSize kSurface(512, 512);

// Places in the dialog's client area (x, y), from its layout: the
// calibration box in its panel, the Mono button in the input panel, OK.
const QStringList kCalibrationBox = {"158", "257"};
const QStringList kMonoButton = {"518", "294"};
const QStringList kOkButton = {"497", "351"};

void ClickAt(const QString& window, const QStringList& at, const char* button = "1") {
  e2e::Xdotool(QStringList{"mousemove", "--window", window} + at + QStringList{"click", button});
}

// Opens the setup dialog with a right click on the meter.
std::optional<QString> OpenSetup(live::Program& program, const QString& meter) {
  ClickAt(meter, {"20", "20"}, "3");
  return e2e::WindowOf(program.Process().processId(), "Corvane Meter Setup");
}

TEST(SetupDialog, CalibrationAndMonoActAtOnceAndSurviveARestart) {
  if (!live::HaveDisplay() || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
    GTEST_SKIP() << "needs the desktop and sound server that scripts/test starts";
  live::Program program;
  // The meter in the top-left corner, so the dialog can stand beside it.
  program.WriteIni("[Form]\nleft=0\ntop=0\n");
  program.Start();
  auto meter = e2e::WindowOf(program.Process().processId(), "VOXA");
  ASSERT_TRUE(meter);

  // A tone in the left channel alone.
  e2e::Tone tone(0.2, 0.0);
  ASSERT_TRUE(tone.Play());
  std::string seen;
  auto expect = [&](double cal, bool stereo, const char* what) {
    const e2e::Expected expected = e2e::ExpectedColumns(tone.PeakLeft(), tone.PeakRight(), cal, stereo);
    EXPECT_TRUE(e2e::WaitForColumns(*meter, kSurface, expected, seen))
        << what << ": expected " << e2e::Describe(expected) << ", the screen shows " << seen;
  };
  // Stereo at the default calibration: the left column lit, the right dark.
  expect(-4, true, "stereo at -4");

  auto dialog = OpenSetup(program, *meter);
  ASSERT_TRUE(dialog) << "no setup dialog after a right click";
  e2e::Xdotool({"windowmove", *dialog, "540", "60"});
  ASSERT_TRUE(live::WaitUntil([&] {
    const auto at = e2e::ClientOrigin(*dialog);
    return at && at->x() >= 530;
  })) << "the dialog stays over the meter";

  // The box refuses a second minus, so the old text goes first.
  ClickAt(*dialog, kCalibrationBox);
  e2e::Xdotool({"key", "--clearmodifiers", "End", "shift+Home", "BackSpace"});
  e2e::Xdotool({"type", "--delay", "50", "--", "-12"});
  expect(-12, true, "stereo at -12, dialog open");

  ClickAt(*dialog, kMonoButton);
  expect(-12, false, "mono at -12, dialog open");

  ClickAt(*dialog, kOkButton);
  EXPECT_TRUE(live::WaitUntil([&] { return e2e::IniValue(program.ReadIni(), "MeterSize").has_value(); }))
      << "OK saved nothing: " << program.ReadIni().toStdString();
  EXPECT_EQ(e2e::IniValue(program.ReadIni(), "cal"), "-12");
  EXPECT_EQ(e2e::IniValue(program.ReadIni(), "Stereo"), "0");
  ASSERT_TRUE(program.Close(20000));

  // MeterSize is the last key a full save writes: its return below marks the
  // end of the next save.
  QString ini = program.ReadIni();
  ini.remove(QRegularExpression("(^|\\n)MeterSize=[^\\n]*"));
  program.WriteIni(ini);

  program.Start();
  meter = e2e::WindowOf(program.Process().processId(), "VOXA");
  ASSERT_TRUE(meter);
  ASSERT_TRUE(tone.Play());
  expect(-12, false, "mono at -12 after the restart");

  // The dialog shows what was saved: OK without a change writes it again.
  dialog = OpenSetup(program, *meter);
  ASSERT_TRUE(dialog);
  ClickAt(*dialog, kOkButton);
  EXPECT_TRUE(live::WaitUntil([&] { return e2e::IniValue(program.ReadIni(), "MeterSize").has_value(); }))
      << "OK saved nothing: " << program.ReadIni().toStdString();
  ini = program.ReadIni();
  EXPECT_EQ(e2e::IniValue(ini, "cal"), "-12") << ini.toStdString();
  EXPECT_EQ(e2e::IniValue(ini, "Stereo"), "0") << ini.toStdString();
  ASSERT_TRUE(program.Close(20000));
}

}  // namespace
