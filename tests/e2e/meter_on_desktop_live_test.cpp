// The real program in ordinary desktop situations: a window passed over the
// meter and taken away, a desktop scaled for a larger text size, and the
// setup dialog over a meter that stays on top without borders.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "e2e/meter_screen.h"
#include "support/live_desktop.h"

namespace {

const QSize kSurface(512, 512);

class MeterOnDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!live::HaveDisplay() || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
      GTEST_SKIP() << "needs the desktop and sound server that scripts/test starts";
  }
  void TearDown() override {
    for (QProcess* p : {&cover_, &target_}) {
      p->kill();
      p->waitForFinished(10000);
    }
  }

  QProcess cover_, target_;
};

// Window ids in the window manager's stacking order, bottom first.
QStringList Stacking() {
  const QString text = live::Run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
  QStringList ids;
  for (const auto& m : QRegularExpression("0x[0-9a-fA-F]+").globalMatch(text))
    ids << QString::number(m.captured(0).toULongLong(nullptr, 16));
  return ids;
}

QString ActiveWindow() {
  const auto m = QRegularExpression("0x[0-9a-fA-F]+").match(live::Run("xprop", {"-root", "_NET_ACTIVE_WINDOW"}));
  return m.hasMatch() ? QString::number(m.captured(0).toULongLong(nullptr, 16)) : QString();
}

TEST_F(MeterOnDesktop, UncoveredMeterShowsTheCurrentFrame) {
  for (const char* borderless : {"0", "1"}) {
    SCOPED_TRACE(std::string("borderless=") + borderless);
    live::Program program;
    program.WriteIni(QStringLiteral("[Form]\nleft=100\ntop=60\nborderless=%1\n").arg(borderless));
    program.Start();
    const auto meter = e2e::WindowOf(program.Process().processId(), "VOXA");
    ASSERT_TRUE(meter);

    // A steady tone: the lit segments keep their state from block to block.
    e2e::Tone tone(0.3, 0.3);
    ASSERT_TRUE(tone.Play());
    const e2e::Expected expected = e2e::ExpectedColumns(tone.PeakLeft(), tone.PeakRight(), -4, true);
    std::string seen;
    ASSERT_TRUE(e2e::WaitForColumns(*meter, kSurface, expected, seen))
        << "expected " << e2e::Describe(expected) << ", the screen shows " << seen;

    // Another window over the whole meter, then gone again.
    cover_.start("xmessage", {"-title", "Voxa Cover", "-geometry", "800x700+0+0", "cover"});
    ASSERT_TRUE(cover_.waitForStarted(10000));
    const auto cover = live::WaitForWindow("Voxa Cover", 20000);
    ASSERT_TRUE(cover);
    ASSERT_TRUE(live::WaitUntil([&] { return live::OuterRect(*cover).contains(live::OuterRect(*meter)); }))
        << "the cover does not cover the meter";
    QThread::msleep(300);
    cover_.kill();
    cover_.waitForFinished(10000);
    ASSERT_TRUE(live::WaitUntil([] { return live::Run("xdotool", {"search", "--name", "^Voxa Cover$"}).isEmpty(); }));

    // The uncovered meter is the current frame at once, not the one the
    // toolkit last painted.
    EXPECT_TRUE(e2e::WaitForColumns(*meter, kSurface, expected, seen, 1500))
        << "expected " << e2e::Describe(expected) << ", the screen shows " << seen;
    ASSERT_TRUE(program.Close(20000));
  }
}

TEST_F(MeterOnDesktop, SetupDialogOpensAboveAnAlwaysOnTopBorderlessMeterAndTakesTheFocus) {
  for (const char* size : {"100", "250"}) {
    SCOPED_TRACE(std::string("size ") + size);
    live::Program program;
    program.WriteIni(QStringLiteral("[Form]\nleft=0\ntop=0\nontop=1\nborderless=1\nsize=%1\n").arg(size));
    program.Start();
    const auto meter = e2e::WindowOf(program.Process().processId(), "VOXA");
    ASSERT_TRUE(meter);
    ASSERT_TRUE(live::WaitUntil([&] {
      return live::Run("xprop", {"-id", *meter, "_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE");
    })) << "the meter is not on top";

    // On the face of the meter, not its see-through corners; a large meter
    // may still be settling when first clicked.
    std::optional<QString> dialog;
    for (int attempt = 0; attempt < 4 && !dialog; ++attempt) {
      e2e::Xdotool({"mousemove", "--window", *meter, "400", "400", "click", "3"});
      dialog = e2e::WindowOf(program.Process().processId(), "Corvane Meter Setup", 5000);
    }
    ASSERT_TRUE(dialog) << "no setup dialog after a right click";
    EXPECT_TRUE(live::WaitUntil([&] {
      const QStringList order = Stacking();
      return order.contains(*meter) && order.indexOf(*dialog) > order.indexOf(*meter);
    })) << "the dialog is under the meter: " << Stacking().join(' ').toStdString();
    EXPECT_TRUE(live::WaitUntil([&] { return ActiveWindow() == *dialog; }))
        << "focused: " << ActiveWindow().toStdString() << ", dialog " << dialog->toStdString();
    EXPECT_TRUE(live::Run("xprop", {"-id", *meter, "_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE"));

    // The meter takes no close request while its dialog is open.
    live::Run("wmctrl", {"-i", "-c", *dialog});
    ASSERT_TRUE(live::WaitUntil([&] { return !Stacking().contains(*dialog); }));
    ASSERT_TRUE(program.Close(20000));
  }
}

// Keeps the server's resources as they were before the test changed them.
class ServerResources {
 public:
  ServerResources() : saved_(live::Run("xrdb", {"-query"})) {}
  ~ServerResources() {
    if (saved_.trimmed().isEmpty()) {
      live::Run("xrdb", {"-remove"});
      return;
    }
    QProcess load;
    load.start("xrdb", {"-load"});
    load.waitForStarted();
    load.write(saved_.toUtf8());
    load.closeWriteChannel();
    load.waitForFinished();
  }
  void Merge(const QString& line) {
    QProcess merge;
    merge.start("xrdb", {"-merge"});
    merge.waitForStarted();
    merge.write(line.toUtf8() + '\n');
    merge.closeWriteChannel();
    merge.waitForFinished();
  }

 private:
  QString saved_;
};

// At any text size or scale factor the meter is the same, pixel for pixel,
// as at 96 dpi: its client size, where it opens and what it stores, where it
// sits on a target window, the segments it draws, and its dialog's size.
TEST_F(MeterOnDesktop, ScaledDesktopsShowTheMeterPixelForPixel) {
  struct Case {
    const char* name;
    const char* resource;  // for the X server, or nothing
    QStringList environment;
  } const cases[] = {
      {"96 dpi", nullptr, {}},
      {"Xft.dpi 144", "Xft.dpi: 144", {}},
      {"QT_SCALE_FACTOR 2", nullptr, {"QT_SCALE_FACTOR=2"}},
      {"QT_SCREEN_SCALE_FACTORS 1.5", "Xft.dpi: 120", {"QT_SCREEN_SCALE_FACTORS=1.5"}},
  };
  target_.start("xmessage", {"-title", "Voxa Scaled Target", "-geometry", "+700+250", "the target"});
  ASSERT_TRUE(target_.waitForStarted(10000));
  const auto target = live::WaitForWindow("Voxa Scaled Target", 20000);
  ASSERT_TRUE(target);
  ASSERT_TRUE(live::WaitUntil([&] { return live::OuterRect(*target).topLeft() == QPoint(700, 250); }));

  e2e::Tone tone(0.3, 0.1);
  ASSERT_TRUE(tone.Play());
  const e2e::Expected expected = e2e::ExpectedColumns(tone.PeakLeft(), tone.PeakRight(), -4, true);
  QSize unscaledDialog;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerResources resources;
    if (c.resource) resources.Merge(c.resource);

    live::Program program;
    program.WriteIni("[Form]\nleft=200\ntop=200\n");
    program.Start({}, c.environment);
    const auto meter = e2e::WindowOf(program.Process().processId(), "VOXA");
    ASSERT_TRUE(meter);
    EXPECT_TRUE(live::WaitUntil([&] { return live::OuterRect(*meter).topLeft() == QPoint(200, 200); }))
        << "opens at " << live::OuterRect(*meter).x() << "," << live::OuterRect(*meter).y();
    const QString info = live::Run("xwininfo", {"-id", *meter});
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Width:\s*510\b)")) &&
                info.contains(QRegularExpression(R"(Height:\s*512\b)")))
        << info.toStdString();
    std::string seen;
    EXPECT_TRUE(e2e::WaitForColumns(*meter, kSurface, expected, seen))
        << "expected " << e2e::Describe(expected) << ", the screen shows " << seen;

    // The setup dialog keeps its size in pixels.
    std::optional<QString> dialog;
    for (int attempt = 0; attempt < 4 && !dialog; ++attempt) {
      e2e::Xdotool({"mousemove", "--window", *meter, "255", "300", "click", "3"});
      dialog = e2e::WindowOf(program.Process().processId(), "Corvane Meter Setup", 5000);
    }
    ASSERT_TRUE(dialog) << "no setup dialog after a right click";
    const QSize dialogSize = live::OuterRect(*dialog).size();
    if (!unscaledDialog.isValid()) unscaledDialog = dialogSize;
    EXPECT_EQ(dialogSize, unscaledDialog)
        << dialogSize.width() << "x" << dialogSize.height() << " instead of " << unscaledDialog.width() << "x"
        << unscaledDialog.height();
    live::Run("wmctrl", {"-i", "-c", *dialog});
    ASSERT_TRUE(live::WaitUntil([&] { return !Stacking().contains(*dialog); }));

    ASSERT_TRUE(program.Close(20000));
    const QString ini = program.ReadIni();
    EXPECT_EQ(e2e::IniValue(ini, "left"), "200") << ini.toStdString();
    EXPECT_EQ(e2e::IniValue(ini, "top"), "200");
    EXPECT_EQ(e2e::IniValue(ini, "size"), "100");

    live::Program attached;
    attached.Start({"Voxa Scaled Target", "10", "-20"}, c.environment);
    const auto glued = e2e::WindowOf(attached.Process().processId(), "VOXA");
    ASSERT_TRUE(glued);
    EXPECT_TRUE(live::WaitUntil([&] { return live::OuterRect(*glued).topLeft() == QPoint(710, 230); }))
        << "sits at " << live::OuterRect(*glued).x() << "," << live::OuterRect(*glued).y();
    ASSERT_TRUE(attached.Close(20000));
  }
}

}  // namespace
