#include "platform/x11_shm_presenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <algorithm>
#include <bit>
#include <cstdlib>

X11ShmPresenter::X11ShmPresenter(xcb_connection_t* connection) : c_(connection), usable_(false) {
  if (!c_ || xcb_connection_has_error(c_)) return;
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c_, &xcb_shm_id);
  usable_ = shm && shm->present;
}

xcb_connection_t* X11ShmPresenter::ApplicationConnection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

X11ShmPresenter::~X11ShmPresenter() {
  for (const Segment& segment : segments_) Release(segment);
  if (c_ && gc_) xcb_free_gc(c_, gc_);
  if (c_) xcb_flush(c_);
}

void* X11ShmPresenter::do_allocate(std::size_t bytes, std::size_t alignment) {
  if (usable_) {
    // Each allocation is a segment of its own: the pixels of one bitmap size.
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* memory = id < 0 ? reinterpret_cast<void*>(-1) : shmat(id, nullptr, 0);
    if (memory != reinterpret_cast<void*>(-1)) {
      const uint32_t segment = xcb_generate_id(c_);
      // A server on another machine, or one kept from our memory, refuses.
      xcb_generic_error_t* error = xcb_request_check(c_, xcb_shm_attach_checked(c_, segment, uint32_t(id), 1));
      // Gone as soon as both sides let go of it, also if the program is killed.
      shmctl(id, IPC_RMID, nullptr);
      if (!error) {
        segments_.push_back({static_cast<uint8_t*>(memory), bytes, segment});
        return memory;
      }
      std::free(error);
      shmdt(memory);
    } else if (id >= 0) {
      shmctl(id, IPC_RMID, nullptr);
    }
    // Where shared memory fails once it fails for good: ordinary memory.
    usable_ = false;
  }
  return std::pmr::new_delete_resource()->allocate(bytes, alignment);
}

void X11ShmPresenter::do_deallocate(void* memory, std::size_t bytes, std::size_t alignment) {
  const auto found = std::find_if(segments_.begin(), segments_.end(),
                                  [memory](const Segment& s) { return s.memory == memory; });
  if (found == segments_.end()) return std::pmr::new_delete_resource()->deallocate(memory, bytes, alignment);
  Release(*found);
  segments_.erase(found);
}

void X11ShmPresenter::Release(const Segment& segment) {
  // The server lets go after the puts before it; they read its own mapping.
  xcb_shm_detach(c_, segment.id);
  xcb_flush(c_);
  shmdt(segment.memory);
}

bool X11ShmPresenter::Show(uint32_t window, const voxa::Bitmap32& bitmap, QPoint offset,
                           std::span<const QRect> areas) {
  if (segments_.empty() || window == 0 || bitmap.Empty()) return false;
  const auto* pixels = reinterpret_cast<const uint8_t*>(bitmap.Pixels().data());
  const std::size_t bytes = bitmap.Pixels().size() * 4;
  const auto found = std::find_if(segments_.begin(), segments_.end(), [&](const Segment& s) {
    return pixels >= s.memory && pixels + bytes <= s.memory + s.size;
  });
  // The request's sizes and places are 16 bits wide.
  if (found == segments_.end() || bitmap.Width() > 32767 || bitmap.Height() > 32767) return false;
  if (!WindowFits(window)) return false;
  bool shown = false;
  for (const QRect& area : areas) {
    if (area.isEmpty()) continue;
    // The server reads the area when it comes to the request, so it shows
    // the newest pixels there, and the last put of each place shows them
    // all: whatever changed after a put is put again after it changed.
    xcb_shm_put_image(c_, window, gc_, uint16_t(bitmap.Width()), uint16_t(bitmap.Height()), int16_t(area.left()),
                      int16_t(area.top()), uint16_t(area.width()), uint16_t(area.height()),
                      int16_t(area.left() + offset.x()), int16_t(area.top() + offset.y()), 24,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, found->id, uint32_t(pixels - found->memory));
    shown = true;
  }
  if (shown) xcb_flush(c_);
  return true;
}

bool X11ShmPresenter::FillBlack(uint32_t window, std::span<const QRect> areas) {
  if (!c_ || window == 0 || !WindowFits(window)) return false;
  std::vector<xcb_rectangle_t> rectangles;
  for (const QRect& area : areas)
    if (!area.isEmpty())
      rectangles.push_back({int16_t(area.left()), int16_t(area.top()), uint16_t(area.width()), uint16_t(area.height())});
  if (rectangles.empty()) return true;
  // The graphics context's foreground is pixel 0, black in the window's visual.
  xcb_poly_fill_rectangle(c_, window, gc_, uint32_t(rectangles.size()), rectangles.data());
  xcb_flush(c_);
  return true;
}

bool X11ShmPresenter::WindowFits(uint32_t window) {
  if (window == window_) return windowFits_;
  window_ = window;
  windowFits_ = false;
  // The window's pixels must be the bitmap's: 24 bits of colour in 32, red,
  // green and blue from the high byte down, in this machine's byte order
  // (the bitmap's top byte, which the display ignores, then means nothing).
  const auto geometryCookie = xcb_get_geometry(c_, window);
  const auto attributesCookie = xcb_get_window_attributes(c_, window);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c_, geometryCookie, nullptr);
  xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(c_, attributesCookie, nullptr);
  if (geometry && attributes && geometry->depth == 24) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    bool wholeWords = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
      if (f.data->depth == 24) wholeWords = f.data->bits_per_pixel == 32;
    bool rgb = false;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
      for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
          if (v.data->visual_id == attributes->visual)
            rgb = v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
    windowFits_ = lsbFirst == (std::endian::native == std::endian::little) && wholeWords && rgb;
  }
  std::free(geometry);
  std::free(attributes);
  if (windowFits_ && !gc_) {
    gc_ = xcb_generate_id(c_);
    // No exposure events: nothing here copies between drawables.
    const uint32_t noExposures = 0;
    xcb_create_gc(c_, gc_, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  }
  return windowFits_;
}
