// Placement and stacking against a real X server with a window manager:
// the X11 window system in this process, other programs' windows made by
// xmessage, and the server's own view read back with xwininfo and xprop.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <functional>
#include <memory>

#include "core/platform/scripted_user_interface.h"
#include "settings/form2.h"
#include "shell/globals.h"
#include "support/desktop_program.h"

namespace {

QByteArray Output(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  p.waitForFinished(20000);
  return p.readAllStandardOutput();
}

QString Text(const QString& program, const QStringList& arguments) {
  return QString::fromUtf8(Output(program, arguments));
}

// Keeps the event loop turning until `done` holds or the time is up.
bool PollUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
  QElapsedTimer t;
  t.start();
  while (true) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (done()) return true;
    if (t.elapsed() > timeoutMs) return false;
    QThread::msleep(20);
  }
}

using NativeWindow = voxa::WindowId;
using ScreenRect = voxa::Rect;

QString Hex(NativeWindow w) { return QStringLiteral("0x%1").arg(w, 0, 16); }

// The outer rectangle as the server and the window manager report it.
std::optional<ScreenRect> ServerOuterRect(NativeWindow w) {
  const QString info = Text("xwininfo", {"-id", Hex(w)});
  const QString extents = Text("xprop", {"-id", Hex(w), "_NET_FRAME_EXTENTS"});
  auto number = [&](const char* label) {
    const auto m = QRegularExpression(QString(label) + R"(:\s*(-?\d+))").match(info);
    return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
  };
  const auto m = QRegularExpression(R"(= (\d+), (\d+), (\d+), (\d+))").match(extents);
  const auto x = number("Absolute upper-left X"), y = number("Absolute upper-left Y");
  const auto width = number("Width"), height = number("Height");
  if (!m.hasMatch() || !x || !y || !width || !height) return std::nullopt;
  const int left = m.captured(1).toInt(), right = m.captured(2).toInt();
  const int top = m.captured(3).toInt(), bottom = m.captured(4).toInt();
  return ScreenRect{*x - left, *y - top, *x + *width + right, *y + *height + bottom};
}

std::optional<QPoint> ServerOuterCorner(NativeWindow w) {
  const auto r = ServerOuterRect(w);
  return r ? std::optional<QPoint>(QPoint(r->left, r->top)) : std::nullopt;
}

bool HasAboveState(NativeWindow w) {
  return Text("xprop", {"-id", Hex(w), "_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE");
}

// Takes a widget's mouse presses away from it and hands them to `onPress`.
class PressFilter : public QObject {
 public:
  explicit PressFilter(std::function<void(Qt::MouseButton)> onPress) : onPress_(std::move(onPress)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    onPress_(static_cast<QMouseEvent*>(event)->button());
    return true;
  }

 private:
  std::function<void(Qt::MouseButton)> onPress_;
};

class LiveWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "needs DISPLAY: run under scripts/test";
  }

  void TearDown() override {
    for (auto& p : targets_) {
      p->kill();
      p->waitForFinished(5000);
    }
    QCoreApplication::processEvents();
  }

  // Opens another program's window with this title, its outer corner at x, y,
  // and returns it once the window manager has framed it.
  NativeWindow OpenTarget(const QString& title, int x, int y) {
    auto p = std::make_unique<QProcess>();
    p->start("xmessage", {"-title", title, "-geometry", QStringLiteral("+%1+%2").arg(x).arg(y), "target"});
    targets_.push_back(std::move(p));
    NativeWindow id = 0;
    PollUntil([&] {
      const QStringList found = Text("xdotool", {"search", "--name", "^" + title + "$"}).split('\n', Qt::SkipEmptyParts);
      id = found.isEmpty() ? 0 : found.first().toUInt();
      return id != 0 && ServerOuterCorner(id).has_value();
    });
    return id;
  }

  void CloseTarget(size_t index) {
    targets_[index]->kill();
    targets_[index]->waitForFinished(5000);
  }

  // The main window's handlers, driven directly.
  void UpdateCaption() { program_.form1.UpdateCaption(); }
  void ApplyStacking() { program_.form1.ApplyStacking(); }
  void AttachToTargetWindow() { program_.form1.AttachToTarget(); }
  void ApplyFrame() { program_.form1.ApplyFrame(); }
  void NormalizeTopMosts() { program_.windows.NormalizeTopMosts(); }
  void RestoreTopMosts() { program_.windows.RestoreTopMosts(); }
  void UpdateKeyColourMask(const QRect& changed) {
    program_.windows.ShowChangedArea(program_.form1.Image1.Bitmap,
                                     {changed.left(), changed.top(), changed.right() + 1, changed.bottom() + 1});
  }

  // A borderless main window at (left, top), not yet shown, whose 120 x 100
  // picture is all blue.
  voxa::Bitmap32& BorderlessBluePicture(int left, int top) {
    MeterSettings.Borderless = true;
    MeterSettings.FormLeft = left;
    MeterSettings.FormTop = top;
    ApplyFrame();
    Form1->SetClientSize(120, 100);
    Form1->Image1->setGeometry(0, 0, 120, 100);
    voxa::Bitmap32& bitmap = Form1->Image1->Bitmap();
    bitmap.SetSize(120, 100);
    bitmap.FillRect(0, 0, 120, 100, 0xFF0000FF);
    return bitmap;
  }

  DesktopProgram program_;
  voxa::MeterSettings& MeterSettings = program_.settings;
  Form1Window* const Form1 = &program_.window;
  TForm2* const Form2 = &program_.dialog;
  std::vector<std::unique_ptr<QProcess>> targets_;
};

TEST_F(LiveWindowsTest, FindsTopLevelWindowsByExactTitle) {
  const NativeWindow one = OpenTarget("Voxa Target", 100, 100);
  const NativeWindow two = OpenTarget("Voxa Target Two", 400, 100);
  ASSERT_NE(one, 0u);
  ASSERT_NE(two, 0u);
  // A UTF-8 title set the modern way wins over the old one.
  const NativeWindow three = OpenTarget("Voxa Target Three", 700, 100);
  Text("xprop", {"-id", Hex(three), "-f", "_NET_WM_NAME", "8u", "-set", "_NET_WM_NAME", "Zielfenster \u00fc"});

  struct Case {
    QString title;
    NativeWindow window;
  } cases[] = {
      {"Voxa Target", one},   {"Voxa Target Two", two}, {"Zielfenster \u00fc", three},
      {"Voxa Target Three", 0}, {"Voxa Targ", 0},        {"voxa target", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(program_.windows.FindWindow(U(c.title)), c.window) << c.title.toStdString();

  // Hidden windows count too, once the window manager no longer lists them.
  Text("xdotool", {"windowunmap", "--sync", Hex(one)});
  ASSERT_TRUE(PollUntil([&] {
    return !Text("xprop", {"-root", "_NET_CLIENT_LIST"}).contains(Hex(one), Qt::CaseInsensitive);
  }));
  EXPECT_EQ(program_.windows.FindWindow(U("Voxa Target")), one);

  // Our own window, before it is ever shown.
  Form1->setWindowTitle("Voxa Own Meter");
  EXPECT_EQ(program_.windows.FindWindow(U("Voxa Own Meter")), NativeWindow(Form1->winId()));

  // A window to sit on is never our own, shown or not.
  EXPECT_EQ(program_.windows.FindOtherWindow(U("Voxa Own Meter")), 0u);
  Form1->show();
  ASSERT_TRUE(PollUntil([&] { return ServerOuterCorner(Form1->winId()).has_value(); }));
  EXPECT_EQ(program_.windows.FindOtherWindow(U("Voxa Own Meter")), 0u);
  EXPECT_EQ(program_.windows.FindOtherWindow(U("Voxa Target Two")), two);
}

TEST_F(LiveWindowsTest, WindowRectIsTheOuterFrame) {
  const NativeWindow target = OpenTarget("Voxa Target", 300, 250);
  ASSERT_NE(target, 0u);
  const auto expected = ServerOuterRect(target);
  ASSERT_TRUE(expected);
  const std::optional<ScreenRect> outer = program_.windows.OuterRect(target);
  ASSERT_TRUE(outer);
  const ScreenRect rect = *outer;
  EXPECT_EQ(rect.left, 300);
  EXPECT_EQ(rect.top, 250);
  EXPECT_EQ(rect.left, expected->left);
  EXPECT_EQ(rect.top, expected->top);
  EXPECT_EQ(rect.right, expected->right);
  EXPECT_EQ(rect.bottom, expected->bottom);

  CloseTarget(0);
  EXPECT_TRUE(PollUntil([&] { return !program_.windows.OuterRect(target); })) << "a closed window has no rectangle";
}

TEST_F(LiveWindowsTest, MeterSitsOnItsTargetAndFollowsIt) {
  program_.target = {u"Voxa Target", 10, -20};
  MeterSettings.FormLeft = 600;
  MeterSettings.FormTop = 400;
  Form1->show();
  const NativeWindow meter = Form1->winId();
  ASSERT_TRUE(PollUntil([&] { return ServerOuterCorner(meter) == QPoint(600, 400); }))
      << "shown at the stored place, frame included";

  const NativeWindow target = OpenTarget("Voxa Target", 300, 250);
  ASSERT_NE(target, 0u);
  // Each pass stands for one capture buffer.
  auto attachedAt = [&](QPoint at) {
    return PollUntil([&] {
      AttachToTargetWindow();
      return ServerOuterCorner(meter) == at;
    });
  };
  EXPECT_TRUE(attachedAt({310, 230}));
  EXPECT_EQ(MeterSettings.FormLeft, 310);
  EXPECT_EQ(MeterSettings.FormTop, 230);

  Text("xdotool", {"windowmove", "--sync", Hex(target), "500", "420"});
  EXPECT_TRUE(attachedAt({510, 400}));

  CloseTarget(0);
  PollUntil([&] { return program_.windows.FindWindow(U("Voxa Target")) == 0; });
  for (int i = 0; i < 10; ++i) AttachToTargetWindow();
  EXPECT_TRUE(PollUntil([&] { return ServerOuterCorner(meter) == QPoint(510, 400); }, 1000));

  ASSERT_NE(OpenTarget("Voxa Target", 150, 300), 0u);
  EXPECT_TRUE(attachedAt({160, 280}));
}

// The window list's version stands still while the desktop's windows do, and
// moves on when one opens, is renamed, is hidden or closes: only then does the
// meter search for its target again.
TEST_F(LiveWindowsTest, WindowListVersionMovesWithTheDesktopsWindows) {
  auto version = [&] {
    QCoreApplication::processEvents();
    return program_.windows.WindowListVersion();
  };
  // The version once it has stood still for half a second.
  auto settled = [&] {
    uint64_t last = version();
    for (int i = 0; i < 40; ++i) {
      PollUntil([] { return false; }, 500);
      const uint64_t now = version();
      if (now == last) break;
      last = now;
    }
    return last;
  };
  auto movesOn = [&](const char* what, const std::function<void()>& change) {
    const uint64_t before = settled();
    change();
    EXPECT_TRUE(PollUntil([&] { return version() != before; }, 5000)) << what;
  };

  movesOn("a window opens", [&] { OpenTarget("Voxa Watched", 300, 250); });
  const NativeWindow target = program_.windows.FindOtherWindow(U("Voxa Watched"));
  ASSERT_NE(target, 0u);

  const uint64_t quiet = settled();
  Text("xprop", {"-id", Hex(target), "-f", "VOXA_OTHER", "8s", "-set", "VOXA_OTHER", "x"});
  Text("xdotool", {"windowmove", "--sync", Hex(target), "320", "260"});
  PollUntil([] { return false; }, 1000);
  EXPECT_EQ(version(), quiet) << "another property and a move change no title and no list";

  movesOn("renamed", [&] { Text("xdotool", {"set_window", "--name", "Voxa Renamed", Hex(target)}); });
  EXPECT_EQ(program_.windows.FindOtherWindow(U("Voxa Renamed")), target);
  movesOn("hidden", [&] { Text("xdotool", {"windowunmap", "--sync", Hex(target)}); });
  movesOn("closed", [&] { CloseTarget(0); });
}

TEST_F(LiveWindowsTest, OnTopGivesTheAboveStateAndClearingRemovesIt) {
  MeterSettings.ShortName = U("Voxa Stacking Meter");
  MeterSettings.OnTop = true;
  UpdateCaption();
  Form1->show();  // the stacking is applied as the window first shows
  const NativeWindow meter = Form1->winId();
  EXPECT_TRUE(PollUntil([&] { return HasAboveState(meter); }));
  EXPECT_EQ(NativeWindow(Form1->windowHandle()->winId()), meter) << "the X window was made anew";

  NormalizeTopMosts();
  EXPECT_TRUE(PollUntil([&] { return !HasAboveState(meter); }));
  RestoreTopMosts();
  EXPECT_TRUE(PollUntil([&] { return HasAboveState(meter); }));

  MeterSettings.OnTop = false;
  ApplyStacking();
  EXPECT_TRUE(PollUntil([&] { return !HasAboveState(meter); }));

  // Another program's window found by title keeps its stacking.
  const NativeWindow other = OpenTarget("Voxa Target", 300, 250);
  program_.windows.SetTopmost(other, true);
  QThread::msleep(300);
  EXPECT_FALSE(HasAboveState(other));
}

TEST_F(LiveWindowsTest, DragMovesTheWindowAndReturnsAfterTheRelease) {
  MeterSettings.FormLeft = 300;
  MeterSettings.FormTop = 200;
  Form1->show();
  const NativeWindow meter = Form1->winId();
  // The press is aimed where the toolkit thinks the picture is, so the
  // toolkit must have heard of the window's place too.
  ASSERT_TRUE(PollUntil([&] {
    return ServerOuterCorner(meter) == QPoint(300, 200) && Form1->frameGeometry().topLeft() == QPoint(300, 200);
  }));

  QTemporaryDir dir;
  const QString started = dir.filePath("started"), beforeRelease = dir.filePath("before-release");
  bool dragged = false, returnedAfterRelease = false, clickedAfter = false;
  // This test drives the move itself; the program's own mouse commands would
  // drag as well and open the setup dialog on the right click.
  PressFilter presses([&](Qt::MouseButton b) {
    clickedAfter = dragged && b == Qt::RightButton;
    if (b != Qt::LeftButton) return;
    QFile(started).open(QIODevice::WriteOnly);
    program_.windows.DragMainWindow();
    dragged = true;
    returnedAfterRelease = QFile::exists(beforeRelease);
  });
  Form1->Image1->installEventFilter(&presses);

  // Press inside the picture, move by (120, 80) once the press has arrived,
  // release.
  const auto corner = Form1->Image1->mapToGlobal(QPoint(40, 40));
  const QString script =
      QStringLiteral(
          "xdotool mousemove --sync %1 %2 && sleep 0.3 && xdotool mousedown 1 && "
          "for i in $(seq 200); do [ -e '%7' ] && break; sleep 0.05; done && sleep 0.3 && "
          "xdotool mousemove %3 %4 && sleep 0.2 && xdotool mousemove %5 %6 && sleep 0.5 && "
          "touch '%8' && sleep 0.3 && xdotool mouseup 1")
          .arg(corner.x())
          .arg(corner.y())
          .arg(corner.x() + 60)
          .arg(corner.y() + 40)
          .arg(corner.x() + 120)
          .arg(corner.y() + 80)
          .arg(started, beforeRelease);
  QProcess pointer;
  pointer.start("sh", {"-c", script});
  ASSERT_TRUE(PollUntil([&] { return dragged && pointer.state() == QProcess::NotRunning; }, 30000));
  EXPECT_TRUE(returnedAfterRelease);
  EXPECT_TRUE(PollUntil([&] { return ServerOuterCorner(meter) == QPoint(420, 280); }, 3000))
      << ServerOuterCorner(meter).value_or(QPoint()).x() << ',' << ServerOuterCorner(meter).value_or(QPoint()).y();

  // The window still takes clicks once the move is over.
  Text("xdotool", {"click", "3"});
  EXPECT_TRUE(PollUntil([&] { return clickedAfter; }, 5000));
}

TEST_F(LiveWindowsTest, KeyColouredPixelsShowWhatLiesBehind) {
  voxa::Bitmap32& bitmap = BorderlessBluePicture(400, 300);
  bitmap.FillRect(40, 30, 80, 70, 0xFF400040);
  UpdateKeyColourMask(QRect(0, 0, 120, 100));
  Form1->show();

  QImage shot;
  auto screenAt = [&](int x, int y) { return shot.pixel(x, y) & 0xFFFFFFu; };
  const bool shown = PollUntil([&] {
    shot = QImage::fromData(Output("import", {"-window", "root", "png:-"}));
    return !shot.isNull() && screenAt(405, 305) == 0x0000FFu;
  });
  ASSERT_TRUE(shown) << "the borderless window never showed its picture";
  EXPECT_EQ(screenAt(400 + 60, 300 + 50), 0x2E8B57u) << "the root's colour shows through";
  EXPECT_EQ(screenAt(400 + 39, 300 + 50), 0x0000FFu);
  EXPECT_EQ(screenAt(400 + 80, 300 + 50), 0x0000FFu);
}

}  // namespace
