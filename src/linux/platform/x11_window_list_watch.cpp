#include "platform/x11_window_list_watch.h"

#include <xcb/xcb.h>

#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// Waits until the server has handled every request sent before.
void Sync(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

}  // namespace

std::unique_ptr<X11WindowListWatch> X11WindowListWatch::Start() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return nullptr;
  }
  std::unique_ptr<X11WindowListWatch> watch(new X11WindowListWatch);
  watch->c_ = c;
  watch->root_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  watch->clientList_ = Atom(c, "_NET_CLIENT_LIST");
  watch->netWmName_ = Atom(c, "_NET_WM_NAME");
  // The root's children are the top-level windows where no window manager
  // frames them, and the withdrawn ones where one does; the client list is
  // the managed ones.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(c, watch->root_, XCB_CW_EVENT_MASK, &mask);
  Sync(c);
  if (xcb_connection_has_error(c)) return nullptr;
  watch->notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
  QObject::connect(watch->notifier_.get(), &QSocketNotifier::activated, watch->notifier_.get(),
                   [w = watch.get()] { w->Take(true); });
  watch->Take(false);
  return watch;
}

X11WindowListWatch::~X11WindowListWatch() {
  notifier_.reset();
  if (c_) xcb_disconnect(c_);
}

uint64_t X11WindowListWatch::Version() {
  Take(false);
  if (xcb_connection_has_error(c_)) return ++version_;
  return version_;
}

void X11WindowListWatch::WatchTitles(const std::vector<uint32_t>& windows) {
  if (windows.empty() || xcb_connection_has_error(c_)) return;
  // Our mask on another program's window is ours alone; a window gone
  // meanwhile answers with an error that Take passes over.
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  for (uint32_t w : windows) xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
  Sync(c_);
  // Events that came in while the reply was awaited wait in the queue, where
  // the socket notifier no longer sees them.
  Take(false);
}

void X11WindowListWatch::Take(bool read) {
  if (xcb_connection_has_error(c_)) {
    if (notifier_) notifier_->setEnabled(false);
    return;
  }
  while (xcb_generic_event_t* event = read ? xcb_poll_for_event(c_) : xcb_poll_for_queued_event(c_)) {
    switch (event->response_type & 0x7f) {
      case XCB_CREATE_NOTIFY:
      case XCB_DESTROY_NOTIFY:
      case XCB_REPARENT_NOTIFY:
        ++version_;
        break;
      case XCB_PROPERTY_NOTIFY: {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->window == root_ ? change->atom == clientList_
                                    : change->atom == netWmName_ || change->atom == XCB_ATOM_WM_NAME)
          ++version_;
        break;
      }
      default:  // moves, mapping, errors for windows already gone
        break;
    }
    std::free(event);
  }
  if (xcb_connection_has_error(c_) && notifier_) notifier_->setEnabled(false);
}
