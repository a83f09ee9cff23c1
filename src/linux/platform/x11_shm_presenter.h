#pragma once
// Puts changed areas of the display bitmap into the main window over X
// shared memory. The bitmap's pixels live in memory shared with the X server
// (the presenter is the memory they are allocated from), so the server reads
// a block's changed areas where the drawing left them: a few small requests
// per block instead of every changed pixel through the connection, no copy,
// and nothing waits for the server.

#include <QPoint>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <span>
#include <vector>

#include "core/base/bitmap32.h"

struct xcb_connection_t;

class X11ShmPresenter : public std::pmr::memory_resource {
 public:
  // The application's connection (not ours to close); without one, or where
  // the X server cannot reach our memory (a remote display), the memory is
  // ordinary and Show always declines: the toolkit shows the pixels its way.
  explicit X11ShmPresenter(xcb_connection_t* connection);
  // The application's X connection, or none on another platform.
  static xcb_connection_t* ApplicationConnection();
  // Every bitmap that took its memory from here must be gone by now.
  ~X11ShmPresenter() override;
  X11ShmPresenter(const X11ShmPresenter&) = delete;
  X11ShmPresenter& operator=(const X11ShmPresenter&) = delete;

  // Shows `areas` of `bitmap` (bitmap coordinates, each inside the bitmap;
  // empty ones are passed over) in `window`, with the bitmap's corner at
  // `offset`. False when it cannot (the bitmap is not in
  // memory from here, the window's pixels are not the bitmap's), having
  // shown nothing: the caller then shows them its own way.
  bool Show(uint32_t window, const voxa::Bitmap32& bitmap, QPoint offset, std::span<const QRect> areas);
  // Fills `areas` of `window` (window coordinates) black. False when the
  // window's pixels are not the bitmap's, having filled nothing.
  bool FillBlack(uint32_t window, std::span<const QRect> areas);
  // Whether bitmaps can still get memory the X server reads: false without
  // the extension, or once the server refused a segment.
  bool Usable() const { return usable_; }

 protected:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void* memory, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

 private:
  struct Segment {
    uint8_t* memory;
    std::size_t size;
    uint32_t id;  // the server's name for it
  };
  bool WindowFits(uint32_t window);
  void Release(const Segment& segment);

  xcb_connection_t* c_;
  bool usable_;
  std::vector<Segment> segments_;
  // The window last shown in and whether its pixels are the bitmap's (24
  // bits of colour in 32, blue in the low byte); the graphics context for it.
  uint32_t window_ = 0;
  bool windowFits_ = false;
  uint32_t gc_ = 0;
};
