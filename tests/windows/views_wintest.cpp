// The main window and the setup dialog as native windows under wine: every
// control of the layout table where the table puts it, with its text, font,
// visibility and hint; the user's input out as events; the main window's
// frame, key colour, mouse, keys and close request.
#include "windows/main_window.h"
#include "windows/setup_dialog.h"

#include <gtest/gtest.h>

#include "windows/win32.h"
#include <commctrl.h>

#include "windows/wide_text.h"
#include "windows/window_system.h"

using namespace win;

namespace {

// Pumps messages until done() holds or the time is up. done() is asked once more at the end, so
// the result tells success from timeout, and done() must bear repeated calls.
bool RunFor(const std::function<bool()>& done, ULONGLONG ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  TopWindow::RunUntil([&] { return done() || GetTickCount64() > end; });
  return done();
}

// The condition never holds, so this pumps messages for the full 300 ms and lets pending showing
// and painting finish.
void Settle() { RunFor([] { return false; }, 300); }

// Measures the caption in the control's own font, since another font would give another width. The
// font belongs to the control: it is only selected for the measurement and then swapped out before
// the DC is released.
int TextWidth(HWND control) {
  const std::wstring text = WindowSystem::Caption(control);
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

}  // namespace

TEST(SetupDialog, PutsEveryControlOfTheTableInPlaceWithItsTextFontAndVisibility) {
  const voxa::FormLayout& layout = voxa::Form2Layout();
  SetupDialog dialog(layout, nullptr);
  HWND d = dialog.Handle();
  EXPECT_EQ(WindowSystem::Caption(d), FromU16(layout.caption));
  RECT client;
  GetClientRect(d, &client);
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  EXPECT_EQ(client.right, layout.clientWidth);
  EXPECT_EQ(client.bottom, layout.clientHeight);

  for (const voxa::ControlRow& row : layout.controls) {
    SCOPED_TRACE(win::Narrow(FromU16(row.name)));
    HWND c = dialog.Control(row.name);
    ASSERT_NE(c, nullptr);
    // A row's parent is either the form, recognised by its name, or another control. Its place is
    // relative to that parent.
    HWND parent = std::u16string_view(row.parent) == layout.name ? d : dialog.Control(row.parent);
    EXPECT_EQ(GetParent(c), parent);
    RECT r;
    GetWindowRect(c, &r);
    // Turns both corners from screen to parent coordinates. With the parent's client area at (100,
    // 200), a control at (110, 220) comes out at (10, 20).
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, row.place.x);
    EXPECT_EQ(r.top, row.place.y);
    // A label grows to its text where the text is wider than its place.
    EXPECT_EQ(r.right - r.left, row.kind == voxa::ControlKind::Label
                                    ? std::max(row.place.w, TextWidth(c))
                                    : row.place.w);
    // A combo box sets its closed height itself from its font, so the table's height isn't
    // compared.
    if (row.kind != voxa::ControlKind::ComboBox) {
      EXPECT_EQ(r.bottom - r.top, row.place.h);
    }
    // The style bit is read because IsWindowVisible would be false for every control while the
    // dialog itself is hidden.
    EXPECT_EQ((GetWindowLongPtrW(c, GWL_STYLE) & WS_VISIBLE) != 0, row.shown);
    EXPECT_EQ((GetWindowLongPtrW(c, GWL_STYLE) & WS_TABSTOP) != 0, row.tabIndex >= 0);
    if (row.text && row.kind != voxa::ControlKind::ComboBox) {
      EXPECT_EQ(WindowSystem::Caption(c), FromU16(row.text));
    }
    if (row.kind == voxa::ControlKind::UpDown) continue;  // arrows only: it keeps no font
    LOGFONTW font{};
    ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)), sizeof font, &font));
    EXPECT_EQ(std::wstring(font.lfFaceName), FromU16(row.font.family));
    // A negative lfHeight means character height in pixels without the internal leading, hence the
    // minus sign.
    EXPECT_EQ(font.lfHeight, -row.font.pixels);
    EXPECT_EQ(font.lfWeight >= FW_BOLD, row.font.bold);
    EXPECT_EQ(font.lfUnderline != 0, row.font.underline);
  }

  // Each hint is the tooltip of its control.
  int hints = 0;
  for (const voxa::ControlRow& row : layout.controls) {
    if (!row.hint) continue;
    ++hints;
    wchar_t text[256] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = d;
    // The tooltip finds a tool by its window and id together, and here the id is the control's own
    // handle.
    tool.uId = reinterpret_cast<UINT_PTR>(dialog.Control(row.name));
    tool.lpszText = text;
    // The text is copied into the buffer that lpszText names. If the tool is unknown the buffer
    // stays empty and the comparison fails.
    SendMessageW(dialog.Tooltips(), TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::wstring(text), FromU16(row.hint));
  }
  // Equal counts show that no control without a hint has been given a tooltip.
  EXPECT_EQ(SendMessageW(dialog.Tooltips(), TTM_GETTOOLCOUNT, 0, 0), hints);
}

TEST(SetupDialog, TabWalksTheVisibleControlsInTheTablesOrder) {
  const voxa::FormLayout& layout = voxa::Form2Layout();
  SetupDialog dialog(layout, nullptr);
  // The dialog must be on screen, because IsWindowVisible and the tab search both take hidden
  // controls into account.
  ShowWindow(dialog.Handle(), SW_SHOW);
  Settle();
  std::vector<std::wstring> expected, walked;
  for (const std::u16string& name : layout.TabOrder())
    if (IsWindowVisible(dialog.Control(name))) expected.push_back(FromU16(name));
  HWND first = GetNextDlgTabItem(dialog.Handle(), nullptr, FALSE);
  // The search wraps round, so coming back to the first control ends the walk. The limit of two
  // names beyond the expected number stops a walk that misses it, yet leaves surplus controls
  // visible in the comparison.
  for (HWND c = first; c && walked.size() < expected.size() + 2;) {
    for (const voxa::ControlRow& row : layout.controls)
      if (dialog.Control(row.name) == c) walked.push_back(FromU16(row.name));
    c = GetNextDlgTabItem(dialog.Handle(), c, FALSE);
    if (c == first) break;
  }
  EXPECT_EQ(walked, expected);
}

TEST(SetupDialog, ReportsTheUsersInputByNameAndTakesTheProgramsChanges) {
  SetupDialog dialog(voxa::Form2Layout(), nullptr);
  std::vector<std::string> seen;
  auto name = [](const std::u16string& n) { return win::Narrow(FromU16(n)); };
  dialog.events.click = [&](const std::u16string& n) { seen.push_back("click " + name(n)); };
  dialog.events.textChanged = [&](const std::u16string& n, const std::u16string& t) {
    seen.push_back("text " + name(n) + " " + win::Narrow(FromU16(t)));
  };
  // Returning false swallows the key: of x and 5 only 5 reaches the box, so the text becomes "5"
  // and a single text event follows.
  dialog.events.keyPress = [&](const std::u16string&, char16_t key, int) { return key != u'x'; };
  dialog.events.arrow = [&](const std::u16string& n, bool up) {
    seen.push_back("arrow " + name(n) + (up ? " up" : " down"));
  };
  dialog.events.closeBox = [&] { seen.push_back("close"); };

  SendMessageW(dialog.Control(u"CheckBox1"), BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(dialog.Control(u"CheckBox1"), BM_GETCHECK, 0, 0), BST_UNCHECKED)
      << "the program sets the mark, not the click";
  dialog.SetChecked(u"CheckBox1", true);
  EXPECT_EQ(SendMessageW(dialog.Control(u"CheckBox1"), BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageW(dialog.Control(u"Button1"), BM_CLICK, 0, 0);

  dialog.SetText(u"Edit1", u"");  // the program's change: no event
  SendMessageW(dialog.Control(u"Edit1"), WM_CHAR, u'x', 0);
  SendMessageW(dialog.Control(u"Edit1"), WM_CHAR, u'5', 0);
  EXPECT_EQ(dialog.Text(u"Edit1"), u"5");

  NMUPDOWN delta{};
  // A hand-made notice takes the place of a press on the arrows. It goes to the control's parent,
  // as a real one would, and a positive delta is reported as up. The nonzero answer keeps the
  // control from moving its own position.
  delta.hdr.hwndFrom = dialog.Control(u"UpDownHpos");
  delta.hdr.code = UDN_DELTAPOS;
  delta.iDelta = 1;
  EXPECT_TRUE(SendMessageW(GetParent(delta.hdr.hwndFrom), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&delta)));
  SendMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(dialog.Handle())) << "the close box only reports";

  // The exact list also proves what stayed silent: SetChecked, SetText and the refused x add
  // nothing.
  EXPECT_EQ(seen, (std::vector<std::string>{"click CheckBox1", "click Button1", "text Edit1 5",
                                            "arrow UpDownHpos up", "close"}));

  dialog.SetItems(u"ComboBox1", {u"PulseAudio", u"Voxa Sine 440 Hz"});
  // Indexes start at 0, so 1 selects the second item.
  dialog.SetItemIndex(u"ComboBox1", 1);
  EXPECT_EQ(SendMessageW(dialog.Control(u"ComboBox1"), CB_GETCURSEL, 0, 0), 1);
  dialog.SetVisible(u"Edit2", true);
  EXPECT_TRUE(GetWindowLongPtrW(dialog.Control(u"Edit2"), GWL_STYLE) & WS_VISIBLE);
  // The program's longer text: the label grows to show it whole.
  const std::u16string path = u"C:\\ProgramData\\Fernhollow\\Corvane\\graphic.bmp";
  dialog.SetText(u"Label2", path);
  RECT r;
  GetWindowRect(dialog.Control(u"Label2"), &r);
  EXPECT_EQ(r.right - r.left, TextWidth(dialog.Control(u"Label2")));
  // Rules out that both widths agree merely because the text is missing or very short.
  EXPECT_GT(r.right - r.left, 100);
  dialog.SetEnabled(u"Button4", false);
  EXPECT_FALSE(IsWindowEnabled(dialog.Control(u"Button4")));
}

TEST(SetupDialog, RunsModalWithItsOwnerDisabledUntilEnded) {
  // Declared before the dialog, the owner is destroyed after it.
  MainWindow main(L"Voxa Views Owner");
  main.Show();
  SetupDialog dialog(voxa::Form2Layout(), main.Handle());
  bool ownerDisabled = false, shown = false, owned = false;
  // ShowModal doesn't return until the dialog ends, so a timer on the owner does the looking from
  // within the modal loop. The 300 ms give the dialog time to appear.
  UINT_PTR timer = SetTimer(main.Handle(), 7, 300, nullptr);
  main.onMessage = [&](unsigned m, uintptr_t, intptr_t, intptr_t&) {
    // Returning false leaves other messages to the window's normal handling.
    if (m != WM_TIMER) return false;
    ownerDisabled = !IsWindowEnabled(main.Handle());
    owned = GetWindow(dialog.Handle(), GW_OWNER) == main.Handle();
    shown = IsWindowVisible(dialog.Handle()) && dialog.Showing();
    // Without this call ShowModal below would go on waiting.
    dialog.EndModal();
    return true;
  };
  dialog.ShowModal();
  KillTimer(main.Handle(), timer);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(owned);
  // Hidden, the dialog no longer keeps its owner from becoming topmost.
  SetWindowPos(main.Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(GetWindowLongPtrW(main.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(IsWindowEnabled(main.Handle()));
  EXPECT_FALSE(IsWindowVisible(dialog.Handle()));
  RECT r;
  GetWindowRect(dialog.Handle(), &r);
  // The dialog's middle must match the screen's; one pixel is allowed for the rounding of the
  // halves.
  EXPECT_LE(std::abs((r.left + r.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2), 1);
}

TEST(MainWindow, FrameKeyColourAndTheUsersRequests) {
  MainWindow main(L"Voxa Views Main");
  main.SetClientSize(200, 290);
  main.Show();
  Settle();
  RECT client;
  GetClientRect(main.Handle(), &client);
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 290);
  EXPECT_TRUE(GetWindowLongPtrW(main.Handle(), GWL_STYLE) & WS_CAPTION);

  RECT before;
  GetWindowRect(main.Handle(), &before);
  main.SetBorderless(true);
  EXPECT_FALSE(GetWindowLongPtrW(main.Handle(), GWL_STYLE) & WS_CAPTION);
  COLORREF key = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(main.Handle(), &key, nullptr, &flags));
  // Pixels in this colour are not drawn in the borderless window, which lets its shape differ from
  // a rectangle.
  EXPECT_EQ(key, RGB(64, 0, 64));
  EXPECT_EQ(flags, DWORD(LWA_COLORKEY));
  RECT after;
  GetWindowRect(main.Handle(), &after);
  // The outer corner stays put and the client area keeps its width, so losing the frame makes the
  // whole window smaller.
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  GetClientRect(main.Handle(), &client);
  EXPECT_EQ(client.right, 200);
  main.SetBorderless(false);
  EXPECT_FALSE(GetWindowLongPtrW(main.Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
  main.SetCaption(L"VOXA");
  EXPECT_EQ(WindowSystem::Caption(main.Handle()), L"VOXA");

  std::vector<std::string> seen;
  // The first close request is refused and must leave the window visible, with no close event. The
  // second is granted, so the query is followed by onClose and the window disappears.
  bool mayClose = false;
  main.onMouseDown = [&](int b) { seen.push_back("mouse " + std::to_string(b)); };
  main.onKeyUp = [&](int k) { seen.push_back("key " + std::to_string(k)); };
  main.onCloseQuery = [&] {
    seen.push_back("may close?");
    return mayClose;
  };
  main.onClose = [&] { seen.push_back("close"); };
  SendMessageW(main.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
  SendMessageW(main.Handle(), WM_KEYUP, VK_F1, 0);
  SendMessageW(main.Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindowVisible(main.Handle()));
  mayClose = true;
  SendMessageW(main.Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(main.Handle()));
  // The right button is reported as 1, and VK_F1 is 112.
  EXPECT_EQ(seen, (std::vector<std::string>{"mouse 1", "key 112", "may close?", "may close?", "close"}));
  MSG msg;
  bool quit = false;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
  EXPECT_TRUE(quit);
}

TEST(SetupDialog, DrawsTheAboutPictureInItsPlace) {
  SetupDialog dialog(voxa::Form2Layout(), nullptr);
  HWND image = dialog.Control(u"Image1");
  ASSERT_NE(image, nullptr);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen DC because a new memory DC holds a monochrome bitmap, and one compatible
  // with that would lose the colours checked below.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 138, 91);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // Filling in the request by hand makes the parent paint into the bitmap, so the dialog needn't
  // be shown.
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_STATIC;
  item.hwndItem = image;
  item.hDC = dc;
  item.rcItem = {0, 0, 138, 91};
  EXPECT_TRUE(SendMessageW(GetParent(image), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(GetPixel(dc, 40, 78), RGB(0x3c, 0xd0, 0x5a)) << "a lit green segment";
  // Eleven steps of 6 pixels up from 78 lead to row 12. An unlit segment has a quarter of each lit
  // part: 0xe8, 0x40 and 0x30 become 58, 16 and 12.
  EXPECT_EQ(GetPixel(dc, 40, 78 - 6 * 11), RGB(0xe8 / 4, 0x40 / 4, 0x30 / 4)) << "an unlit red one";
  // The drawing must also fill the rest of the item with the dialog's ground colour.
  EXPECT_EQ(GetPixel(dc, 130, 50), GetSysColor(COLOR_BTNFACE)) << "beside the picture";
  // The bitmap has to leave the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}
