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

// Bars drawn over the picture's `backdrop`: over an opaque one the shape stays
// as it is; over see-through pixels every buffer changes it.
void BM_MeterOver(benchmark::State& state, uint32_t backdrop) {
  Picture(backdrop);
  int level = 0;
  for (auto _ : state) {
    level = (level + 37) % 290;
    TBitmap32& bitmap = Form1->Image1->Bitmap();
    bitmap.FillRect(kMeter.left(), kMeter.top(), kMeter.right() + 1, kMeter.bottom() + 1, backdrop);
    bitmap.FillRect(kMeter.left(), kMeter.bottom() + 1 - level, kMeter.right() + 1, kMeter.bottom() + 1, 0xFFFF0000);
    UpdateKeyColourMask(kMeter);
  }
}
BENCHMARK_CAPTURE(BM_MeterOver, OpaquePicture, 0xFF203040u);
BENCHMARK_CAPTURE(BM_MeterOver, SeeThroughPicture, 0xFF400040u);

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
