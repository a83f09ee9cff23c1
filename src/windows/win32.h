#pragma once
// The system's headers for a file of this layer. The core's interfaces have
// methods named MessageBox, FindWindow, ChooseColor, CopyFile and
// ReplaceFile, which <windows.h> would rename to their W forms in any file
// that sees both; here they keep their names, and the system's calls are
// made by their W names (MessageBoxW, FindWindowW, ...).
#include <windows.h>
#include <commdlg.h>
#include <mmsystem.h>

#undef MessageBox
#undef FindWindow
#undef ChooseColor
#undef CopyFile
#undef ReplaceFile

// The object a window procedure serves: handed over as the creation
// parameter, kept in the window's user data from WM_NCCREATE on; null for
// the messages before it and after the object let go of the window.
template <class Owner>
Owner* WindowOwner(HWND hwnd, unsigned message, intptr_t lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  return reinterpret_cast<Owner*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}
