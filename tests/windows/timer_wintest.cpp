// Timers tick on the thread's loop, also inside a modal box's own loop, and
// stop when told; the user's number format comes from the locale.
#include "windows/timer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "dialog_driver.h"
#include "windows/top_window.h"
#include "windows/user_interface.h"

using namespace win;

TEST(Timer, TicksUntilStoppedAndRestartsWithANewInterval) {
  int ticks = 0;
  Timer t([&] { ++ticks; });
  EXPECT_FALSE(t.Running());
  t.Start(20);
  EXPECT_TRUE(t.Running());
  TopWindow::RunUntil([&] { return ticks >= 5; });
  t.Stop();
  EXPECT_FALSE(t.Running());
  int stopped = ticks;
  ULONGLONG end = GetTickCount64() + 200;
  TopWindow::RunUntil([&] { return GetTickCount64() > end; });
  EXPECT_EQ(ticks, stopped);

  t.Start(150);
  t.Start(150);  // a restart replaces the running timer
  ticks = 0;
  end = GetTickCount64() + 700;
  TopWindow::RunUntil([&] { return GetTickCount64() > end; });
  EXPECT_GE(ticks, 2);
  EXPECT_LE(ticks, 6);
}

TEST(Timer, TicksWhileAModalBoxRunsItsOwnLoop) {
  int ticks = 0;
  Timer t([&] { ++ticks; });
  t.Start(20);
  UserInterface ui;
  int ticksWhileShown = -1;
  test::WithUser([&] { ui.ShowMessage(L"Start error", L" Peak Level Meter Error"); },
                 [&](HWND box) {
                   if (!box) return;
                   int before = ticks;
                   Sleep(300);
                   ticksWhileShown = ticks - before;
                   test::Press(box, IDOK);
                 });
  EXPECT_GE(ticksWhileShown, 3);
}

TEST(NumberFormat, TheUsersLocaleWithThePlusSignItLeavesEmpty) {
  NumberFormat f = UserInterface::UserNumberFormat();
  // wine's prefix runs in US English.
  EXPECT_EQ(f.decimalPoint, L'.');
  EXPECT_EQ(f.groupSeparator, L',');
  EXPECT_EQ(f.minusSign, L'-');
  EXPECT_EQ(f.plusSign, L'+');
}
