#pragma once
// Tells when the X desktop's top-level windows may have changed: a window
// made, destroyed or reparented directly under the root, the window manager's
// client list rewritten, or the title of a watched window set. It listens on
// an X connection of its own, so the events it asks for never reach the
// toolkit's handlers and the event masks it sets leave the toolkit's own on
// the same windows as they are.

#include <cstdint>
#include <memory>
#include <vector>

class QSocketNotifier;
struct xcb_connection_t;

class X11WindowListWatch {
 public:
  // Nothing when the display named by DISPLAY cannot be reached.
  static std::unique_ptr<X11WindowListWatch> Start();
  ~X11WindowListWatch();
  X11WindowListWatch(const X11WindowListWatch&) = delete;
  X11WindowListWatch& operator=(const X11WindowListWatch&) = delete;

  // Moves on with every change seen so far. Once the connection has broken
  // nothing can be seen any more, and it moves on with every call.
  uint64_t Version();
  // Watches these windows' titles from now on. Returns once the server has
  // taken the request: a title read afterwards is either the one in force or
  // followed by a change of the version.
  void WatchTitles(const std::vector<uint32_t>& windows);

 private:
  X11WindowListWatch() = default;
  // Counts the events that have arrived; `read` also takes what waits on the
  // socket.
  void Take(bool read);

  xcb_connection_t* c_ = nullptr;
  uint32_t root_ = 0;
  uint32_t clientList_ = 0, netWmName_ = 0;  // atoms
  std::unique_ptr<QSocketNotifier> notifier_;
  uint64_t version_ = 0;
};
