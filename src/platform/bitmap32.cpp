/*
 * Sizes, fills and replaces the pixel store behind a 32-bit bitmap; a real change of size discards
 * the old picture instead of scaling or copying it.
 */
#include "platform/bitmap32.h"

#include <algorithm>

void TBitmap32::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (!image_.isNull() && width == image_.width() && height == image_.height()) return;
  if (width == 0 || height == 0) {
    image_ = QImage();
    // Keep the requested size visible through Width()/Height() by a 0-sized image.
    return;
  }
  image_ = QImage(width, height, QImage::Format_RGB32);
  image_.fill(0xFF000000u);
}

void TBitmap32::FillRect(int x1, int y1, int x2, int y2, uint32_t colour) {
  // Clipping first keeps the row pointers inside the image: with a width of 10, columns -3..14
  // shrink to 0..10.
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, Width());
  y2 = std::min(y2, Height());
  if (x1 >= x2 || y1 >= y2) return;
  for (int y = y1; y < y2; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image_.scanLine(y));
    std::fill(row + x1, row + x2, colour);
  }
}

void TBitmap32::Assign(const QImage& image) {
  image_ = image.convertToFormat(QImage::Format_RGB32);
}
