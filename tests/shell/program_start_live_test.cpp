// The real program on the private desktop: it opens its window where the
// settings say, under its caption, with the setup dialog hidden, and closing
// it writes the window's settings.
#include <gtest/gtest.h>

#include "support/live_desktop.h"

namespace {

TEST(ProgramStart, OpensAtTheStoredPositionUnderItsCaption) {
  if (!live::HaveDisplay()) GTEST_SKIP() << "needs the desktop that scripts/test starts";
  live::Program program;
  program.WriteIni(
      "[Input]\nShort Name=\"Studio Meter\"\n[Form]\nleft=310\ntop=140\nsize=50\n");
  program.Start();
  const auto window = live::WaitForWindow("Studio Meter", 15000);
  ASSERT_TRUE(window) << "no window titled \"Studio Meter\"";
  EXPECT_TRUE(live::WaitUntil([&] { return live::OuterRect(*window).topLeft() == QPoint(310, 140); }, 5000))
      << "outer corner at " << live::OuterRect(*window).x() << "," << live::OuterRect(*window).y();
  EXPECT_FALSE(live::WaitForWindow("Corvane Meter Setup", 500)) << "the dialog is hidden";

  ASSERT_TRUE(program.Close());
  EXPECT_EQ(program.Process().exitCode(), 0);
  const QString ini = program.ReadIni();
  EXPECT_TRUE(ini.contains("left=310")) << ini.toStdString();
  EXPECT_TRUE(ini.contains("top=140")) << ini.toStdString();
  EXPECT_TRUE(ini.contains("size=50")) << ini.toStdString();
}

}  // namespace
