// Top-level windows under wine: the search by title that passes over our own
// windows, outer rectangles, topmost stacking and the main window's frame.
#include "windows/window_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "windows/top_window.h"
#include "windows/window_list_watch.h"

using namespace win;

namespace {

constexpr wchar_t kTitle[] = L"Voxa Glue Target";

// Another program's window with `title` at a known place: this test program
// started again in its --other-window role.
class OtherProgram {
 public:
  OtherProgram(const std::wstring& title, int left, int top) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --other-window \"" + title + L"\" " +
                           std::to_wstring(left) + L" " + std::to_wstring(top);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    started_ = CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &si, &pi_);
  }
  ~OtherProgram() {
    if (!started_) return;
    TerminateProcess(pi_.hProcess, 0);
    WaitForSingleObject(pi_.hProcess, 5000);
    CloseHandle(pi_.hThread);
    CloseHandle(pi_.hProcess);
  }
  DWORD Id() const { return pi_.dwProcessId; }
  bool Started() const { return started_; }

 private:
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
};

HWND WaitFor(WindowSystem& ws, const std::wstring& title) {
  for (int i = 0; i < 500; ++i) {
    if (HWND w = ws.FindOtherByTitle(title)) return w;
    Sleep(20);
  }
  return nullptr;
}

// With `later`, the window takes that title `laterMs` after it is shown.
int RunOtherWindow(const std::wstring& title, int left, int top, const std::wstring& later = {},
                   int laterMs = 0) {
  // The title comes last: the test finds the window by it and at once reads
  // its rectangle, which must already be the one set here.
  TopWindow window(L"");
  SetWindowLongPtrW(window.Handle(), GWL_STYLE, WS_POPUP | WS_BORDER);
  SetWindowPos(window.Handle(), nullptr, left, top, 320, 200, SWP_NOZORDER | SWP_FRAMECHANGED);
  SetWindowTextW(window.Handle(), title.c_str());
  window.Show();
  const ULONGLONG renameAt = GetTickCount64() + ULONGLONG(laterMs);
  bool renamed = later.empty();
  TopWindow::RunUntil([&] {
    if (!renamed && GetTickCount64() >= renameAt) {
      SetWindowTextW(window.Handle(), later.c_str());
      renamed = true;
    }
    return false;
  });
  return 0;
}

// Runs this thread's message loop, through which the system reports window
// events, until `done` holds or `ms` have passed.
bool PumpUntil(const std::function<bool()>& done, ULONGLONG ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  TopWindow::RunUntil([&] { return done() || GetTickCount64() >= end; });
  return done();
}

}  // namespace

TEST(FindByTitle, FindsAnotherProgramsWindowAndPassesOverOurOwn) {
  WindowSystem ws;
  TopWindow ours(kTitle);
  EXPECT_EQ(ws.FindByTitle(kTitle), ours.Handle());  // hidden windows count too
  EXPECT_EQ(ws.FindOtherByTitle(kTitle), nullptr);

  OtherProgram other(kTitle, 210, 160);
  ASSERT_TRUE(other.Started());
  HWND theirs = WaitFor(ws, kTitle);
  ASSERT_NE(theirs, nullptr);
  DWORD process = 0;
  GetWindowThreadProcessId(theirs, &process);
  EXPECT_EQ(process, other.Id());
  EXPECT_EQ(ws.FindOtherByTitle(L"Voxa Glue"), nullptr);  // the whole title or nothing

  ScreenRect r;
  ASSERT_TRUE(ws.OuterRect(theirs, r));
  EXPECT_EQ(r.left, 210);
  EXPECT_EQ(r.top, 160);
  EXPECT_EQ(r.right - r.left, 320);
  EXPECT_EQ(r.bottom - r.top, 200);
  EXPECT_FALSE(ws.OuterRect(nullptr, r));
}

// The watch's version stands still while no window comes or goes, and moves
// on when another program makes a window: at every look for a moment after
// (its title may come just after it), then it stands again. Wine reports the
// making of windows alone; a title changed later or a window destroyed is
// reported on Windows only, so those are not checked here.
TEST(WindowListWatch, MovesWhenAnotherProgramMakesAWindow) {
  WindowSystem ws;
  WindowListWatch watch;
  ASSERT_TRUE(watch.Start());
  // The version once it has stood still for half a second.
  auto settled = [&] {
    const ULONGLONG end = GetTickCount64() + 20000;
    uint64_t last = watch.Version();
    while (GetTickCount64() < end && PumpUntil([&] { return watch.Version() != last; }, 500))
      last = watch.Version();
    return watch.Version();
  };

  const uint64_t quiet = settled();
  {
    // Our own windows are never a target: they change nothing.
    TopWindow ours(L"Voxa Own Window");
    ours.Show();
    SetWindowTextW(ours.Handle(), kTitle);
    PumpUntil([] { return false; }, 500);
  }
  PumpUntil([] { return false; }, 500);
  EXPECT_EQ(watch.Version(), quiet) << "our own window counted";

  OtherProgram other(L"Voxa Watched", 210, 160);
  ASSERT_TRUE(other.Started());
  EXPECT_TRUE(PumpUntil([&] { return watch.Version() != quiet; }, 10000)) << "the window's making was not seen";
  const uint64_t seen = watch.Version();
  EXPECT_NE(watch.Version(), seen) << "right after, every look counts as a change";
  HWND theirs = WaitFor(ws, L"Voxa Watched");
  ASSERT_NE(theirs, nullptr);

  const uint64_t still = settled();
  SetWindowPos(theirs, nullptr, 240, 180, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpUntil([] { return false; }, 500);
  EXPECT_EQ(watch.Version(), still) << "a move is no change of the list";
}

TEST(Stacking, TopmostAndBackOnlyChangeTheStacking) {
  WindowSystem ws;
  TopWindow w(L"Voxa stacking test");
  WindowSystem::MoveTo(w.Handle(), 50, 60);
  w.Show();
  RECT before, after;
  GetWindowRect(w.Handle(), &before);
  ws.SetTopmost(w.Handle(), true);
  EXPECT_TRUE(GetWindowLongPtrW(w.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  GetWindowRect(w.Handle(), &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  ws.SetTopmost(w.Handle(), false);
  EXPECT_FALSE(GetWindowLongPtrW(w.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST(Stacking, NormalizedTopmostWindowsComeBackAfterTheLastRestore) {
  WindowSystem ws;
  TopWindow w(L"Voxa normalize test");
  w.Show();
  ws.SetTopmost(w.Handle(), true);
  auto topmost = [&] { return (GetWindowLongPtrW(w.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  ws.NormalizeTopMosts();
  EXPECT_FALSE(topmost());
  ws.NormalizeTopMosts();
  ws.RestoreTopMosts();
  EXPECT_FALSE(topmost());  // still inside the outer pair
  ws.RestoreTopMosts();
  EXPECT_TRUE(topmost());
  ws.RestoreTopMosts();  // one too many changes nothing
  EXPECT_TRUE(topmost());
}

TEST(Frame, BorderlessHasTheKeyColourAndTheFrameHasCaptionAndSystemMenu) {
  TopWindow w(L"Voxa frame test");
  for (bool borderless : {true, false, true}) {
    WindowSystem::SetBorderless(w.Handle(), borderless);
    WindowSystem::SetClientSize(w.Handle(), 302, 379);
    LONG_PTR style = GetWindowLongPtrW(w.Handle(), GWL_STYLE);
    LONG_PTR ex = GetWindowLongPtrW(w.Handle(), GWL_EXSTYLE);
    RECT client;
    GetClientRect(w.Handle(), &client);
    EXPECT_EQ(client.right, 302) << borderless;
    EXPECT_EQ(client.bottom, 379) << borderless;
    EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, !borderless);
    EXPECT_EQ((style & WS_SYSMENU) != 0, !borderless);
    EXPECT_EQ((style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)), 0);
    EXPECT_EQ((ex & WS_EX_LAYERED) != 0, borderless);
    if (borderless) {
      COLORREF key = 0;
      DWORD flags = 0;
      ASSERT_TRUE(GetLayeredWindowAttributes(w.Handle(), &key, nullptr, &flags));
      EXPECT_EQ(key, RGB(64, 0, 64));
      EXPECT_EQ(flags & LWA_COLORKEY, DWORD(LWA_COLORKEY));
    }
  }
}

TEST(Frame, SeeThroughTakesAnyKeyColourAndGoesAway) {
  TopWindow w(L"Voxa see-through test");
  WindowSystem::SetSeeThrough(w.Handle(), true, 0xFF102030);  // alpha ignored
  COLORREF key = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(w.Handle(), &key, nullptr, &flags));
  EXPECT_EQ(key, RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(flags & LWA_COLORKEY, DWORD(LWA_COLORKEY));
  WindowSystem::SetSeeThrough(w.Handle(), false, 0);
  EXPECT_FALSE(GetWindowLongPtrW(w.Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
  // The frame stays as it was through both.
  EXPECT_EQ(GetWindowLongPtrW(w.Handle(), GWL_STYLE) & WS_CAPTION, LONG_PTR(WS_CAPTION));
}

TEST(Frame, CaptionAndPlace) {
  TopWindow w(L"VOXA");
  WindowSystem::SetCaption(w.Handle(), L"Studio 2 meter");
  EXPECT_EQ(WindowSystem::Caption(w.Handle()), L"Studio 2 meter");
  WindowSystem::MoveTo(w.Handle(), -30, 45);
  RECT r;
  GetWindowRect(w.Handle(), &r);
  EXPECT_EQ(r.left, -30);
  EXPECT_EQ(r.top, 45);
}

int wmain(int argc, wchar_t** argv) {
  if (argc >= 7 && std::wstring(argv[1]) == L"--other-window")
    return RunOtherWindow(argv[2], _wtoi(argv[3]), _wtoi(argv[4]), argv[5], _wtoi(argv[6]));
  if (argc >= 5 && std::wstring(argv[1]) == L"--other-window")
    return RunOtherWindow(argv[2], _wtoi(argv[3]), _wtoi(argv[4]));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
