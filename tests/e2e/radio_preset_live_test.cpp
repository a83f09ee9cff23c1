// The radio preset on the desktop without borders: its key-coloured ground is
// see-through, and no purple fringe is left round its outline.
#include <gtest/gtest.h>

#include <QDir>
#include <QThread>

#include "e2e/meter_screen.h"
#include "support/live_desktop.h"

namespace {

// Near the key colour 0x400040 (red 64, green 0, blue 64), or exactly it.
bool Purplish(QRgb c) {
  const int r = qRed(c), g = qGreen(c), b = qBlue(c);
  return r - g > 24 && b - g > 24 && std::abs(r - b) < 48;
}

TEST(RadioPreset, BorderlessLeavesNoKeyColourOnScreen) {
  if (!live::HaveDisplay() || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
    GTEST_SKIP() << "needs the desktop and sound server that scripts/test starts";
  live::Program program;
  program.WriteIni(QStringLiteral("[Form]\nborderless=1\nleft=120\ntop=90\nsize=100\nGraphic=%1\n")
                       .arg(QStringLiteral(VOXA_BUILD_DIR "/VOXA RADIO.jpg")));
  program.Start();
  const auto window = e2e::WindowOf(program.Process().processId(), "VOXA");
  ASSERT_TRUE(window) << "no window titled \"VOXA\"";
  const auto origin = e2e::ClientOrigin(*window);
  ASSERT_TRUE(origin);
  QThread::msleep(1500);  // mapped, masked and drawn
  const QImage shot = e2e::Screenshot();
  ASSERT_FALSE(shot.isNull());
  const QRect picture(*origin, QSize(480, 360));
  ASSERT_TRUE(shot.rect().contains(picture));
  // Kept for a look by eye.
  QDir().mkpath(QStringLiteral(VOXA_BUILD_DIR "/test-shots"));
  shot.copy(picture.adjusted(-20, -20, 20, 20)).save(QStringLiteral(VOXA_BUILD_DIR "/test-shots/radio-borderless.png"));
  const QRgb desktop = shot.pixel(picture.topLeft() + QPoint(2, 2));
  int purple = 0, radio = 0;
  QPoint first;
  for (int y = picture.top(); y <= picture.bottom(); ++y)
    for (int x = picture.left(); x <= picture.right(); ++x) {
      const QRgb c = shot.pixel(x, y);
      if (Purplish(c) && purple++ == 0) first = QPoint(x, y) - picture.topLeft();
      if (c != desktop) ++radio;
    }
  EXPECT_EQ(purple, 0) << "first at " << first.x() << "," << first.y() << " of the picture";
  // The radio itself is there, and the corners show the desktop behind.
  EXPECT_GT(radio, 480 * 360 / 2);
  EXPECT_EQ(shot.pixel(picture.bottomRight() - QPoint(2, 2)), desktop);
  EXPECT_FALSE(Purplish(desktop));
}

}  // namespace
