#pragma once
// The window system as the meter needs it: other programs' top-level windows
// found by exact title and measured, the stacking of our own windows, and
// our main window moved, made see-through at a key colour, and shown.

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/bitmap32.h"

namespace voxa {

using WindowId = uint64_t;  // 0: none

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool operator==(const Rect&) const = default;
};

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // A top-level window (visible or hidden) whose title is exactly `title`,
  // our own included: the meter finds itself this way for its stacking.
  virtual WindowId FindWindow(const std::u16string& title) = 0;
  // The same search skipping our own windows: a window to sit on is never
  // one of ours, even when it carries the title searched for.
  virtual WindowId FindOtherWindow(const std::u16string& title) = 0;
  // Outer rectangle, frame included, in screen pixels; nothing when the
  // window is gone or cannot be measured.
  virtual std::optional<Rect> OuterRect(WindowId window) = 0;
  // A count that moves on whenever a top-level window may have appeared or
  // gone or changed its title: until it moves, a search by title finds what
  // it found before. The first call starts the watching, so a program that
  // never searches for another window watches nothing. A window system that
  // cannot watch answers a new count on every call.
  virtual uint64_t WindowListVersion() = 0;

  // Topmost or ordinary; only the stacking changes.
  virtual void SetTopmost(WindowId window, bool topmost) = 0;
  // Our own stay-on-top windows become ordinary until RestoreTopMosts, so a
  // box shown meanwhile is not hidden behind them.
  virtual void NormalizeTopMosts() = 0;
  virtual void RestoreTopMosts() = 0;

  // Our main window: its outer top-left corner, and moving it there.
  virtual Point MainWindowPosition() = 0;
  virtual void MoveMainWindow(Point outerCorner) = 0;
  // Interactive move: the main window follows the mouse from the press until
  // the button is released; returns after the release.
  virtual void DragMainWindow() = 0;
  // Pixels of exactly `keyColour` (red, green and blue; alpha ignored) show
  // what lies behind the main window while `on`.
  virtual void SetSeeThrough(bool on, uint32_t keyColour) = 0;
  // `area` of `display`, the main window's picture (drawn from its client
  // area's top-left corner), has changed: show it, and nothing more. The
  // front end keeps a window that is covered and uncovered up to date from
  // `display` itself.
  virtual void ShowChangedArea(const Bitmap32& display, const Rect& area) = 0;
};

}  // namespace voxa
