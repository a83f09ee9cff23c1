// The Qt main window as a view of the core's main-window model: what the
// model sets reaches the window, the window's events reach the model's
// handlers, and changed pixels reach the screen and the see-through shape.
#include "shell/form1_window.h"

#include <gtest/gtest.h>

#include <QtWidgets/qtestsupport_widgets.h>
#include <QBackingStore>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include "core/display/picture_geometry.h"
#include "core/display/placement.h"
#include "core/platform/scripted_file_system.h"
#include "core/platform/scripted_picture_decoder.h"
#include "core/platform/scripted_user_interface.h"
#include "core/platform/scripted_wave_input.h"
#include "support/scripted_desktop.h"

namespace {

// The bitmap stores an opaque alpha byte on top, so checks against window pixels mask both sides
// down to the lower 24 bits.
constexpr uint32_t kPictureColour = 0xFF102030;

class Form1WindowTest : public ::testing::Test {
 protected:
  // The picture must be in place and the window bound before a test calls FormCreate, which loads
  // the one and fills the other.
  Form1WindowTest() {
    wave.devices = {u"Mic A"};
    voxa::Bitmap32 picture(240, 600);
    picture.FillRect(0, 0, 240, 600, kPictureColour);
    // The default in a new settings file: the program's folder and "graphic.bmp".
    pictures.files[u"/opt/voxa//graphic.bmp"] = picture;
    model.Bind(&window);
    windows.SetMainWindow(&window);
  }
  // The window is declared last and so destroyed first. Both pointers to it are cleared here,
  // before any member goes, so that neither the model nor the desktop keeps one to a dead window.
  ~Form1WindowTest() override {
    windows.SetMainWindow(nullptr);
    model.Bind(nullptr);
  }

  // grab renders the widget at once, so this shows what it would paint now without the window
  // being on screen.
  uint32_t Shown(int x, int y) { return window.Picture()->grab().toImage().pixel(x, y) & 0xFFFFFFu; }
  // The event goes straight to the picture widget and is handled before sendEvent returns, so
  // tests can check the result on the next line.
  void Press(Qt::MouseButton button) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(window.Picture(), &press);
  }

  // The order matters: members are built from top to bottom, the settings file and the model are
  // built from the ones above them, and the window from the model. Tests change settings here and
  // the model sees it.
  voxa::ScriptedFileSystem files;
  voxa::ScriptedUserInterface ui;
  ScriptedDesktop windows;
  voxa::ScriptedWaveInput wave;
  voxa::ScriptedPictureDecoder pictures;
  voxa::SettingsPaths paths;
  voxa::TargetWindow target;
  voxa::SettingsFile file{files, ui, windows, paths};
  voxa::MeterSettings settings;
  voxa::LevelTable table;
  voxa::TForm1 model{{ui, windows, files, pictures, wave, settings, paths, target, file, table}};
  Form1Window window{model};
};

TEST_F(Form1WindowTest, StartUpSizesPlacesAndCaptionsTheWindowAndShowsThePicture) {
  model.FormCreate({});
  // The expected sizes come from the core's own calculation, so this checks that the window
  // follows the model, not the formula itself.
  const voxa::WindowSize size = voxa::WindowSizeFor(240, 600, settings);
  EXPECT_EQ(window.size(), QSize(size.clientWidth, size.clientHeight));
  EXPECT_EQ(window.Picture()->size(), QSize(size.pictureWidth, size.pictureHeight));
  EXPECT_EQ(window.windowTitle(), QString::fromStdU16String(voxa::CaptionText(settings)));
  EXPECT_EQ(window.pos(), QPoint(settings.FormLeft, settings.FormTop));
  EXPECT_EQ(Shown(size.pictureWidth / 2, size.pictureHeight - 1), kPictureColour & 0xFFFFFFu);
  // A normal start must not show or open anything.
  EXPECT_TRUE(ui.events.empty());
}

TEST_F(Form1WindowTest, ABlockDrawnReachesTheScreen) {
  model.FormCreate({});
  const uint32_t before = model.Image1.Bitmap.Pixel(model.Image1.Width / 2, model.Image1.Height / 2);
  model.DrawLevels({120, 120, 120});
  // Somewhere in the picture the voice box now shows, and the window shows
  // what the bitmap holds.
  bool changed = false;
  // The search stops at the first pixel that no longer has the picture's colour and compares just
  // that one with the window.
  for (int y = 0; y < model.Image1.Height && !changed; ++y)
    for (int x = 0; x < model.Image1.Width && !changed; ++x)
      if (model.Image1.Bitmap.Pixel(x, y) != kPictureColour) {
        changed = true;
        EXPECT_EQ(Shown(x, y), model.Image1.Bitmap.Pixel(x, y) & 0xFFFFFFu);
      }
  // Without this check the test would pass with nothing compared if no block had been drawn.
  EXPECT_TRUE(changed) << std::hex << before;
}

TEST_F(Form1WindowTest, BlocksInTheEventLoopReachTheWindowsBackingStoreBeforeItWaits) {
  // The toolkit refills an uncovered window from its backing store, so every
  // block must be there as soon as the loop goes idle, whether the window
  // puts it there itself or has it repainted.
  model.FormCreate({});
  window.show();
  // The backing store is read below, so the window must really be on screen first. The events
  // processed next let leftover first paints finish, so they cannot pass for the repaint of a
  // block.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
  QCoreApplication::processEvents();
  const voxa::Bitmap32& display = model.Image1.Bitmap;
  // The second set lowers two levels and raises one, so blocks drawn in the first pass have to be
  // replaced as well as added.
  for (const voxa::DisplayLevels& levels : {voxa::DisplayLevels{300, 200, 450}, {90, 480, 120}}) {
    SCOPED_TRACE(levels.left);
    QEventLoop loop;
    // Drawing happens inside the running loop, as in the real program. The loop then has about 50
    // ms to go idle before it quits, and nothing here asks for a repaint.
    QTimer::singleShot(0, &window, [&] { model.DrawLevels(levels); });
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    QPaintDevice* device = window.backingStore()->paintDevice();
    // The cast below is valid only if the device really is a QImage.
    ASSERT_EQ(device->devType(), QInternal::Image);
    const QImage& stored = *static_cast<QImage*>(device);
    // The backing store covers the whole window, so the picture's offset is taken off again when
    // the bitmap is read.
    const QPoint at = window.Picture()->mapTo(&window, QPoint(0, 0));
    // What the window shows of the picture: its client area may be narrower.
    const QRect shown = QRect(at, window.Picture()->size()) & stored.rect() & QRect(at, QSize(display.Width(), display.Height()));
    // An empty area would compare no pixels and pass.
    ASSERT_FALSE(shown.isEmpty());
    // Differences are counted first, giving one failure with a number instead of one per pixel.
    int differing = 0;
    for (int y = shown.top(); y <= shown.bottom(); ++y)
      for (int x = shown.left(); x <= shown.right(); ++x)
        differing += (stored.pixel(x, y) & 0xFFFFFFu) != (display.Pixel(x - at.x(), y - at.y()) & 0xFFFFFFu);
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(Form1WindowTest, OnlyABorderlessWindowCutsTheKeyColourOut) {
  for (const bool borderless : {false, true}) {
    SCOPED_TRACE(borderless);
    model.FormCreate({});
    settings.Borderless = borderless;
    // The setting was changed after start-up, so it takes effect through this call.
    model.ApplyFrame();
    EXPECT_EQ(bool(window.windowFlags() & Qt::FramelessWindowHint), borderless);
    voxa::Bitmap32& display = model.Image1.Bitmap;
    display.FillRect(10, 20, 30, 25, voxa::kKeyColour | 0xFF000000u);
    windows.ShowChangedArea(display, {10, 20, 30, 25});
    // A window without a shape has an empty mask, which contains no point, so this holds in both
    // passes. The next check tells the two apart.
    EXPECT_EQ(window.mask().contains(QPoint(15, 22)), false);
    EXPECT_EQ(window.mask().isEmpty(), !borderless);
    if (borderless) EXPECT_TRUE(window.mask().contains(QPoint(5, 5)));
    // Painted over, the pixels are solid again.
    display.FillRect(10, 20, 30, 25, 0xFF000000u);
    windows.ShowChangedArea(display, {10, 20, 30, 25});
    // Once no key colour is left the mask is removed altogether, rather than set to the full
    // rectangle.
    EXPECT_TRUE(window.mask().isEmpty());
  }
}

TEST_F(Form1WindowTest, LeftButtonDragsTheWindowAndOtherButtonsAloneDoNot) {
  model.FormCreate({});
  // Start-up may have logged calls of its own; only those caused by the presses should count.
  windows.log.clear();
  // The scripted drag moves the window by this much, so the position shows that the drag acted on
  // this window.
  windows.dragDx = 7;
  const QPoint before = window.pos();
  Press(Qt::MiddleButton);
  EXPECT_TRUE(windows.log.empty());
  Press(Qt::LeftButton);
  EXPECT_EQ(windows.log, std::vector<std::string>{"drag"});
  EXPECT_EQ(window.pos(), before + QPoint(7, 0));
  EXPECT_TRUE(model.canResizeAttached);
}

TEST_F(Form1WindowTest, F1OpensTheHelpAndClosingSavesThePlace) {
  model.FormCreate({});
  // The help opens when the key is released, so no press is sent.
  QKeyEvent f1(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &f1);
  ASSERT_EQ(ui.events.size(), 1u);
  EXPECT_EQ(ui.events[0].kind, voxa::ScriptedUserInterface::Event::Open);
  EXPECT_EQ(ui.events[0].text, u"/opt/voxa//Help/index.html");

  // The new place differs from the one set at start-up, so the saved numbers can only come from
  // the window itself.
  window.move(321, 123);
  // Writes made during start-up are dropped, so the check below proves that closing saved.
  files.writes.clear();
  QCloseEvent close;
  QCoreApplication::sendEvent(&window, &close);
  EXPECT_TRUE(close.isAccepted());
  ASSERT_FALSE(files.writes.empty());
  // Writes are listed under the path as given, but the files are stored under its normal form, so
  // the path is converted before the lookup.
  const std::string& ini = files.files.at(voxa::ScriptedFileSystem::Normal(files.writes.back()));
  EXPECT_NE(ini.find("left=321"), std::string::npos) << ini;
  EXPECT_NE(ini.find("top=123"), std::string::npos) << ini;
}

}  // namespace
