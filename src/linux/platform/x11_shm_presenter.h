#pragma once
// Puts changed areas of the display bitmap into the main window over X
// shared memory: the X server reads the pixels where they lie, so a block
// sends the server a few small requests instead of every changed pixel
// through the connection, and nothing waits for the server.

#include <QPoint>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/base/bitmap32.h"

struct xcb_connection_t;

class X11ShmPresenter {
 public:
  // The application's connection (not ours to close); without one, or where
  // the X server cannot reach our memory (a remote display), Show always
  // declines and the toolkit shows the pixels its own way.
  explicit X11ShmPresenter(xcb_connection_t* connection);
  // The application's X connection, or none on another platform.
  static xcb_connection_t* ApplicationConnection();
  ~X11ShmPresenter();
  X11ShmPresenter(const X11ShmPresenter&) = delete;
  X11ShmPresenter& operator=(const X11ShmPresenter&) = delete;

  // Shows `areas` of `bitmap` (bitmap coordinates, inside it) in `window`,
  // with the bitmap's corner at `offset`, every pixel opaque. False when it
  // cannot, having shown nothing: the caller then shows them its own way.
  bool Show(uint32_t window, const voxa::Bitmap32& bitmap, QPoint offset, std::span<const QRect> areas);

 private:
  bool WindowFits(uint32_t window);
  bool NewSegment(size_t bytes);
  void ReleaseSegment();
  void WaitForServer();

  xcb_connection_t* c_;
  bool usable_;
  // The window last shown in and whether its pixels are ours (32 bits each,
  // blue in the low byte); its depth and the graphics context for it.
  uint32_t window_ = 0;
  bool windowFits_ = false;
  uint8_t depth_ = 0;
  uint32_t gc_ = 0;
  uint8_t gcDepth_ = 0;
  // The shared segment: a copy of the part `box_` of the bitmap (bitmap
  // coordinates), row for row, so that each area always lies at one place.
  static constexpr size_t kMaxBytes = 512 * 1024;
  uint32_t segment_ = 0;
  uint8_t* memory_ = nullptr;
  size_t size_ = 0;
  QRect box_;
};
