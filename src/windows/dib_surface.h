#pragma once
// A 32-bit picture the window shows: pixels 0xAARRGGBB (blue in the lowest
// byte), which is the memory layout of a top-down 32-bit DIB section, so the
// pixels are drawn into the section directly and a changed area goes to the
// screen with one BitBlt.

#include <cstddef>
#include <cstdint>

struct HDC__;
typedef HDC__* HDC;
struct HWND__;
typedef HWND__* HWND;
struct HBITMAP__;
typedef HBITMAP__* HBITMAP;

namespace win {

struct Area {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class DibSurface {
 public:
  DibSurface();
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;
  ~DibSurface();

  // A new size gives black pixels; the size it has keeps them. False when
  // the section cannot be made; the surface is then empty.
  bool SetSize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  uint32_t* Row(int y) { return bits_ + ptrdiff_t(y) * width_; }
  const uint32_t* Row(int y) const { return bits_ + ptrdiff_t(y) * width_; }

  // Copies `area` of a picture of the same layout (`stride` pixels a row)
  // to the same place here, clipped to both.
  void CopyFrom(const uint32_t* pixels, int width, int height, ptrdiff_t stride, Area area);
  // Draws `area` at the same place in `dc` (a window's client area).
  void Paint(HDC dc, Area area) const;
  // The whole picture stretched onto the whole of `target` with StretchBlt
  // in COLORONCOLOR mode (rows and columns dropped or repeated, not
  // blended). False when GDI fails.
  bool StretchTo(DibSurface& target) const;
  // Puts `area` on the window's client area at once.
  void Show(HWND window, Area area) const;

 private:
  Area Clip(Area area) const;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  void* old_ = nullptr;
  uint32_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace win
