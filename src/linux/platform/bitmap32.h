#pragma once
// The core's 32-bit bitmap (0xAARRGGBB, blue in the lowest byte) with a
// QImage view over the same pixels, in Format_RGB32, which stores that very
// layout; the view copies nothing.

#include <QImage>
#include <cstdint>

#include "core/base/bitmap32.h"

class TBitmap32 {
 public:
  int Width() const { return core_.Width(); }
  int Height() const { return core_.Height(); }
  bool Empty() const { return core_.Empty(); }

  void SetSize(int width, int height) { core_.SetSize(width, height); }
  void SetWidth(int width) { SetSize(width, Height()); }
  void SetHeight(int height) { SetSize(Width(), height); }

  void FillRect(int x1, int y1, int x2, int y2, uint32_t colour) { core_.FillRect(x1, y1, x2, y2, colour); }
  uint32_t Pixel(int x, int y) const { return core_.Pixel(x, y); }
  uint32_t* Row(int y) { return core_.Row(y); }
  const uint32_t* Row(int y) const { return core_.Row(y); }

  // The pixels as a QImage; writing through the non-const one writes the
  // bitmap. Valid until the bitmap's size changes.
  QImage& Image() {
    Touch();
    return View();
  }
  const QImage& Image() const { return View(); }
  // Takes the picture's size and pixels, as opaque 32-bit pixels.
  void Assign(const QImage& image);

  uint64_t Generation() const { return core_.Generation(); }
  void Touch() { core_.Touch(); }

  voxa::Bitmap32& Core() { return core_; }
  const voxa::Bitmap32& Core() const { return core_; }

 private:
  QImage& View() const;

  voxa::Bitmap32 core_;
  mutable QImage view_;
};
