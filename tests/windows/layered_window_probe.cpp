// Shows a borderless meter-like window for layered_window_wintest.sh to
// photograph: the left half in the key colour (see-through), the right half
// drawn. Steps, each announced in STATUS and awaited in GO:
//   1 "shown CX CY"  the client area's screen corner
//   2 "area"         a changed area put on the screen with BitBlt alone
//   3 "rect L T"     after the script dragged the window with the mouse;
//                    then topmost
//   4 "ordinary"     no longer topmost
//   5 "framed CX CY L T"  with the sizeable frame and caption bar instead
//   6 "rect L T"     after the script dragged the framed window by its picture
#include <windows.h>

#include <cstdio>
#include <string>

#include "windows/top_window.h"
#include "windows/window_system.h"

using namespace win;

namespace {

std::wstring status, go;

void Say(const std::string& line) {
  FILE* f = _wfopen(status.c_str(), L"a");
  if (!f) return;
  fprintf(f, "%s\n", line.c_str());
  fclose(f);
}

// Dispatches messages until GO holds `step`.
bool AwaitGo(int step) {
  ULONGLONG end = GetTickCount64() + 60000;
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

void Fill(DibSurface& s, Area a, uint32_t colour) {
  for (int y = a.top; y < a.bottom; ++y)
    for (int x = a.left; x < a.right; ++x) s.Row(y)[x] = colour;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  status = argv[1];
  go = argv[2];
  WindowSystem ws;
  TopWindow* self = nullptr;
  TopWindow window(L"Voxa layered probe", [&](unsigned m, uintptr_t, intptr_t, intptr_t& r) {
    if (m != WM_LBUTTONDOWN || !self) return false;
    ws.DragMove(self->Handle());
    r = 0;
    return true;
  });
  self = &window;
  HWND w = window.Handle();
  WindowSystem::SetBorderless(w, true);
  WindowSystem::SetClientSize(w, 200, 100);
  WindowSystem::MoveTo(w, 100, 120);
  DibSurface& s = window.Surface();
  s.SetSize(200, 100);
  Fill(s, {0, 0, 100, 100}, 0xFF400040);
  Fill(s, {100, 0, 200, 100}, 0xFF3366CC);
  window.Show();
  TopWindow::RunUntil([end = GetTickCount64() + 1500] { return GetTickCount64() > end; });

  POINT corner{0, 0};
  ClientToScreen(w, &corner);
  Say("shown " + std::to_string(corner.x) + " " + std::to_string(corner.y));
  if (!AwaitGo(1)) return 1;

  // Only the changed area goes to the screen: no invalidation, no paint.
  Fill(s, {120, 20, 160, 60}, 0xFFCC3300);
  window.ShowArea({120, 20, 160, 60});
  GdiFlush();
  TopWindow::RunUntil([end = GetTickCount64() + 500] { return GetTickCount64() > end; });
  Say("area");
  if (!AwaitGo(2)) return 1;

  auto sayRect = [&] {
    RECT r;
    GetWindowRect(w, &r);
    Say("rect " + std::to_string(r.left) + " " + std::to_string(r.top));
  };
  sayRect();
  ws.SetTopmost(w, true);
  if (!AwaitGo(3)) return 1;
  ws.SetTopmost(w, false);
  Say("ordinary");
  if (!AwaitGo(4)) return 1;

  WindowSystem::SetBorderless(w, false);
  WindowSystem::SetClientSize(w, 200, 100);
  WindowSystem::SetCaption(w, L"Voxa framed probe");
  WindowSystem::MoveTo(w, 300, 200);
  TopWindow::RunUntil([end = GetTickCount64() + 1000] { return GetTickCount64() > end; });
  corner = {0, 0};
  ClientToScreen(w, &corner);
  RECT outer;
  GetWindowRect(w, &outer);
  Say("framed " + std::to_string(corner.x) + " " + std::to_string(corner.y) + " " +
      std::to_string(outer.left) + " " + std::to_string(outer.top));
  if (!AwaitGo(5)) return 1;
  sayRect();
  return 0;
}
