#pragma once
// Drives a modal box or dialog of the test's main thread from a helper
// thread, as a user would: waits for it, reads it, clicks a button.
#include <windows.h>

#include <functional>
#include <string>
#include <thread>

namespace test {

inline std::wstring ClassOf(HWND w) {
  wchar_t name[64] = {};
  GetClassNameW(w, name, 64);
  return name;
}

inline std::wstring TextOf(HWND w) {
  wchar_t text[1024] = {};
  // WM_GETTEXT reaches across threads, unlike GetWindowText on a control.
  SendMessageW(w, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
  return text;
}

// The visible dialog (class #32770) that `thread` shows, waiting up to 10 s.
inline HWND WaitForDialog(DWORD thread) {
  for (int i = 0; i < 500; ++i) {
    HWND found = nullptr;
    EnumThreadWindows(
        thread,
        [](HWND w, LPARAM out) -> BOOL {
          if (IsWindowVisible(w) && ClassOf(w) == L"#32770") {
            *reinterpret_cast<HWND*>(out) = w;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found) return found;
    Sleep(20);
  }
  return nullptr;
}

// The visible children of `dialog` of window class `cls`, in order.
inline std::vector<HWND> Children(HWND dialog, const std::wstring& cls) {
  struct Search {
    std::wstring cls;
    std::vector<HWND> found;
  } s{cls, {}};
  EnumChildWindows(
      dialog,
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (IsWindowVisible(w) && _wcsicmp(ClassOf(w).c_str(), s->cls.c_str()) == 0)
          s->found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

inline void Press(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Runs `modal` on this thread while `user` handles its dialog on another.
// When `user` finds no dialog, whatever dialog appeared is cancelled so the
// test fails instead of hanging.
inline void WithUser(const std::function<void()>& modal, const std::function<void(HWND)>& user) {
  DWORD self = GetCurrentThreadId();
  std::thread helper([&] {
    HWND dialog = WaitForDialog(self);
    user(dialog);
    if (!dialog) {
      if (HWND late = WaitForDialog(self)) Press(late, IDCANCEL);
    }
  });
  modal();
  helper.join();
}

}  // namespace test
