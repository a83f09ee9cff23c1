#include "platform/x11_shm_presenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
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
  if (!c_) return;
  ReleaseSegment();
  if (gc_) xcb_free_gc(c_, gc_);
  xcb_flush(c_);
}

bool X11ShmPresenter::Show(uint32_t window, const voxa::Bitmap32& bitmap, QPoint offset,
                           std::span<const QRect> areas) {
  if (!usable_ || window == 0 || bitmap.Empty()) return false;
  const QRect inBitmap(0, 0, bitmap.Width(), bitmap.Height());
  QRect bounds;
  for (const QRect& area : areas) bounds |= area & inBitmap;
  if (bounds.isEmpty()) return true;
  if (!WindowFits(window)) return false;
  if (!box_.contains(bounds)) {
    // The segment holds the part of the bitmap that blocks change, the
    // meter's place, and grows to take in more; a whole new picture is
    // rare and goes the toolkit's way rather than to shared memory.
    const QRect box = box_ | bounds;
    const size_t bytes = size_t(box.width()) * size_t(box.height()) * 4;
    // The request's sizes are 16 bits wide.
    if (bytes > kMaxBytes || box.width() > 32767 || box.height() > 32767) return false;
    if (bytes > size_) {
      if (!NewSegment(bytes)) return false;
    } else {
      // The rows move: a put the server has not read yet would find other
      // pixels at its place.
      WaitForServer();
    }
    box_ = box;
  }
  const size_t rowPixels = size_t(box_.width());
  for (const QRect& requested : areas) {
    const QRect area = requested & inBitmap;
    if (area.isEmpty()) continue;
    // Every put reads its area after the area was written, so whatever the
    // server reads late, the last put of each place shows its newest pixels.
    const QPoint inBox = area.topLeft() - box_.topLeft();
    for (int y = 0; y < area.height(); ++y) {
      const uint32_t* from = bitmap.Row(area.top() + y) + area.left();
      uint32_t* to = reinterpret_cast<uint32_t*>(memory_) + size_t(inBox.y() + y) * rowPixels + size_t(inBox.x());
      // The display draws every pixel opaque, whatever its alpha byte says.
      for (int x = 0; x < area.width(); ++x) to[x] = from[x] | 0xFF000000u;
    }
    xcb_shm_put_image(c_, window, gc_, uint16_t(box_.width()), uint16_t(box_.height()), int16_t(inBox.x()),
                      int16_t(inBox.y()), uint16_t(area.width()), uint16_t(area.height()),
                      int16_t(area.left() + offset.x()), int16_t(area.top() + offset.y()), depth_,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
  }
  xcb_flush(c_);
  return true;
}

bool X11ShmPresenter::WindowFits(uint32_t window) {
  if (window == window_) return windowFits_;
  window_ = window;
  windowFits_ = false;
  // The window's pixels must be the bitmap's: 32 bits, red, green and blue
  // from the high byte down, in this machine's byte order.
  const auto geometryCookie = xcb_get_geometry(c_, window);
  const auto attributesCookie = xcb_get_window_attributes(c_, window);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c_, geometryCookie, nullptr);
  xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(c_, attributesCookie, nullptr);
  if (geometry && attributes && (geometry->depth == 24 || geometry->depth == 32)) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    bool wholeWords = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
      if (f.data->depth == geometry->depth) wholeWords = f.data->bits_per_pixel == 32;
    bool rgb = false;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
      for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
          if (v.data->visual_id == attributes->visual)
            rgb = v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
    windowFits_ = lsbFirst == (std::endian::native == std::endian::little) && wholeWords && rgb;
    depth_ = geometry->depth;
  }
  std::free(geometry);
  std::free(attributes);
  if (windowFits_ && gcDepth_ != depth_) {
    if (gc_) xcb_free_gc(c_, gc_);
    gc_ = xcb_generate_id(c_);
    // No exposure events: nothing here copies between drawables.
    const uint32_t noExposures = 0;
    xcb_create_gc(c_, gc_, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    gcDepth_ = depth_;
  }
  return windowFits_;
}

bool X11ShmPresenter::NewSegment(size_t bytes) {
  ReleaseSegment();
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) {
    usable_ = false;
    return false;
  }
  void* memory = shmat(id, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    usable_ = false;
    return false;
  }
  const xcb_shm_seg_t segment = xcb_generate_id(c_);
  // Once: a server on another machine, or one kept from our memory, refuses.
  xcb_generic_error_t* error = xcb_request_check(c_, xcb_shm_attach_checked(c_, segment, uint32_t(id), 1));
  // Gone as soon as both sides let go of it, also if the program is killed.
  shmctl(id, IPC_RMID, nullptr);
  if (error) {
    std::free(error);
    shmdt(memory);
    usable_ = false;
    return false;
  }
  segment_ = segment;
  memory_ = static_cast<uint8_t*>(memory);
  size_ = bytes;
  return true;
}

void X11ShmPresenter::ReleaseSegment() {
  if (!memory_) return;
  // The server lets go after the puts before it; they read its own mapping.
  xcb_shm_detach(c_, segment_);
  shmdt(memory_);
  memory_ = nullptr;
  segment_ = 0;
  size_ = 0;
  box_ = QRect();
}

void X11ShmPresenter::WaitForServer() {
  std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}
