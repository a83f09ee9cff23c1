// The meter's window on a real X server, read back from screenshots: the
// drawing mode switched from the setup dialog while blocks keep arriving, the
// window uncovered after another one passed over it, at several sizes, and
// painted straight from the display bitmap, or the toolkit's way where the
// server cannot read it.
#include <gtest/gtest.h>

#include <QtWidgets/qtestsupport_widgets.h>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <QWindow>
#include <functional>
#include <memory>
#include <memory_resource>

#include "core/display/meter_drawing.h"
#include "e2e/meter_screen.h"
#include "platform/platform.h"
#include "core/platform/scripted_user_interface.h"
#include "settings/form2.h"
#include "shell/globals.h"
#include "support/desktop_program.h"

namespace {

bool PollUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  QElapsedTimer t;
  t.start();
  while (true) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (done()) return true;
    if (t.elapsed() > timeoutMs) return false;
    QThread::msleep(20);
  }
}

// The pixels of a bitmap as an image (a copy).
QImage ImageOf(const voxa::Bitmap32& bitmap) {
  return QImage(reinterpret_cast<const uchar*>(bitmap.Pixels().data()), bitmap.Width(), bitmap.Height(),
                bitmap.Width() * 4, QImage::Format_RGB32)
      .copy();
}

// Red, green and blue alike in every pixel; the display ignores alpha.
bool SameColours(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) return false;
  return true;
}

class MeterWindowLive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "needs DISPLAY: run under scripts/test";
    program_ = std::make_unique<DesktopProgram>();
  }
  void TearDown() override {
    program_.reset();
    QCoreApplication::processEvents();
  }

  voxa::TForm1& Model() { return program_->form1; }
  voxa::MeterSettings& Settings() { return program_->settings; }
  Form1Window* Form1() { return &program_->window; }
  TForm2* Form2() { return &program_->dialog; }
  void DrawMeter(int32_t peakL, int32_t peakR, int32_t peakM) { Model().DrawLevels({peakL, peakR, peakM}); }

  // The frame as drawn from scratch for these levels in the current mode.
  QImage WholeFrame(int32_t peakL, int32_t peakR, int32_t peakM) {
    voxa::Bitmap32 whole(200, 290);
    voxa::DrawColumn(whole, Settings(), peakM / 3, 80);
    voxa::DrawColumn(whole, Settings(), peakL / 3 - 20, 16);
    voxa::DrawColumn(whole, Settings(), peakR / 3 - 20, 144);
    return ImageOf(whole);
  }

  // A 400 x 400 picture of soft stripes, the window at (100, 60).
  void ShowMeterWindow() {
    voxa::Bitmap32 picture(400, 400);
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x) picture.Row(y)[x] = qRgb(40 + x / 4, 90, 60 + y / 4);
    Model().BackgroundBitmap = picture;
    Model().ImageWidth = Model().ImageHeight = 400;
    Settings().FormLeft = 100;
    Settings().FormTop = 60;
    Model().ApplyFrame();
    Model().ApplyWindowGeometry();
    Model().ShowBackground();
    Form1()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1(), 10000));
  }

  // The meter's rectangle on the screen (one to one, centred on the picture).
  QImage ShownFrame() {
    const auto origin = e2e::ClientOrigin(QString::number(Form1()->winId()));
    if (!origin) return {};
    return e2e::Screenshot().copy(QRect(*origin + QPoint(100, 55), QSize(200, 290)));
  }

  // What the window shows is its whole display bitmap, pixel for pixel.
  bool ScreenShowsTheDisplay() {
    const auto origin = e2e::ClientOrigin(QString::number(Form1()->winId()));
    if (!origin) return false;
    const QImage display = ImageOf(Model().Image1.Bitmap);
    const QSize client = Form1()->size().boundedTo(display.size());
    return SameColours(e2e::Screenshot().copy(QRect(*origin, client)), display.copy(QRect(QPoint(), client)));
  }

  // Another window passes over the meter's and goes again.
  void CoverAndUncover() {
    QProcess cover;
    cover.start("xmessage", {"-title", "Voxa Cover", "-geometry", "700x700+0+0", "cover"});
    ASSERT_TRUE(PollUntil([&] {
      QProcess p;
      p.start("xdotool", {"search", "--onlyvisible", "--name", "^Voxa Cover$"});
      p.waitForFinished(10000);
      return !p.readAllStandardOutput().trimmed().isEmpty();
    }));
    QThread::msleep(300);
    cover.kill();
    cover.waitForFinished(10000);
  }

  // The pixels of the display that the toolkit's copy of the window holds
  // differently, where it holds the picture.
  int StoreDiffersFromTheDisplay() {
    QPaintDevice* device = Form1()->backingStore()->paintDevice();
    if (!device || device->devType() != QInternal::Image) return -1;
    const QImage& stored = *static_cast<QImage*>(device);
    const voxa::Bitmap32& display = Model().Image1.Bitmap;
    const QPoint at = Form1()->Picture()->mapTo(Form1(), QPoint(0, 0));
    const QRect shown = QRect(at, QSize(display.Width(), display.Height())) & stored.rect();
    int differing = 0;
    for (int y = shown.top(); y <= shown.bottom(); ++y)
      for (int x = shown.left(); x <= shown.right(); ++x)
        differing += (stored.pixel(x, y) & 0xFFFFFFu) != (display.Pixel(x - at.x(), y - at.y()) & 0xFFFFFFu);
    return differing;
  }

  std::unique_ptr<DesktopProgram> program_;
};

TEST_F(MeterWindowLive, SwitchingBlendWhileRunningShowsAWholeFrameInTheNewMode) {
  ShowMeterWindow();
  Form2()->blended->setChecked(Settings().Blend);  // as the dialog is filled
  const int32_t peakL = 150, peakR = 60, peakM = 390;
  for (int block = 0; block < 3; ++block) DrawMeter(peakL, peakR, peakM);
  QImage expected = WholeFrame(peakL, peakR, peakM);
  ASSERT_TRUE(PollUntil([&] { return SameColours(ShownFrame(), expected); })) << "the blended meter never showed";

  for (bool blend : {false, true}) {
    SCOPED_TRACE(blend ? "to blended" : "to plain");
    Form2()->blended->setChecked(blend);  // the dialog's "Blend" box, live
    ASSERT_EQ(Settings().Blend, blend);
    DrawMeter(peakL, peakR, peakM);  // the next block
    expected = WholeFrame(peakL, peakR, peakM);
    EXPECT_TRUE(PollUntil([&] { return SameColours(ShownFrame(), expected); }, 2000))
        << "segments of the old mode are left on the screen";
  }
}

TEST_F(MeterWindowLive, UncoveredWindowShowsTheCurrentFrameAtEverySize) {
  struct Case {
    bool borderless;
    int percent, meterSize;
  } const cases[] = {{false, 100, 100}, {true, 100, 100}, {true, 150, 50}, {false, 75, 137}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.borderless ? "borderless " : "bordered ") << c.percent << " % meter "
                                    << c.meterSize);
    TearDown();
    SetUp();
    Settings().Borderless = c.borderless;
    Settings().WindowSizePercent = c.percent;
    Settings().MeterSize = c.meterSize;
    ShowMeterWindow();
    // Silence, then a steady sound whose segments keep their state.
    DrawMeter(0, 0, 0);
    ASSERT_TRUE(PollUntil([this] { return ScreenShowsTheDisplay(); }));
    for (int block = 0; block < 3; ++block) DrawMeter(300, 200, 450);
    ASSERT_TRUE(PollUntil([this] { return ScreenShowsTheDisplay(); }));

    CoverAndUncover();
    // The blocks go on at the same levels.
    EXPECT_TRUE(PollUntil(
        [this] {
          DrawMeter(300, 200, 450);
          return ScreenShowsTheDisplay();
        },
        2000));
  }
}

TEST_F(MeterWindowLive, TheWindowIsPaintedStraightFromTheDisplayAndTheToolkitKeepsNoCopy) {
  ShowMeterWindow();
  DrawMeter(0, 0, 0);
  ASSERT_TRUE(PollUntil([this] { return ScreenShowsTheDisplay(); }));
  // No second image of the window, as large as the window, in the toolkit.
  EXPECT_EQ(Form1()->backingStore()->paintDevice(), nullptr);
  DrawMeter(300, 200, 450);
  ASSERT_TRUE(PollUntil([this] { return ScreenShowsTheDisplay(); }, 2000));
  // Uncovered, the window is painted afresh; no block came meanwhile.
  CoverAndUncover();
  EXPECT_TRUE(PollUntil([this] { return ScreenShowsTheDisplay(); }, 2000));
  EXPECT_EQ(Form1()->backingStore()->paintDevice(), nullptr);
}

TEST_F(MeterWindowLive, ADisplayTheServerCannotReadIsShownTheToolkitsWay) {
  // The display bitmap in ordinary memory, as where the server refused ours.
  Model().Image1.Bitmap.UseMemory(std::pmr::new_delete_resource());
  ShowMeterWindow();
  DrawMeter(0, 0, 0);
  ASSERT_TRUE(PollUntil([this] { return ScreenShowsTheDisplay(); }));
  ASSERT_NE(Form1()->backingStore()->paintDevice(), nullptr) << "the window did not go back to the toolkit";
  DrawMeter(300, 200, 450);
  EXPECT_TRUE(PollUntil([this] { return ScreenShowsTheDisplay() && StoreDiffersFromTheDisplay() == 0; }, 2000));
  CoverAndUncover();
  EXPECT_TRUE(PollUntil([this] { return ScreenShowsTheDisplay(); }, 2000));
}

}  // namespace
