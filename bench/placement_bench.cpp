// The see-through mask on the per-buffer path: the meter's rectangle is
// reported changed about 30 times a second.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "display/image32.h"
#include "platform/platform.h"
#include "platform/scripted_user_interface.h"
#include "platform/scripted_wave_in.h"
#include "platform/scripted_window_system.h"
#include "settings/meter_settings.h"
#include "shell/form1.h"
#include "shell/placement.h"

namespace {

const QRect kMeter(50, 40, 200, 290);

void Picture(uint32_t backdrop) {
  TBitmap32& bitmap = Form1->Image1->Bitmap();
  bitmap.SetSize(302, 379);
  bitmap.FillRect(0, 0, 302, 379, backdrop);
  // A see-through border round the picture, as borderless pictures have.
  bitmap.FillRect(0, 0, 302, 10, 0xFF400040);
  bitmap.FillRect(0, 369, 302, 379, 0xFF400040);
  UpdateKeyColourMask(QRect(0, 0, 302, 379));
}

// Bars drawn over a picture with no key colour under the meter: the mask
// stays as it is.
void BM_MeterOverOpaquePicture(benchmark::State& state) {
  Picture(0xFF203040);
  int level = 0;
  for (auto _ : state) {
    level = (level + 37) % 290;
    TBitmap32& bitmap = Form1->Image1->Bitmap();
    bitmap.FillRect(kMeter.left(), kMeter.top(), kMeter.right() + 1, kMeter.bottom() + 1, 0xFF203040);
    bitmap.FillRect(kMeter.left(), kMeter.bottom() + 1 - level, kMeter.right() + 1, kMeter.bottom() + 1, 0xFFFF0000);
    UpdateKeyColourMask(kMeter);
  }
}
BENCHMARK(BM_MeterOverOpaquePicture);

// Bars drawn over see-through pixels: every buffer changes the shape.
void BM_MeterOverSeeThroughPicture(benchmark::State& state) {
  Picture(0xFF400040);
  int level = 0;
  for (auto _ : state) {
    level = (level + 37) % 290;
    TBitmap32& bitmap = Form1->Image1->Bitmap();
    bitmap.FillRect(kMeter.left(), kMeter.top(), kMeter.right() + 1, kMeter.bottom() + 1, 0xFF400040);
    bitmap.FillRect(kMeter.left(), kMeter.bottom() + 1 - level, kMeter.right() + 1, kMeter.bottom() + 1, 0xFFFF0000);
    UpdateKeyColourMask(kMeter);
  }
}
BENCHMARK(BM_MeterOverSeeThroughPicture);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform warns on every mask it cannot show.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  QApplication app(argc, argv);
  ScriptedUserInterface ui;
  ScriptedWaveIn waveIn;
  ScriptedWindowSystem windows;
  InstallPlatform(&ui, &waveIn, &windows);
  Form1 = new TForm1;
  MeterSettings.Borderless = true;
  ApplyFrame();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete Form1;
  return 0;
}
