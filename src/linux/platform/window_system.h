#pragma once
// The window system as the meter needs it: other programs' top-level windows
// found by exact title, their outer rectangles, and the stacking and moving of
// our own window.

#include <QString>
#include <cstdint>

class QImage;
class QPoint;
class QRect;
class QWidget;

using NativeWindow = uint32_t;  // 0: none

struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // A top-level window (visible or hidden) whose title is exactly `title`.
  virtual NativeWindow FindWindow(const QString& title) = 0;
  // The same search among other programs' windows alone: a window to sit on
  // is never one of our own, even when it carries the title searched for.
  virtual NativeWindow FindOtherWindow(const QString& title) = 0;
  // Outer rectangle, frame included, in screen pixels.
  virtual bool GetWindowRect(NativeWindow window, ScreenRect& rect) = 0;
  // Topmost or ordinary; only the stacking changes.
  virtual void SetTopmost(NativeWindow window, bool topmost) = 0;
  // Our own stay-on-top windows become ordinary until RestoreTopMosts.
  virtual void NormalizeTopMosts() = 0;
  virtual void RestoreTopMosts() = 0;
  // Interactive move: the window follows the mouse from the press until the
  // button is released; returns after the release.
  virtual void DragMove(QWidget* window) = 0;
  // Puts the `area` of a 32-bit `image` straight onto the visible top-level
  // `window`, its top-left corner at `at` in the window's client area,
  // without a repaint through the toolkit. False when that is not possible
  // here; the caller then repaints the usual way. The toolkit never sees
  // these pixels and refills an uncovered part of the window from its own
  // copy, so the meter does not draw this way.
  virtual bool PutImage(QWidget* window, const QImage& image, const QRect& area, const QPoint& at) {
    (void)window, (void)image, (void)area, (void)at;
    return false;
  }
};
