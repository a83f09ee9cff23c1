#include "platform/bitmap32.h"

#include <algorithm>

void TBitmap32::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  Touch();
  width_ = width;
  height_ = height;
  image_ = QImage();
  if (width == 0 || height == 0) return;
  image_ = QImage(width, height, QImage::Format_RGB32);
  if (image_.isNull()) {
    // Out of memory: an empty bitmap draws nothing, which beats a crash.
    width_ = height_ = 0;
    return;
  }
  image_.fill(0xFF000000u);
}

void TBitmap32::FillRect(int x1, int y1, int x2, int y2, uint32_t colour) {
  if (image_.isNull()) return;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, width_);
  y2 = std::min(y2, height_);
  if (x1 >= x2 || y1 >= y2) return;
  for (int y = y1; y < y2; ++y) {
    uint32_t* row = Row(y);
    std::fill(row + x1, row + x2, colour);
  }
}

void TBitmap32::Assign(const QImage& image) {
  Touch();
  image_ = image.convertToFormat(QImage::Format_RGB32);
  width_ = image_.width();
  height_ = image_.height();
}

void TBitmap32::Touch() {
  static uint64_t counter = 0;
  generation_ = ++counter;
}
