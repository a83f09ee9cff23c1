#pragma once
// Top-level windows as the meter needs them: found by exact title, their
// outer rectangles, topmost stacking, the drag by the caption and the frame
// with its see-through key colour.

#include <cstdint>
#include <string>
#include <vector>

struct HWND__;
typedef HWND__* HWND;

namespace win {

struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The see-through colour of a borderless window: red 64, green 0, blue 64.
constexpr uint32_t kKeyColourRGB = 0x400040;  // as 0x00RRGGBB

class WindowSystem {
 public:
  // A top-level window (visible or hidden) whose title is exactly `title`.
  HWND FindByTitle(const std::wstring& title);
  // The same search, passing over this process's own windows: a window to
  // sit on is never one of ours, even when it carries the title.
  HWND FindOtherByTitle(const std::wstring& title);
  // Outer rectangle, frame included, in screen pixels.
  bool OuterRect(HWND window, ScreenRect& rect);
  // HWND_TOPMOST or HWND_NOTOPMOST; position and size stay.
  void SetTopmost(HWND window, bool topmost);
  // This thread's stay-on-top windows become ordinary until the matching
  // RestoreTopMosts, so that a message box is not hidden behind them.
  // Nested calls count.
  void NormalizeTopMosts();
  void RestoreTopMosts();
  // Moves the window with the mouse as a drag of its caption would, from a
  // button press until the button is released; returns after the release.
  void DragMove(HWND window);

  // The main window's frame: borderless with the key colour see-through, or
  // the sizeable frame with a caption bar and system menu and no key colour.
  static void SetBorderless(HWND window, bool borderless);
  // The two halves of that: the sizeable frame with caption bar and system
  // menu, or none; and the pixels of exactly `keyColour` (0x00RRGGBB, alpha
  // ignored) showing what lies behind the window while `on`.
  static void SetFramed(HWND window, bool framed);
  static void SetSeeThrough(HWND window, bool on, uint32_t keyColour);
  static void MoveTo(HWND window, int left, int top);
  static void SetClientSize(HWND window, int width, int height);
  static void SetCaption(HWND window, const std::wstring& caption);
  static std::wstring Caption(HWND window);

 private:
  int normalized_ = 0;
  std::vector<HWND> lowered_;
};

}  // namespace win
