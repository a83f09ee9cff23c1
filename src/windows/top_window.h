#pragma once
// A top-level window whose messages go to a plain C++ handler, with a
// DibSurface that WM_PAINT shows. The main window of the program is one of
// these; so are the windows the tests put on the desktop.

#include <cstdint>
#include <functional>
#include <string>

#include "windows/dib_surface.h"

struct HWND__;
typedef HWND__* HWND;

namespace win {

class TopWindow {
 public:
  // Returns true when it handled the message, with its result in `result`.
  using Handler = std::function<bool(unsigned message, uintptr_t wParam, intptr_t lParam,
                                     intptr_t& result)>;

  // Hidden until Show; framed (caption, system menu, sizeable border).
  explicit TopWindow(const std::wstring& caption, Handler handler = {});
  TopWindow(const TopWindow&) = delete;
  TopWindow& operator=(const TopWindow&) = delete;
  ~TopWindow();

  HWND Handle() const { return hwnd_; }
  DibSurface& Surface() { return surface_; }
  void Show();
  // Puts the surface's `area` on the screen now, without waiting for a paint.
  void ShowArea(Area area) { surface_.Show(hwnd_, area); }

  // Dispatches messages until WM_QUIT or `done` says so (checked after each
  // message and every `pollMs`).
  static void RunUntil(const std::function<bool()>& done, unsigned pollMs = 10);

 private:
  static intptr_t __stdcall Procedure(HWND, unsigned, uintptr_t, intptr_t);
  HWND hwnd_ = nullptr;
  Handler handler_;
  DibSurface surface_;
};

}  // namespace win
