// Top-level windows under wine: the search by title that passes over our own
// windows, outer rectangles, topmost stacking and the main window's frame.
#include "windows/window_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "windows/top_window.h"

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

int RunOtherWindow(const std::wstring& title, int left, int top) {
  // The title comes last: the test finds the window by it and at once reads
  // its rectangle, which must already be the one set here.
  TopWindow window(L"");
  SetWindowLongPtrW(window.Handle(), GWL_STYLE, WS_POPUP | WS_BORDER);
  SetWindowPos(window.Handle(), nullptr, left, top, 320, 200, SWP_NOZORDER | SWP_FRAMECHANGED);
  SetWindowTextW(window.Handle(), title.c_str());
  window.Show();
  TopWindow::RunUntil([] { return false; });
  return 0;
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
  if (argc >= 5 && std::wstring(argv[1]) == L"--other-window")
    return RunOtherWindow(argv[2], _wtoi(argv[3]), _wtoi(argv[4]));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
