#include "platform/x11_window_system.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <QImage>
#include <QRect>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_set>

#include "platform/core_bridge.h"

namespace {

// Our own top-level widgets come first: they may not be mapped yet (the
// stacking is applied before the main window first appears), so the window
// manager's list need not hold them.
QWidget* OwnWindowTitled(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isWindow() && w->windowTitle() == title) return w;
  return nullptr;
}

QWidget* OwnWindow(voxa::WindowId id) {
  if (id == 0) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isWindow() && w->internalWinId() == id) return w;
  return nullptr;
}

// A drag that the window manager never ends must not hold the program forever.
constexpr int kDragLimitMs = 120000;
constexpr int kDragPollMs = 8;

constexpr const char* kPendingTopmost = "voxaPendingTopmost";

}  // namespace

struct X11WindowSystem::Connection {
  xcb_connection_t* c = nullptr;  // the application's, not ours to close
  xcb_ewmh_connection_t ewmh{};
  xcb_window_t root = 0;
  bool atoms = false;  // ewmh holds allocations once its atoms arrived

  ~Connection() {
    if (atoms) xcb_ewmh_connection_wipe(&ewmh);
  }

  // Title of `window` as the window manager shows it: _NET_WM_NAME (UTF-8)
  // when set, else WM_NAME. Fetches for many windows are sent in one batch.
  struct NameFetch {
    xcb_get_property_cookie_t net, plain;
  };
  NameFetch AskName(xcb_window_t window, uint32_t longs) {
    return {xcb_get_property(c, 0, window, ewmh._NET_WM_NAME, ewmh.UTF8_STRING, 0, longs),
            xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, longs)};
  }

  std::optional<QString> ReadText(xcb_get_property_cookie_t cookie, bool utf8Only) {
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, &error);
    std::free(error);
    if (!reply) return std::nullopt;
    std::optional<QString> text;
    const bool utf8 = reply->type == ewmh.UTF8_STRING;
    if (reply->format == 8 && reply->type != XCB_NONE && (utf8 || !utf8Only)) {
      const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
      const int length = xcb_get_property_value_length(reply);
      // A title longer than what was asked for comes back cut, and still
      // longer than the title searched for, so it can't match by mistake.
      // STRING is Latin-1; COMPOUND_TEXT agrees with it on plain text.
      text = utf8 ? QString::fromUtf8(data, length) : QString::fromLatin1(data, length);
    }
    std::free(reply);
    return text;
  }

  // The first of `windows` whose title is `title`, or 0.
  xcb_window_t FirstTitled(const std::vector<xcb_window_t>& windows, const QString& title) {
    if (windows.empty()) return 0;
    const uint32_t longs = std::max<uint32_t>(256, uint32_t(title.toUtf8().size()) / 4 + 2);
    std::vector<NameFetch> fetches;
    fetches.reserve(windows.size());
    for (xcb_window_t w : windows) fetches.push_back(AskName(w, longs));
    xcb_window_t found = 0;
    for (size_t i = 0; i < windows.size(); ++i) {
      if (found) {
        xcb_discard_reply(c, fetches[i].net.sequence);
        xcb_discard_reply(c, fetches[i].plain.sequence);
        continue;
      }
      std::optional<QString> name = ReadText(fetches[i].net, true);
      std::optional<QString> plain = ReadText(fetches[i].plain, false);
      if (!name) name = plain;
      if (name && *name == title) found = windows[i];
    }
    return found;
  }
};

X11WindowSystem::X11WindowSystem() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || xcb_connection_has_error(c)) return;
  auto x = std::make_unique<Connection>();
  x->c = c;
  xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(c, &x->ewmh);
  if (!xcb_ewmh_init_atoms_replies(&x->ewmh, cookies, nullptr)) return;
  x->atoms = true;
  x->root = x->ewmh.screens[0]->root;
  x_ = std::move(x);
}

X11WindowSystem::~X11WindowSystem() = default;

voxa::WindowId X11WindowSystem::FindWindow(const std::u16string& title) {
  // Nearly every helper window of every program is untitled; an empty title
  // names none of them in particular.
  if (title.empty()) return 0;
  if (QWidget* own = OwnWindowTitled(Q(title))) return voxa::WindowId(own->winId());
  return SearchTopLevels(Q(title), false);
}

voxa::WindowId X11WindowSystem::FindOtherWindow(const std::u16string& title) {
  if (title.empty()) return 0;
  return SearchTopLevels(Q(title), true);
}

voxa::WindowId X11WindowSystem::SearchTopLevels(const QString& title, bool othersOnly) {
  if (!x_) return 0;
  xcb_connection_t* c = x_->c;
  // Every window this program makes, Qt's hidden helpers included, takes its
  // id from our connection's range.
  const xcb_setup_t* setup = xcb_get_setup(c);
  const auto ours = [setup](xcb_window_t w) {
    return (w & ~setup->resource_id_mask) == setup->resource_id_base;
  };
  const auto keep = [&](std::vector<xcb_window_t>& windows) {
    if (othersOnly) std::erase_if(windows, ours);
  };

  // Managed windows first, then the top-levels the window manager does not
  // list (hidden ones are withdrawn and sit directly under the root).
  xcb_get_property_cookie_t listCookie = xcb_ewmh_get_client_list(&x_->ewmh, 0);
  xcb_query_tree_cookie_t treeCookie = xcb_query_tree(c, x_->root);

  std::vector<xcb_window_t> clients;
  xcb_ewmh_get_windows_reply_t list;
  xcb_generic_error_t* error = nullptr;
  if (xcb_ewmh_get_client_list_reply(&x_->ewmh, listCookie, &list, &error)) {
    clients.assign(list.windows, list.windows + list.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&list);
  }
  std::free(error);
  error = nullptr;

  std::vector<xcb_window_t> others;
  if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, treeCookie, &error)) {
    const std::unordered_set<xcb_window_t> listed(clients.begin(), clients.end());
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    // Top of the stack first.
    for (int i = count - 1; i >= 0; --i)
      if (!listed.count(children[i])) others.push_back(children[i]);
    std::free(tree);
  }
  std::free(error);

  // While the desktop's changes are watched, a window renamed to the title
  // later must count as a change too: its title is watched before it is read.
  if (watch_) {
    std::vector<uint32_t> titled;
    for (const std::vector<xcb_window_t>* list : {&clients, &others})
      for (xcb_window_t w : *list)
        if (!ours(w)) titled.push_back(w);
    watch_->WatchTitles(titled);
  }

  std::vector<xcb_window_t> searched = clients;
  keep(searched);
  if (xcb_window_t found = x_->FirstTitled(searched, title)) return found;
  keep(others);
  return x_->FirstTitled(others, title);
}

uint64_t X11WindowSystem::WindowListVersion() {
  // Without an X connection the search finds no other window, now or later.
  if (!x_) return 0;
  if (!watchStarted_) {
    watchStarted_ = true;
    watch_ = X11WindowListWatch::Start();
  }
  // A desktop that cannot be watched is searched as often as it is asked.
  return watch_ ? watch_->Version() : ++unwatchedVersion_;
}

std::optional<voxa::Rect> X11WindowSystem::OuterRect(voxa::WindowId window) {
  if (window == 0 || window > UINT32_MAX) return std::nullopt;
  if (!x_) {
    QWidget* own = OwnWindow(window);
    if (!own) return std::nullopt;
    const QRect frame = own->frameGeometry();
    return voxa::Rect{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
  }
  xcb_connection_t* c = x_->c;
  voxa::Rect rect;
  auto translateCookie = xcb_translate_coordinates(c, window, x_->root, 0, 0);
  auto geometryCookie = xcb_get_geometry(c, window);
  auto extentsCookie = xcb_ewmh_get_frame_extents(&x_->ewmh, window);

  xcb_generic_error_t* error = nullptr;
  xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(c, translateCookie, &error);
  std::free(error);
  error = nullptr;
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, geometryCookie, &error);
  std::free(error);
  error = nullptr;
  xcb_ewmh_get_extents_reply_t extents{};
  const bool framed = xcb_ewmh_get_frame_extents_reply(&x_->ewmh, extentsCookie, &extents, &error);
  std::free(error);

  const bool ok = origin && geometry;
  if (ok) {
    // Without a frame from the window manager the window's own border is its
    // outer edge.
    const int b = geometry->border_width;
    const int left = framed ? int(extents.left) : b, right = framed ? int(extents.right) : b;
    const int top = framed ? int(extents.top) : b, bottom = framed ? int(extents.bottom) : b;
    rect.left = origin->dst_x - left;
    rect.top = origin->dst_y - top;
    rect.right = origin->dst_x + geometry->width + right;
    rect.bottom = origin->dst_y + geometry->height + bottom;
  }
  std::free(origin);
  std::free(geometry);
  if (!ok) return std::nullopt;
  return rect;
}

void X11WindowSystem::SetTopmost(voxa::WindowId window, bool topmost) {
  // Another program's window keeps its stacking: only our own is ours to
  // change. Setting the flag on the QWindow keeps the X window (the widget's
  // own flag setter would recreate it) and asks the window manager for the
  // "above" state.
  QWidget* own = OwnWindow(window);
  QWindow* handle = own ? own->windowHandle() : nullptr;
  if (!handle) return;
  if (handle->isVisible()) {
    handle->setFlag(Qt::WindowStaysOnTopHint, topmost);
    return;
  }
  // Qt makes a new X window when one whose stay-on-top flag changed while
  // unmapped is shown, leaving the widget with a stale id; so a window not
  // shown yet (the main window's stacking is applied as it first shows) gets
  // the flag just after it has been mapped.
  handle->setProperty(kPendingTopmost, topmost);
  QObject::connect(
      handle, &QWindow::visibleChanged, handle,
      [handle](bool visible) {
        if (visible)
          handle->setFlag(Qt::WindowStaysOnTopHint, handle->property(kPendingTopmost).toBool());
      },
      Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void X11WindowSystem::NormalizeTopMosts() {
  if (normalizeDepth_++ > 0) return;
  normalized_.clear();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    QWindow* handle = w->windowHandle();
    if (!handle || !(handle->flags() & Qt::WindowStaysOnTopHint)) continue;
    handle->setFlag(Qt::WindowStaysOnTopHint, false);
    normalized_.emplace_back(w);
  }
}

void X11WindowSystem::RestoreTopMosts() {
  if (normalizeDepth_ == 0 || --normalizeDepth_ > 0) return;
  for (const QPointer<QWidget>& w : normalized_)
    if (w && w->windowHandle()) w->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, true);
  normalized_.clear();
}

void X11WindowSystem::DragMove(QWidget* window) {
  if (!window) return;
  window = window->window();
  QWindow* handle = window->windowHandle();
  if (!x_) {
    // No pointer to watch: hand the move to the platform and go on.
    if (handle) handle->startSystemMove();
    return;
  }

  struct Pointer {
    bool ok = false, pressed = false;
    QPoint at;
  };
  auto query = [this] {
    Pointer p;
    xcb_generic_error_t* error = nullptr;
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(x_->c, xcb_query_pointer(x_->c, x_->root), &error);
    std::free(error);
    if (!reply) return p;
    p.ok = true;
    p.pressed = reply->mask & XCB_BUTTON_MASK_1;
    p.at = QPoint(reply->root_x, reply->root_y);
    std::free(reply);
    return p;
  };

  const Pointer start = query();
  // Released already: a move started now would wait for the next press.
  if (!start.ok || !start.pressed) return;
  const QPoint origin = window->pos();
  // Without the window manager's move the window follows the pointer itself.
  const bool managed = handle && handle->startSystemMove();

  QEventLoop loop;
  QTimer poll;
  QElapsedTimer elapsed;
  elapsed.start();
  QPointer<QWidget> guard(window);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    const Pointer now = query();
    if (!now.ok || !now.pressed || !guard || elapsed.elapsed() > kDragLimitMs) {
      loop.quit();
      return;
    }
    if (!managed) window->move(origin + (now.at - start.at));
  });
  poll.start(kDragPollMs);
  loop.exec();
}

voxa::Point X11WindowSystem::MainWindowPosition() { return main_ ? main_->Corner() : voxa::Point{}; }

void X11WindowSystem::MoveMainWindow(voxa::Point outerCorner) {
  if (main_) main_->MoveCorner(outerCorner);
}

void X11WindowSystem::DragMainWindow() {
  if (main_) DragMove(main_->Widget());
}

void X11WindowSystem::SetSeeThrough(bool on, uint32_t) {
  // The key colour is the core's one constant, which the window's mask reads
  // itself.
  if (main_) main_->SetSeeThrough(on);
}

void X11WindowSystem::ShowChangedArea(const voxa::Bitmap32&, const voxa::Rect& area) {
  // The display bitmap is the main window's own picture.
  if (main_) main_->ShowArea(area);
}
