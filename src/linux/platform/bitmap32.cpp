#include "platform/bitmap32.h"

#include <algorithm>

QImage& TBitmap32::View() const {
  if (core_.Empty()) {
    if (!view_.isNull()) view_ = QImage();
    return view_;
  }
  // The pixels are the bitmap's own; the view is only made anew when they
  // moved or changed size.
  auto* pixels = reinterpret_cast<uchar*>(const_cast<uint32_t*>(core_.Pixels().data()));
  if (view_.isNull() || view_.constBits() != pixels || view_.width() != core_.Width() ||
      view_.height() != core_.Height())
    view_ = QImage(pixels, core_.Width(), core_.Height(), core_.Width() * 4, QImage::Format_RGB32);
  return view_;
}

void TBitmap32::Assign(const QImage& image) {
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  core_.SetSize(pixels.width(), pixels.height());
  core_.Touch();
  if (core_.Empty()) return;
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(pixels.constScanLine(y));
    std::copy_n(row, pixels.width(), core_.Row(y));
  }
}
