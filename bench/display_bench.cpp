// The display's cost per capture buffer and per paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "display/background.h"
#include "display/bars.h"
#include "display/image32.h"
#include "platform/picture_file.h"
#include "platform/platform.h"
#include "platform/scripted_user_interface.h"
#include "platform/scripted_wave_in.h"
#include "platform/scripted_window_system.h"
#include "settings/meter_settings.h"
#include "shell/form1.h"

namespace {

// A 512 x 512 picture's window at `windowPercent`, meter at `meterSize`.
void PrepareMeter(int windowPercent, int meterSize) {
  MeterSettings = TMeterSettings{};
  MeterSettings.WindowSizePercent = windowPercent;
  MeterSettings.MeterSize = meterSize;
  const int side = 512 * windowPercent / 100;
  Form1->Image1->resize(side, side);
  Form1->Image1->Bitmap().SetSize(side, side);
  FrameBitmap.SetSize(200, 290);
}

// One buffer's drawing: three columns and the copy onto the display.
void BM_DrawMeterAndShowFrame(benchmark::State& state) {
  PrepareMeter(int(state.range(0)), int(state.range(1)));
  int32_t level = 0;
  for (auto _ : state) {
    level = (level + 37) % 511;
    DrawMeter(level, 510 - level, level);
  }
}
BENCHMARK(BM_DrawMeterAndShowFrame)->Args({100, 100})->Args({250, 200})->Unit(benchmark::kMicrosecond);

// A paint of the window showing a full-HD JPEG at 75 %.
void BM_ShowBackgroundFullHdJpeg(benchmark::State& state) {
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
  MeterSettings = TMeterSettings{};
  MeterSettings.WindowSizePercent = 75;
  LoadBackground(path);
  for (auto _ : state) ShowBackground();
  state.counters["surface_width"] = Form1->Image1->Bitmap().Width();
}
BENCHMARK(BM_ShowBackgroundFullHdJpeg)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ScriptedUserInterface ui;
  ScriptedWaveIn waveIn;
  ScriptedWindowSystem windows;
  InstallPlatform(&ui, &waveIn, &windows);
  Form1 = new TForm1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete Form1;
  return 0;
}
