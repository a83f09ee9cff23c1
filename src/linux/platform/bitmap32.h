#pragma once
// A 32-bit bitmap with pixels 0xAARRGGBB (blue in the lowest byte), on top of
// a QImage in Format_RGB32, which stores the same layout in a uint32_t.

#include <QImage>
#include <cstdint>

class TBitmap32 {
 public:
  // The size asked for, even while the other side is still 0 and no pixels
  // exist (a width set before the height must not be lost).
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return image_.isNull(); }

  // A new size gives a black bitmap; asking for the size it has changes
  // nothing. Negative sides count as 0. A size whose pixels cannot be
  // allocated leaves the bitmap empty.
  void SetSize(int width, int height);
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }

  // Writes `colour` into columns x1..x2-1 of rows y1..y2-1, clipped to the bitmap.
  void FillRect(int x1, int y1, int x2, int y2, uint32_t colour);
  uint32_t Pixel(int x, int y) const {
    return reinterpret_cast<const uint32_t*>(image_.constScanLine(y))[x];
  }
  uint32_t* Row(int y) {
    Touch();
    return reinterpret_cast<uint32_t*>(image_.scanLine(y));
  }
  const uint32_t* Row(int y) const {
    return reinterpret_cast<const uint32_t*>(image_.constScanLine(y));
  }

  QImage& Image() {
    Touch();
    return image_;
  }
  const QImage& Image() const { return image_; }
  // Takes the picture's size and pixels, as opaque 32-bit pixels.
  void Assign(const QImage& image);

  // Changes with every access that may write pixels or change the size, and
  // never comes back to an earlier value, so that a drawing can tell whether
  // what it drew last is still there.
  uint64_t Generation() const { return generation_; }
  void Touch();

 private:
  uint64_t generation_ = 0;
  QImage image_;
  int width_ = 0;
  int height_ = 0;
};
