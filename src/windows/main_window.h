#pragma once
// The meter's main window: the display bitmap shown from a DIB section
// (changed areas by the window system adapter, the whole on WM_PAINT), with
// the sizeable frame and caption or borderless with the key colour
// see-through. The user's mouse, keys and close request go out as events;
// what they do is the program's business, not the window's.

#include <cstdint>
#include <functional>
#include <string>

#include "windows/top_window.h"

namespace win {

class MainWindow {
 public:
  explicit MainWindow(const std::wstring& caption);

  TopWindow& Window() { return window_; }
  HWND Handle() const { return window_.Handle(); }
  void Show() { window_.Show(); }

  void SetBorderless(bool borderless);
  void SetCaption(const std::wstring& caption);
  void SetClientSize(int width, int height);

  // A button pressed over the picture: 0 left, 1 right, 2 middle.
  std::function<void(int button)> onMouseDown;
  std::function<void(int virtualKey)> onKeyUp;
  // The close box or Alt+F4: false keeps the window open.
  std::function<bool()> onCloseQuery;
  // The window is closing; the message loop ends after it.
  std::function<void()> onClose;
  // Every message first (the wave input's blocks, sizing, activation);
  // true: handled, with its result in `result`.
  std::function<bool(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t& result)>
      onMessage;

 private:
  bool Handle(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t& result);
  TopWindow window_;
};

}  // namespace win
