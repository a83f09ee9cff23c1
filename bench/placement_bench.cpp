// The see-through mask on the per-buffer path: the meter's rectangle is
// reported changed about 30 times a second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "shell/key_colour_mask.h"

namespace {

const QRect kMeter(50, 40, 200, 290);

// A borderless main window's display bitmap and its see-through shape.
struct Window {
  QWidget widget;
  QImage bitmap{302, 379, QImage::Format_RGB32};
  KeyColourMask mask;
};

void Fill(QImage& image, const QRect& area, uint32_t colour) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    std::fill(row + area.left(), row + area.right() + 1, colour);
  }
}

void Picture(Window& w, uint32_t backdrop) {
  w.mask.Reset(true);
  Fill(w.bitmap, w.bitmap.rect(), backdrop);
  // A see-through border round the picture, as borderless pictures have.
  Fill(w.bitmap, QRect(0, 0, 302, 10), 0xFF400040);
  Fill(w.bitmap, QRect(0, 369, 302, 10), 0xFF400040);
  w.mask.Update(w.widget, w.bitmap, w.bitmap.rect());
}

// Bars drawn over the picture's `backdrop`: over an opaque one the shape stays
// as it is; over see-through pixels every buffer changes it.
void MeterOver(benchmark::State& state, Window& w, uint32_t backdrop) {
  Picture(w, backdrop);
  int level = 0;
  for (auto _ : state) {
    level = (level + 37) % 290;
    Fill(w.bitmap, kMeter, backdrop);
    Fill(w.bitmap, QRect(kMeter.left(), kMeter.bottom() + 1 - level, kMeter.width(), level), 0xFFFF0000);
    w.mask.Update(w.widget, w.bitmap, kMeter);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform warns on every mask it cannot show.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  QApplication app(argc, argv);
  Window window;
  window.widget.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  benchmark::RegisterBenchmark("BM_MeterOver/OpaquePicture",
                               [&](benchmark::State& state) { MeterOver(state, window, 0xFF203040u); });
  benchmark::RegisterBenchmark("BM_MeterOver/SeeThroughPicture",
                               [&](benchmark::State& state) { MeterOver(state, window, 0xFF400040u); });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
