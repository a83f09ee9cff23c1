// The display's cost per capture buffer and per paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <QFile>
#include <QTemporaryDir>

#include "core/forms/form1.h"
#include "core/platform/scripted_file_system.h"
#include "core/platform/scripted_user_interface.h"
#include "core/platform/scripted_wave_input.h"
#include "platform/core_bridge.h"
#include "platform/picture_file.h"
#include "platform/qt_picture_decoder.h"
#include "platform/x11_window_system.h"
#include "shell/form1_window.h"

namespace {

// The main window's model and its Qt window, on a scripted platform but with
// the real picture decoding, window and window system.
struct Program {
  Program() {
    form1.Bind(&window);
    windows.SetMainWindow(&window);
  }
  ~Program() {
    windows.SetMainWindow(nullptr);
    form1.Bind(nullptr);
  }

  voxa::ScriptedUserInterface ui;
  X11WindowSystem windows;
  voxa::ScriptedFileSystem files;
  QtPictureDecoder pictures;
  voxa::ScriptedWaveInput input;
  voxa::MeterSettings settings;
  voxa::SettingsPaths paths;
  voxa::TargetWindow target;
  voxa::SettingsFile file{files, ui, windows, paths};
  voxa::LevelTable table;
  voxa::TForm1 form1{{ui, windows, files, pictures, input, settings, paths, target, file, table}};
  Form1Window window{form1};
};

// A 512 x 512 picture's window at `windowPercent`, meter at `meterSize`.
void PrepareMeter(Program& p, int windowPercent, int meterSize) {
  p.settings = voxa::MeterSettings{};
  p.settings.WindowSizePercent = windowPercent;
  p.settings.MeterSize = meterSize;
  const int side = 512 * windowPercent / 100;
  p.window.Image1->resize(side, side);
  p.form1.Image1.Width = p.form1.Image1.Height = side;
  p.form1.Image1.Bitmap.SetSize(side, side);
  p.form1.FrameBitmap.SetSize(200, 290);
}

// One buffer's drawing: three columns, the copy onto the display and the
// changed areas put into the shown window's backing store and flushed. With
// range(2) 1 the levels move every buffer, as with speech; with 0 they stay,
// as with a steady tone.
void DrawMeterAndShowFrame(benchmark::State& state, Program& p) {
  PrepareMeter(p, int(state.range(0)), int(state.range(1)));
  p.window.resize(p.window.Image1->size());
  p.window.show();
  QElapsedTimer waited;
  waited.start();
  while (!(p.window.windowHandle() && p.window.windowHandle()->isExposed()) && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QCoreApplication::processEvents();
  const bool moving = state.range(2) != 0;
  int32_t level = 0;
  for (auto _ : state) {
    if (moving) level = (level + 37) % 511;
    p.form1.DrawLevels({level, 510 - level, level});
  }
  p.window.hide();
}

// A paint of the window showing a full-HD JPEG at 75 %.
void ShowBackgroundFullHdJpeg(benchmark::State& state, Program& p) {
  QTemporaryDir dir;
  QImage source(1920, 1080, QImage::Format_RGB32);
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < 1920; ++x) source.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
  const QString path = dir.filePath("studio.jpg");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(*picture::EncodeJpeg(source, 90)) <= 0) {
    state.SkipWithError("cannot write the picture");
    return;
  }
  file.close();
  p.settings = voxa::MeterSettings{};
  p.settings.WindowSizePercent = 75;
  p.form1.LoadBackground(U(path));
  for (auto _ : state) p.form1.ShowBackground();
  state.counters["surface_width"] = p.form1.Image1.Bitmap.Width();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Program program;
  benchmark::RegisterBenchmark("BM_DrawMeterAndShowFrame",
                               [&](benchmark::State& state) { DrawMeterAndShowFrame(state, program); })
      ->ArgNames({"window%", "meter", "moving"})
      ->Args({100, 100, 1})
      ->Args({100, 100, 0})
      ->Args({250, 200, 1})
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_ShowBackgroundFullHdJpeg",
                               [&](benchmark::State& state) { ShowBackgroundFullHdJpeg(state, program); })
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
