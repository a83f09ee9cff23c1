/*
 * Passes a message from the top window to onMessage first, and only an unclaimed one goes on to
 * the mouse, key and close events. Frame, caption and size requests go straight to WindowSystem's
 * static calls.
 */
#include "windows/main_window.h"

#include "windows/win32.h"
#include "windows/window_system.h"

namespace win {

// window_ is declared last in the class, so the event functions already exist, empty, if a message
// arrives while it is being constructed.
MainWindow::MainWindow(const std::wstring& caption)
    : window_(caption, [this](unsigned m, uintptr_t w, intptr_t l, intptr_t& r) {
        return Handle(m, w, l, r);
      }) {}

void MainWindow::SetBorderless(bool borderless) {
  // The outer corner stays where it is: only the frame changes around it.
  RECT before;
  GetWindowRect(Handle(), &before);
  // Measured before the frame changes, because the new frame would otherwise alter the client size
  // that is put back below.
  RECT client;
  GetClientRect(Handle(), &client);
  WindowSystem::SetBorderless(Handle(), borderless);
  WindowSystem::SetClientSize(Handle(), client.right, client.bottom);
  WindowSystem::MoveTo(Handle(), before.left, before.top);
}

void MainWindow::SetCaption(const std::wstring& caption) { WindowSystem::SetCaption(Handle(), caption); }

void MainWindow::SetClientSize(int width, int height) {
  WindowSystem::SetClientSize(Handle(), width, height);
}

bool MainWindow::Handle(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t& result) {
  result = 0;
  if (onMessage && onMessage(message, wParam, lParam, result)) return true;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (onMouseDown)
        onMouseDown(message == WM_LBUTTONDOWN ? 0 : message == WM_RBUTTONDOWN ? 1 : 2);
      return true;
    case WM_KEYUP:
      if (onKeyUp) onKeyUp(int(wParam));
      return true;
    case WM_CLOSE:
      // A refusal still counts as handled, which keeps the message from closing the window by
      // default.
      if (onCloseQuery && !onCloseQuery()) return true;
      if (onClose) onClose();
      ShowWindow(Handle(), SW_HIDE);
      PostQuitMessage(0);
      return true;
    default:
      return false;
  }
}

}  // namespace win
