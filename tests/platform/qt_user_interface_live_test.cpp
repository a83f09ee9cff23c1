// Message boxes and the password prompt on a real desktop with a window
// manager: above the meter even when it stays on top without borders and
// another program has the focus, focused themselves, and wide enough for
// their whole caption.
#include <gtest/gtest.h>

#include <QtWidgets/qtestsupport_widgets.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>

#include "platform/core_bridge.h"
#include "platform/qt_user_interface.h"
#include "support/live_desktop.h"

namespace {

// Opens each kind of box over an always-on-top window while another program has the focus, and
// asks the X server through command line tools where the box ended up. Showing a box blocks until
// it is closed, so the checks run from a timer inside the box's own event loop. They leave their
// results in local variables, which are tested after the box has closed. The window manager acts
// in its own time, so states are polled while events keep being processed.
bool PollUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
  }
  return true;
}

// Keeps the order of the text, which the stacking list depends on: "0x10, 0x2a" gives 16 and 42.
// Numbers without the 0x prefix are skipped.
QList<qulonglong> Ids(const QString& text) {
  QList<qulonglong> ids;
  for (const auto& m : QRegularExpression("0x[0-9a-fA-F]+").globalMatch(text))
    ids << m.captured(0).toULongLong(nullptr, 16);
  return ids;
}

// Bottom first.
QList<qulonglong> Stacking() { return Ids(live::Run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"})); }

// Gives 0 when the property holds no window id.
qulonglong ActiveWindow() {
  const QList<qulonglong> ids = Ids(live::Run("xprop", {"-root", "_NET_ACTIVE_WINDOW"}));
  return ids.isEmpty() ? 0 : ids.first();
}

// Gives 0 when xwininfo prints no width, which then fails the comparison with the needed width.
int ClientWidth(qulonglong id) {
  const auto m = QRegularExpression(R"(Width:\s*(\d+))")
                     .match(live::Run("xwininfo", {"-id", QString::number(id)}));
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

TEST(BoxesLive, AboveAnAlwaysOnTopMeterFocusedAndWideEnoughForTheirCaption) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "needs DISPLAY: run under scripts/test";
  const QString caption = QStringLiteral("Corvane Voice Meter");

  // The meter: borderless, on top, over most of the screen.
  QWidget meter;
  meter.setWindowTitle("Voxa Box Owner");
  meter.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  meter.setGeometry(0, 0, 1000, 700);
  meter.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter, 10000));
  // Set on the window handle because QWidget::setWindowFlags would hide a window that is already
  // shown.
  meter.windowHandle()->setFlag(Qt::WindowStaysOnTopHint, true);
  const qulonglong meterId = meter.winId();
  ASSERT_TRUE(PollUntil([&] {
    return live::Run("xprop", {"-id", QString::number(meterId), "_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE");
  }));
  // Another program has the focus.
  QProcess other;
  // Placed at x 1050, to the right of the meter's 1000 pixels, so the meter does not cover it.
  other.start("xmessage", {"-title", "Voxa Focus Holder", "-geometry", "+1050+100", "focus"});
  ASSERT_TRUE(PollUntil([&] {
    // xdotool prints decimal ids, one per line, while xprop prints hexadecimal ones. Both are
    // compared as numbers, using the first line found.
    const QString found = live::Run("xdotool", {"search", "--name", "^Voxa Focus Holder$"}).trimmed();
    return !found.isEmpty() && ActiveWindow() == found.section('\n', 0, 0).toULongLong();
  })) << "the other program never took the focus";

  // The title bar's caption in the window manager's font, and its four
  // buttons beside it.
  QFont titleFont(QStringLiteral("Sans"));
  titleFont.setPointSize(8);
  titleFont.setBold(true);
  // Allows 20 pixels for each button: a caption 130 pixels wide needs a box of at least 210.
  const int neededWidth = QFontMetrics(titleFont).horizontalAdvance(caption) + 4 * 20;

  QtUserInterface ui;
  std::u16string typed;
  struct Case {
    const char* name;
    std::function<void()> show;
    // False for the password prompt, where only the stacking and the focus are checked.
    bool captionMustFit;
  } const cases[] = {
      {"message box", [&] { ui.MessageBox(u"Invalid Key: twice -", U(caption)); }, true},
      {"error report", [&] { ui.ErrorReport(u"Unable to write.", U(caption)); }, true},
      {"password prompt", [&] { ui.InputQuery(U(caption), u"Password", typed); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool above = false, focused = false;
    int width = 0;
    // Fires once the box's event loop runs. The captured locals are still alive then, because
    // c.show() has not returned.
    QTimer::singleShot(0, [&] {
      QWidget* box = nullptr;
      PollUntil([&] {
        box = QApplication::activeModalWidget();
        return box && box->isVisible();
      });
      if (!box) return;
      const qulonglong id = box->winId();
      above = PollUntil([&] {
        // A higher index is nearer the top: with the meter at 1 and the box at 2 the box is above.
        // A box not yet listed has index -1 and keeps the poll going.
        const QList<qulonglong> order = Stacking();
        return order.contains(meterId) && order.indexOf(id) > order.indexOf(meterId);
      });
      focused = PollUntil([&] { return ActiveWindow() == id; });
      width = ClientWidth(id);
      // Ends the modal loop so that c.show() returns. It comes last because the readings above
      // need the window to exist.
      box->close();
    });
    c.show();
    EXPECT_TRUE(above) << "under the meter";
    EXPECT_TRUE(focused) << "without the focus";
    if (c.captionMustFit) EXPECT_GE(width, neededWidth);
  }
  other.kill();
  other.waitForFinished(5000);
}

}  // namespace
