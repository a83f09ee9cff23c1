// A first run of the real program: no settings file yet, and the voice box
// answers silence, a quiet tone and a loud tone with the columns that the
// default calibration gives, read off the screen.
#include <gtest/gtest.h>

#include "e2e/meter_screen.h"
#include "support/live_desktop.h"

namespace {

// The default picture is 512 x 512 and the default size 100.
const QSize kSurface(512, 512);
// The calibration a first run starts with.
constexpr double kDefaultCal = -4;

TEST(MeterLevels, FirstRunShowsSilenceQuietAndLoudTones) {
  if (!live::HaveDisplay() || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
    GTEST_SKIP() << "needs the desktop and sound server that scripts/test starts";
  live::Program program;
  ASSERT_TRUE(program.ReadIni().isEmpty());
  program.Start();
  const auto window = e2e::WindowOf(program.Process().processId(), "VOXA");
  ASSERT_TRUE(window) << "no window titled \"VOXA\"";

  std::string seen;
  // Silence: every column dark.
  EXPECT_TRUE(e2e::WaitForColumns(*window, kSurface, e2e::ExpectedColumns(0, 0, kDefaultCal, true), seen))
      << "silence shows " << seen;

  struct Case {
    const char* name;
    double amplitude;
  } const cases[] = {
      // About 1376 at the crest: level 85, so the centre lights 3 pairs and
      // the outer columns their first pair only.
      {"quiet", 0.042},
      // About 6553: level 332, the centre 10 pairs, the outer columns 8.
      {"loud", 0.2},
  };
  for (const Case& c : cases) {
    e2e::Tone tone(c.amplitude, c.amplitude);
    const e2e::Expected expected = e2e::ExpectedColumns(tone.PeakLeft(), tone.PeakRight(), kDefaultCal, true);
    ASSERT_TRUE(tone.Play());
    EXPECT_TRUE(e2e::WaitForColumns(*window, kSurface, expected, seen))
        << c.name << " tone: expected " << e2e::Describe(expected) << ", the screen shows " << seen;
  }

  // The first close creates the file with the window's subset alone.
  ASSERT_TRUE(program.Close(20000));
  EXPECT_EQ(program.Process().exitCode(), 0);
  const QString ini = program.ReadIni();
  QStringList keys;
  for (const QString& line : ini.split(u'\n', Qt::SkipEmptyParts))
    if (!line.startsWith(u'[')) keys << line.section(u'=', 0, 0);
  keys.sort();
  EXPECT_EQ(keys, QStringList({"Device", "borderless", "left", "size", "top"})) << ini.toStdString();
  EXPECT_EQ(e2e::IniValue(ini, "left"), "200") << ini.toStdString();
  EXPECT_EQ(e2e::IniValue(ini, "top"), "200");
  EXPECT_EQ(e2e::IniValue(ini, "borderless"), "0");
  EXPECT_EQ(e2e::IniValue(ini, "size"), "100");
  EXPECT_EQ(e2e::IniValue(ini, "Device"), "0");
}

}  // namespace
