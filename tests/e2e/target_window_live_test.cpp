// The meter glued onto another program's window from the command line: it
// sits at the given offsets, follows the window, snaps back when dragged
// away, and the window manager's close stores the window's subset alone in a
// settings file that holds much more.
#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>

#include "e2e/meter_screen.h"
#include "support/live_desktop.h"

namespace {

const char kTitle[] = "Voxa Glue Target";

// The settings of an earlier run, with keys and lines of other programs.
const QString kBefore = QStringLiteral(
    "; kept by hand\n"
    "[Input]\n"
    "Device Name=Gone Device\n"
    "Device=5\n"
    "Short Name=\"\"\n"
    "[Form]\n"
    "cal=-7\n"
    "borderless=2\n"
    "Stereo=0\n"
    "left=40\n"
    "top=50\n"
    "size=10\n"
    "Hpos=12\n"
    "Vendor Key=kept as it is\n"
    "\n"
    "[Elsewhere]\n"
    "left=1\n"
    "size=2\n");

class TargetWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!live::HaveDisplay() || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
      GTEST_SKIP() << "needs the desktop and sound server that scripts/test starts";
  }
  void TearDown() override {
    target_.kill();
    target_.waitForFinished(10000);
  }

  QProcess target_;
};

TEST_F(TargetWindow, MeterSitsOnItsTargetFollowsItAndStoresThePlaceItLeft) {
  target_.start(QStringLiteral("xmessage"), {"-title", kTitle, "-geometry", "+300+250", "the target"});
  ASSERT_TRUE(target_.waitForStarted(10000));
  const auto target = live::WaitForWindow(kTitle, 20000);
  ASSERT_TRUE(target);
  ASSERT_TRUE(live::WaitUntil([&] { return live::OuterRect(*target).topLeft() == QPoint(300, 250); }))
      << "the target is not where it was asked to be";

  live::Program program;
  program.WriteIni(kBefore);
  program.Start({kTitle, "10", "-20"});
  const auto meter = e2e::WindowOf(program.Process().processId(), "VOXA");
  ASSERT_TRUE(meter);

  auto sitsAt = [&](QPoint corner) {
    return live::WaitUntil([&] { return live::OuterRect(*meter).topLeft() == corner; }, 15000);
  };
  EXPECT_TRUE(sitsAt({310, 230})) << "meter at " << live::OuterRect(*meter).x() << ","
                                  << live::OuterRect(*meter).y();

  // The target moves, the meter goes with it.
  e2e::Xdotool({"windowmove", *target, "500", "420"});
  ASSERT_TRUE(live::WaitUntil([&] { return live::OuterRect(*target).topLeft() == QPoint(500, 420); }));
  EXPECT_TRUE(sitsAt({510, 400})) << "meter at " << live::OuterRect(*meter).x() << ","
                                  << live::OuterRect(*meter).y();

  // Moved away, the meter returns at the next block.
  e2e::Xdotool({"windowmove", *meter, "50", "60"});
  EXPECT_TRUE(sitsAt({510, 400})) << "meter at " << live::OuterRect(*meter).x() << ","
                                  << live::OuterRect(*meter).y();

  ASSERT_TRUE(program.Close(20000));
  EXPECT_EQ(program.Process().exitCode(), 0);

  // The window's subset, in place: the attached position, borders and size as
  // the run held them, and device 0 for the device that is gone.
  QString expected = kBefore;
  expected.replace("Device=5\n", "Device=0\n")
      .replace("borderless=2\n", "borderless=1\n")
      .replace("left=40\n", "left=510\n")
      .replace("top=50\n", "top=400\n")
      .replace("size=10\n", "size=30\n");
  EXPECT_EQ(program.ReadIni().toStdString(), expected.toStdString());
}

// Started before its target exists, the meter joins the target when it opens,
// stays where it was when the target closes, and joins a window that is
// renamed to the title; between those changes it searches for nothing.
TEST_F(TargetWindow, MeterJoinsATargetThatOpensLaterAndOneRenamedToTheTitle) {
  live::Program program;
  program.WriteIni("[Form]\nleft=200\ntop=150\n");
  program.Start({kTitle, "10", "-20"});
  const auto meter = e2e::WindowOf(program.Process().processId(), "VOXA");
  ASSERT_TRUE(meter);
  auto sitsAt = [&](QPoint corner) {
    return live::WaitUntil([&] { return live::OuterRect(*meter).topLeft() == corner; }, 15000);
  };
  auto at = [&] {
    const QRect r = live::OuterRect(*meter);
    return std::to_string(r.x()) + "," + std::to_string(r.y());
  };
  EXPECT_TRUE(sitsAt({200, 150})) << "meter at " << at();
  QThread::msleep(1000);  // some 30 blocks without a target

  target_.start(QStringLiteral("xmessage"), {"-title", kTitle, "-geometry", "+300+250", "the target"});
  ASSERT_TRUE(target_.waitForStarted(10000));
  EXPECT_TRUE(sitsAt({310, 230})) << "meter at " << at();

  target_.kill();
  target_.waitForFinished(10000);
  QThread::msleep(1000);
  EXPECT_EQ(live::OuterRect(*meter).topLeft(), QPoint(310, 230)) << "meter at " << at();

  // Another window, then given the title.
  QProcess other;
  other.start(QStringLiteral("xmessage"), {"-title", "Voxa Not Yet", "-geometry", "+500+420", "other"});
  ASSERT_TRUE(other.waitForStarted(10000));
  const auto renamed = live::WaitForWindow("Voxa Not Yet", 20000);
  ASSERT_TRUE(renamed);
  ASSERT_TRUE(live::WaitUntil([&] { return live::OuterRect(*renamed).topLeft() == QPoint(500, 420); }));
  QThread::msleep(500);
  EXPECT_EQ(live::OuterRect(*meter).topLeft(), QPoint(310, 230)) << "meter at " << at();
  e2e::Xdotool({"set_window", "--name", kTitle, *renamed});
  EXPECT_TRUE(sitsAt({510, 400})) << "meter at " << at();

  ASSERT_TRUE(program.Close(20000));
  other.kill();
  other.waitForFinished(10000);
}

// Titles that Qt would take for its own options reach the program whole, and
// so do the offsets after them.
TEST_F(TargetWindow, TitlesThatLookLikeToolkitOptionsAreFound) {
  for (const char* title : {"-title", "-display"}) {
    SCOPED_TRACE(title);
    target_.start(QStringLiteral("xmessage"), {"-title", title, "-geometry", "+300+250", "the target"});
    ASSERT_TRUE(target_.waitForStarted(10000));
    const auto target = live::WaitForWindow(title, 20000);
    ASSERT_TRUE(target);
    ASSERT_TRUE(live::WaitUntil([&] { return live::OuterRect(*target).topLeft() == QPoint(300, 250); }));

    live::Program program;
    program.Start({title, "10", "-20"});
    const auto meter = e2e::WindowOf(program.Process().processId(), "VOXA");
    ASSERT_TRUE(meter);
    EXPECT_TRUE(live::WaitUntil([&] { return live::OuterRect(*meter).topLeft() == QPoint(310, 230); }, 15000))
        << "meter at " << live::OuterRect(*meter).x() << "," << live::OuterRect(*meter).y();
    ASSERT_TRUE(program.Close(20000));
    target_.kill();
    target_.waitForFinished(10000);
  }
}

// A target title equal to the meter's own caption names no target: the
// meter stays where it was stored, block after block, and stores that place.
TEST_F(TargetWindow, MeterNeverSitsOnItself) {
  live::Program program;
  program.WriteIni("[Form]\nleft=200\ntop=150\n");
  program.Start({"VOXA", "10", "-20"});
  const auto meter = e2e::WindowOf(program.Process().processId(), "VOXA");
  ASSERT_TRUE(meter);
  ASSERT_TRUE(live::WaitUntil([&] { return live::OuterRect(*meter).topLeft() == QPoint(200, 150); }, 15000))
      << "meter at " << live::OuterRect(*meter).x() << "," << live::OuterRect(*meter).y();
  // About 60 blocks later it has not crept.
  QThread::msleep(2000);
  EXPECT_EQ(live::OuterRect(*meter).topLeft(), QPoint(200, 150));
  ASSERT_TRUE(program.Close(20000));
  const QString ini = program.ReadIni();
  EXPECT_EQ(e2e::IniValue(ini, "left"), "200") << ini.toStdString();
  EXPECT_EQ(e2e::IniValue(ini, "top"), "150") << ini.toStdString();
}

}  // namespace
