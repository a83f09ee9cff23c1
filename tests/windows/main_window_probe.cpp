// Shows the borderless main window for main_window_wintest.sh to
// photograph, its display put on the screen by the window system adapter:
// the left half in the key colour, the right half drawn. Steps, each
// announced in STATUS and awaited in GO:
//   1 "shown CX CY"  the client area's screen corner
//   2 "area"         one changed area shown, nothing else
// With --frame alone it prints how far the framed main window's client area
// lies from its outer corner: "frame DX DY". Other programs' windows, for
// what a screenshot cannot tell:
//   --box-text TITLE        the message of the message box titled TITLE
//   --style TITLE CAPTION   the style bits (hexadecimal) of the control that
//                           shows CAPTION in the window titled TITLE
//   --ansi-code-page        the system's ANSI code page
// With --devices, the wave-input devices as the program lists them, one
// "NUMBER NAME" a line (wine orders them as its prefix first met them, not
// as the sound server does).
#include <cstdio>
#include <string>

#include "windows/main_window.h"
#include "windows/platform.h"
#include "windows/win32.h"

using namespace win;

namespace {

std::wstring status, go;

void Say(const std::string& line) {
  FILE* f = _wfopen(status.c_str(), L"a");
  if (!f) return;
  fprintf(f, "%s\n", line.c_str());
  fclose(f);
}

bool AwaitGo(int step) {
  const ULONGLONG end = GetTickCount64() + 60000;
  bool seen = false;
  TopWindow::RunUntil(
      [&] {
        if (FILE* f = _wfopen(go.c_str(), L"r")) {
          int n = 0;
          seen = fscanf(f, "%d", &n) == 1 && n >= step;
          fclose(f);
        }
        return seen || GetTickCount64() > end;
      },
      20);
  return seen;
}

void Pause(ULONGLONG ms) {
  TopWindow::RunUntil([end = GetTickCount64() + ms] { return GetTickCount64() > end; });
}

}  // namespace

namespace {

// The child of `parent` that shows `caption`, at any depth.
HWND ChildShowing(HWND parent, const std::wstring& caption) {
  struct Search {
    const std::wstring& caption;
    HWND found;
  } search{caption, nullptr};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t text[256] = {};
        GetWindowTextW(child, text, 256);
        if (s->caption != text) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void PrintUtf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), bytes.data(), n, nullptr, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), stdout);
  fputc('\n', stdout);
}

int Inspect(int argc, wchar_t** argv) {
  const std::wstring what = argv[1];
  if (what == L"--ansi-code-page") {
    printf("%u\n", GetACP());
    return 0;
  }
  if (what == L"--devices") {
    WaveIn in;
    for (unsigned id = 0; id < in.GetNumDevs(); ++id)
      printf("%u %ls\n", id, in.GetDevName(id).c_str());
    return 0;
  }
  if (argc < 3) return 2;
  HWND window = FindWindowW(nullptr, argv[2]);
  if (!window) return 1;
  if (what == L"--box-text") {
    // The message box's text is the static control of id 0xFFFF.
    wchar_t text[1024] = {};
    if (!GetDlgItemTextW(window, 0xFFFF, text, 1024)) return 1;
    PrintUtf8(text);
    return 0;
  }
  if (what == L"--style" && argc >= 4) {
    HWND control = ChildShowing(window, argv[3]);
    if (!control) return 1;
    printf("%08lx\n", static_cast<unsigned long>(GetWindowLongPtrW(control, GWL_STYLE)));
    return 0;
  }
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && std::wstring(argv[1]) != L"--frame" && std::wstring(argv[1]).rfind(L"--", 0) == 0)
    return Inspect(argc, argv);
  if (argc == 2 && std::wstring(argv[1]) == L"--frame") {
    MainWindow framed(L"Voxa frame probe");
    RECT outer;
    GetWindowRect(framed.Handle(), &outer);
    POINT client{0, 0};
    ClientToScreen(framed.Handle(), &client);
    printf("frame %ld %ld\n", client.x - outer.left, client.y - outer.top);
    return 0;
  }
  if (argc < 3) return 2;
  status = argv[1];
  go = argv[2];
  MainWindow main(L"Voxa main window probe");
  WindowSystemAdapter windows(main.Window());
  main.SetClientSize(200, 100);
  main.SetBorderless(true);
  windows.MoveMainWindow({100, 120});
  voxa::Bitmap32 display(200, 100);
  display.FillRect(0, 0, 100, 100, 0xFF400040u);
  display.FillRect(100, 0, 200, 100, 0xFF3366CCu);
  windows.ShowChangedArea(display, {0, 0, 200, 100});
  main.Show();
  Pause(1500);
  POINT corner{0, 0};
  ClientToScreen(main.Handle(), &corner);
  Say("shown " + std::to_string(corner.x) + " " + std::to_string(corner.y));
  if (!AwaitGo(1)) return 1;

  // Drawn everywhere, shown in one area alone: the rest of the screen keeps
  // the old pixels until the next paint.
  display.FillRect(0, 0, 200, 100, 0xFFCC3300u);
  windows.ShowChangedArea(display, {120, 20, 160, 60});
  GdiFlush();
  Pause(500);
  Say("area");
  return AwaitGo(2) ? 0 : 1;
}
