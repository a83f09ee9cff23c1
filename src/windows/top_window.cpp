#include "windows/top_window.h"

#include "windows/win32.h"

#include "windows/resource_ids.h"

namespace win {

namespace {
constexpr wchar_t kClassName[] = L"VoxaWindow";

void RegisterOnce(WNDPROC procedure) {
  static const bool registered = [procedure] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    // A device context of the window's own: the changed areas of every block
    // are put on the screen through it, and a shared one would be reset at
    // each release (under wine that resets its font, which reads the X
    // resource files from disk every time).
    c.style = CS_DBLCLKS | CS_OWNDC;
    c.lpfnWndProc = procedure;
    c.hInstance = GetModuleHandleW(nullptr);
    // The program's icon in the title bar and the task bar; a program
    // without one (a test's) gets the system's.
    c.hIcon = LoadIconW(c.hInstance, MAKEINTRESOURCEW(VOXA_PROGRAM_ICON));
    c.hIconSm = static_cast<HICON>(LoadImageW(c.hInstance, MAKEINTRESOURCEW(VOXA_PROGRAM_ICON),
                                              IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                              GetSystemMetrics(SM_CYSMICON), 0));
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    c.lpszClassName = kClassName;
    return RegisterClassExW(&c) != 0;
  }();
  (void)registered;
}
}  // namespace

TopWindow::TopWindow(const std::wstring& caption, Handler handler) : handler_(std::move(handler)) {
  RegisterOnce(reinterpret_cast<WNDPROC>(&TopWindow::Procedure));
  hwnd_ = CreateWindowExW(0, kClassName, caption.c_str(),
                          WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, CW_USEDEFAULT,
                          CW_USEDEFAULT, 300, 300, nullptr, nullptr, GetModuleHandleW(nullptr),
                          this);
}

TopWindow::~TopWindow() {
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void TopWindow::Show() {
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
}

intptr_t __stdcall TopWindow::Procedure(HWND hwnd, unsigned message, uintptr_t wParam,
                                        intptr_t lParam) {
  auto* self = WindowOwner<TopWindow>(hwnd, message, lParam);
  if (self) {
    intptr_t result = 0;
    if (self->handler_ && self->handler_(message, wParam, lParam, result)) return result;
    if (message == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      self->surface_.Paint(dc, {int(ps.rcPaint.left), int(ps.rcPaint.top),
                                int(ps.rcPaint.right), int(ps.rcPaint.bottom)});
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void TopWindow::RunUntil(const std::function<bool()>& done, unsigned pollMs) {
  while (!done()) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (done()) return;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, pollMs, QS_ALLINPUT);
  }
}

}  // namespace win
