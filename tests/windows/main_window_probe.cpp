// Shows the borderless main window for main_window_wintest.sh to
// photograph, its display put on the screen by the window system adapter:
// the left half in the key colour, the right half drawn. Steps, each
// announced in STATUS and awaited in GO:
//   1 "shown CX CY"  the client area's screen corner
//   2 "area"         one changed area shown, nothing else
// With --frame alone it prints how far the framed main window's client area
// lies from its outer corner: "frame DX DY"; with --devices, the wave-input
// devices as the program lists them, one "NUMBER NAME" a line (wine orders
// them as its prefix first met them, not as the sound server does).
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

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wstring(argv[1]) == L"--frame") {
    MainWindow framed(L"Voxa frame probe");
    RECT outer;
    GetWindowRect(framed.Handle(), &outer);
    POINT client{0, 0};
    ClientToScreen(framed.Handle(), &client);
    printf("frame %ld %ld\n", client.x - outer.left, client.y - outer.top);
    return 0;
  }
  if (argc == 2 && std::wstring(argv[1]) == L"--devices") {
    WaveIn in;
    for (unsigned id = 0; id < in.GetNumDevs(); ++id)
      printf("%u %ls\n", id, in.GetDevName(id).c_str());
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
