#pragma once
// A 32-bit bitmap with pixels 0xAARRGGBB (blue in the lowest byte), on top of
// a QImage in Format_RGB32, which stores the same layout in a uint32_t.

#include <QImage>
#include <cstdint>

class TBitmap32 {
 public:
  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  bool Empty() const { return image_.isNull() || image_.width() == 0 || image_.height() == 0; }

  // A new size gives a black bitmap; asking for the size it has changes nothing.
  void SetSize(int width, int height);
  void SetWidth(int width) { SetSize(width, Height()); }
  void SetHeight(int height) { SetSize(Width(), height); }

  // Writes `colour` into columns x1..x2-1 of rows y1..y2-1, clipped to the bitmap.
  void FillRect(int x1, int y1, int x2, int y2, uint32_t colour);
  uint32_t Pixel(int x, int y) const {
    return reinterpret_cast<const uint32_t*>(image_.constScanLine(y))[x];
  }

  QImage& Image() { return image_; }
  const QImage& Image() const { return image_; }
  void Assign(const QImage& image);

 private:
  QImage image_;
};
