/*
 * Keeps a picture in a DIB section that stays selected into a memory DC, so the same pixels can be
 * written directly through Row and drawn by GDI. SetSize must succeed with a non-empty size before
 * there are pixels; until then copying and painting do nothing and StretchTo returns false.
 * Copying and painting first cut the area to the surface with Clip, and Show is Paint on a DC
 * borrowed from the window.
 */
#include "windows/dib_surface.h"

#include "windows/win32.h"

#include <algorithm>
#include <cstring>

namespace win {

DibSurface::DibSurface() : dc_(CreateCompatibleDC(nullptr)) {}

DibSurface::~DibSurface() {
  // A bitmap must not be deleted while selected into a DC, so the DC's original one goes back
  // first.
  if (old_) SelectObject(dc_, old_);
  if (bitmap_) DeleteObject(bitmap_);
  if (dc_) DeleteDC(dc_);
}

bool DibSurface::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // An empty size has no bits, so it counts as unchanged without them; otherwise missing bits
  // force a new section.
  if (width == width_ && height == height_ && (bits_ || width == 0 || height == 0)) return true;
  if (old_) SelectObject(dc_, old_);
  if (bitmap_) DeleteObject(bitmap_);
  old_ = nullptr;
  bitmap_ = nullptr;
  bits_ = nullptr;
  // Zeroed before the new section is tried, so a failure leaves a consistent empty surface.
  width_ = height_ = 0;
  if (width == 0 || height == 0) {
    width_ = width;
    height_ = height;
    return true;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down: row 0 first, as the core draws
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The section owns the pixel memory: deleting bitmap_ frees it, and every pointer from Row ends
  // with it.
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap_ || !bits) {
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = nullptr;
    return false;
  }
  old_ = SelectObject(dc_, bitmap_);
  bits_ = static_cast<uint32_t*>(bits);
  width_ = width;
  height_ = height;
  std::memset(bits_, 0, size_t(width) * size_t(height) * 4);  // black
  return true;
}

// The result can be inverted: on a surface 100 wide, 120 to 150 becomes left 120, right 100.
// Callers therefore test left >= right and top >= bottom.
Area DibSurface::Clip(Area a) const {
  a.left = std::max(a.left, 0);
  a.top = std::max(a.top, 0);
  a.right = std::min(a.right, width_);
  a.bottom = std::min(a.bottom, height_);
  return a;
}

void DibSurface::CopyFrom(const uint32_t* pixels, int width, int height, ptrdiff_t stride,
                          Area area) {
  Area a = Clip(area);
  // Clip knows only this surface; the source may be smaller, and reading past its edge must be
  // prevented too.
  a.right = std::min(a.right, width);
  a.bottom = std::min(a.bottom, height);
  if (!bits_ || a.left >= a.right || a.top >= a.bottom) return;
  GdiFlush();  // GDI may still be drawing into the section
  for (int y = a.top; y < a.bottom; ++y)
    std::memcpy(Row(y) + a.left, pixels + ptrdiff_t(y) * stride + a.left,
                size_t(a.right - a.left) * 4);
}

void DibSurface::Paint(HDC dc, Area area) const {
  Area a = Clip(area);
  if (!bits_ || a.left >= a.right || a.top >= a.bottom) return;
  BitBlt(dc, a.left, a.top, a.right - a.left, a.bottom - a.top, dc_, a.left, a.top, SRCCOPY);
}

bool DibSurface::StretchTo(DibSurface& target) const {
  if (!bits_ || !target.bits_) return false;
  SetStretchBltMode(target.dc_, COLORONCOLOR);
  const bool done = StretchBlt(target.dc_, 0, 0, target.width_, target.height_, dc_, 0, 0, width_,
                               height_, SRCCOPY);
  GdiFlush();  // the pixels are read right after
  return done;
}

void DibSurface::Show(HWND window, Area area) const {
  HDC dc = GetDC(window);
  if (!dc) return;
  Paint(dc, area);
  // Each DC from GetDC has to be released; Paint returning early for an empty area still leads
  // here.
  ReleaseDC(window, dc);
}

}  // namespace win
