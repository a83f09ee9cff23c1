/*
 * Turns each window operation into direct Win32 calls on the handle passed in, reading the
 * window's current styles and place afresh each time. The state kept between calls is the nesting
 * count and the list of lowered windows: NormalizeTopMosts fills the list and RestoreTopMosts
 * empties it, so the calls must come in pairs. SetBorderless joins the two halves of the frame
 * change, style bits in SetFramed and the colour key in SetSeeThrough. SetClientSize computes from
 * the styles in force, so a frame change has to come before it.
 */
#include "windows/window_system.h"

#include "windows/win32.h"

namespace win {

namespace {

bool Ours(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process == GetCurrentProcessId();
}

constexpr DWORD kFramedStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
constexpr DWORD kBorderlessStyle = WS_POPUP;

}  // namespace

HWND WindowSystem::FindByTitle(const std::wstring& title) {
  return FindWindowW(nullptr, title.c_str());
}

HWND WindowSystem::FindOtherByTitle(const std::wstring& title) {
  HWND w = nullptr;
  // Each search resumes behind the window found last, so one of our own with the same title is
  // stepped over instead of being found again for ever.
  while ((w = FindWindowExW(nullptr, w, nullptr, title.c_str())) != nullptr)
    if (!Ours(w)) return w;
  return nullptr;
}

bool WindowSystem::OuterRect(HWND window, ScreenRect& rect) {
  RECT r;
  if (!window || !::GetWindowRect(window, &r)) return false;
  rect = {int(r.left), int(r.top), int(r.right), int(r.bottom)};
  return true;
}

void WindowSystem::SetTopmost(HWND window, bool topmost) {
  if (!window) return;
  SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE);
}

void WindowSystem::NormalizeTopMosts() {
  // Only the outermost call lowers windows. A nested one that went on would clear the list and
  // find nothing topmost, and the windows would never be raised again.
  if (normalized_++ > 0) return;
  lowered_.clear();
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM list) -> BOOL {
        if (IsWindowVisible(w) && (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST))
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&lowered_));
  for (HWND w : lowered_)
    SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void WindowSystem::RestoreTopMosts() {
  // A restore without a matching call is ignored, so the count cannot drop below zero. After two
  // nested calls the first restore goes from 2 to 1 and changes nothing; the second reaches 0 and
  // raises the windows.
  if (normalized_ == 0 || --normalized_ > 0) return;
  for (HWND w : lowered_)
    if (IsWindow(w))
      SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  lowered_.clear();
}

void WindowSystem::DragMove(HWND window) {
  // The system's move loop takes over from the press: SC_MOVE with the
  // caption as the hit area (0xF012). It needs the mouse capture the press
  // gave our window released first.
  ReleaseCapture();
  SendMessageW(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

void WindowSystem::SetBorderless(HWND window, bool borderless) {
  SetFramed(window, !borderless);
  SetSeeThrough(window, borderless, kKeyColourRGB);
}

void WindowSystem::SetFramed(HWND window, bool framed) {
  LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  // Both sets of bits go first, so no caption bit survives beside WS_POPUP; the other bits, such
  // as visibility, are kept.
  style &= ~LONG_PTR(kFramedStyle | kBorderlessStyle);
  style |= framed ? kFramedStyle : kBorderlessStyle;
  SetWindowLongPtrW(window, GWL_STYLE, style);
  // Windows caches the frame, so new style bits take effect on it only with SWP_FRAMECHANGED.
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void WindowSystem::SetSeeThrough(HWND window, bool on, uint32_t keyColour) {
  LONG_PTR ex = GetWindowLongPtrW(window, GWL_EXSTYLE);
  if (on) {
    // The layered bit has to be set first, as the colour key is refused on a window without it.
    SetWindowLongPtrW(window, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    SetLayeredWindowAttributes(window,
                               RGB(keyColour >> 16 & 0xFF, keyColour >> 8 & 0xFF, keyColour & 0xFF),
                               0, LWA_COLORKEY);
  } else {
    SetWindowLongPtrW(window, GWL_EXSTYLE, ex & ~LONG_PTR(WS_EX_LAYERED));
  }
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

void WindowSystem::MoveTo(HWND window, int left, int top) {
  RECT r;
  // Setting the place it already has must move and repaint nothing.
  if (::GetWindowRect(window, &r) && r.left == left && r.top == top) return;
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WindowSystem::SetClientSize(HWND window, int width, int height) {
  RECT r{0, 0, width < 0 ? 0 : width, height < 0 ? 0 : height};
  // The rectangle grows outwards from the client area, so left and top may turn negative; the
  // differences below give the outer size.
  AdjustWindowRectEx(&r, DWORD(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongPtrW(window, GWL_EXSTYLE)));
  SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WindowSystem::SetCaption(HWND window, const std::wstring& caption) {
  SetWindowTextW(window, caption.c_str());
}

std::wstring WindowSystem::Caption(HWND window) {
  int n = GetWindowTextLengthW(window);
  // One character more than the text leaves room for the terminating null, which the resize then
  // cuts off.
  std::wstring text(size_t(n) + 1, L'\0');
  n = GetWindowTextW(window, text.data(), n + 1);
  text.resize(size_t(n < 0 ? 0 : n));
  return text;
}

}  // namespace win
