#include "windows/setup_dialog.h"

#include "windows/win32.h"
#include <commctrl.h>

#include <algorithm>
#include <climits>

#include "windows/wide_text.h"

namespace win {

namespace {

constexpr wchar_t kDialogClass[] = L"VoxaSetupDialog";
constexpr wchar_t kPanelClass[] = L"VoxaPanel";

void RegisterOnce(WNDPROC dialog, WNDPROC panel) {
  static const bool registered = [dialog, panel] {
    INITCOMMONCONTROLSEX common{sizeof common, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS |
                                                   ICC_BAR_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&common);
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = dialog;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    c.lpszClassName = kDialogClass;
    RegisterClassExW(&c);
    c.style = CS_DBLCLKS;
    c.lpfnWndProc = panel;
    c.lpszClassName = kPanelClass;
    return RegisterClassExW(&c) != 0;
  }();
  (void)registered;
}

std::wstring Wide(const char16_t* text) { return text ? FromU16(text) : std::wstring(); }

// The rows in the order their windows are made: each parent before its
// children; among siblings by the first tab stop inside them, since the
// order of making is the order Tab walks. Rows Tab never reaches follow in
// the table's order.
std::vector<const voxa::ControlRow*> CreationOrder(const voxa::FormLayout& layout) {
  std::map<std::u16string, int> firstTab;
  for (const voxa::ControlRow& row : layout.controls) {
    if (row.tabIndex < 0) continue;
    // The row itself and every panel above it.
    for (const voxa::ControlRow* r = &row; r; r = layout.Find(r->parent)) {
      auto [it, added] = firstTab.emplace(r->name, row.tabIndex);
      if (!added) it->second = std::min(it->second, row.tabIndex);
    }
  }
  auto key = [&](const voxa::ControlRow* r) {
    auto it = firstTab.find(r->name);
    return it == firstTab.end() ? INT_MAX : it->second;
  };
  std::vector<const voxa::ControlRow*> order;
  std::vector<std::u16string> parents{layout.name};
  for (size_t p = 0; p < parents.size(); ++p) {
    std::vector<const voxa::ControlRow*> children;
    for (const voxa::ControlRow& row : layout.controls)
      if (parents[p] == row.parent) children.push_back(&row);
    std::stable_sort(children.begin(), children.end(),
                     [&](auto* a, auto* b) { return key(a) < key(b); });
    for (const voxa::ControlRow* row : children) {
      order.push_back(row);
      if (row->kind == voxa::ControlKind::Panel) parents.emplace_back(row->name);
    }
  }
  return order;
}

// The about box's picture, the program's own: a small meter with three lit
// columns in a night sky, from the top-left corner of its place.
void DrawAboutPicture(HDC dc, RECT place) {
  FillRect(dc, &place, GetSysColorBrush(COLOR_BTNFACE));
  for (int y = 0; y < 90; ++y) {  // the sky, from 0x243b6b down to 0x0a1022
    const int r = 0x24 + (0x0a - 0x24) * y / 89, g = 0x3b + (0x10 - 0x3b) * y / 89,
              b = 0x6b + (0x22 - 0x6b) * y / 89;
    HBRUSH sky = CreateSolidBrush(RGB(r, g, b));
    RECT row{place.left, place.top + y, place.left + 120, place.top + y + 1};
    FillRect(dc, &row, sky);
    DeleteObject(sky);
  }
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(0x9a, 0xb0, 0xd8));
  HBRUSH body = CreateSolidBrush(RGB(0x10, 0x18, 0x30));
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, body);
  RoundRect(dc, place.left + 28, place.top + 6, place.left + 92, place.top + 84, 16, 16);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(body);
  const int columnX[] = {37, 53, 69};
  const int lit[] = {8, 12, 7};
  for (int c = 0; c < 3; ++c) {
    for (int segment = 0; segment < 12; ++segment) {
      COLORREF colour = segment < 7    ? RGB(0x3c, 0xd0, 0x5a)
                        : segment < 10 ? RGB(0xf0, 0xc8, 0x30)
                                       : RGB(0xe8, 0x40, 0x30);
      if (segment >= lit[c])  // unlit: a quarter of the brightness
        colour = RGB(GetRValue(colour) / 4, GetGValue(colour) / 4, GetBValue(colour) / 4);
      HBRUSH brush = CreateSolidBrush(colour);
      const int y = place.top + 76 - segment * 6;
      RECT r{place.left + columnX[c], y, place.left + columnX[c] + 14, y + 4};
      FillRect(dc, &r, brush);
      DeleteObject(brush);
    }
  }
}

}  // namespace

SetupDialog::SetupDialog(const voxa::FormLayout& layout, HWND owner) : owner_(owner) {
  RegisterOnce(reinterpret_cast<WNDPROC>(&SetupDialog::DialogProc),
               reinterpret_cast<WNDPROC>(&SetupDialog::PanelProc));
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT r{0, 0, layout.clientWidth, layout.clientHeight};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  // Owned only while it is shown: under wine a window that owns another
  // cannot be made topmost, and the meter changes its stacking while the
  // dialog is hidden.
  dialog_ = CreateWindowExW(exStyle, kDialogClass, Wide(layout.caption).c_str(), style,
                            CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left, r.bottom - r.top,
                            nullptr, nullptr, GetModuleHandleW(nullptr), this);
  SendMessageW(dialog_, WM_SETFONT, reinterpret_cast<WPARAM>(Font(layout.font)), FALSE);

  tooltips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog_,
                              nullptr, GetModuleHandleW(nullptr), nullptr);

  const std::vector<const voxa::ControlRow*> order = CreationOrder(layout);
  controls_.reserve(order.size());
  for (const voxa::ControlRow* row : order) {
    HWND parent = dialog_;
    if (const Item* p = Find(row->parent)) parent = p->hwnd;
    const wchar_t* cls = L"STATIC";
    DWORD s = WS_CHILD | WS_CLIPSIBLINGS | (row->shown ? WS_VISIBLE : 0) |
              (row->tabIndex >= 0 ? WS_TABSTOP : 0);
    DWORD ex = 0;
    int height = row->place.h;
    switch (row->kind) {
      case voxa::ControlKind::Panel:
        cls = kPanelClass;
        s |= WS_CLIPCHILDREN;
        ex = WS_EX_CONTROLPARENT;
        break;
      // Every check box shows its caption left of the box, the box at the
      // right end of its place.
      case voxa::ControlKind::CheckBox: cls = L"BUTTON"; s |= BS_CHECKBOX | BS_LEFTTEXT; break;
      case voxa::ControlKind::RadioButton: cls = L"BUTTON"; s |= BS_RADIOBUTTON; break;
      case voxa::ControlKind::Button: cls = L"BUTTON"; s |= BS_PUSHBUTTON; break;
      case voxa::ControlKind::Label: s |= SS_LEFT | SS_NOTIFY | SS_NOPREFIX; break;
      case voxa::ControlKind::Picture: s |= SS_OWNERDRAW | SS_NOTIFY; break;
      case voxa::ControlKind::Edit:
        cls = L"EDIT";
        s |= ES_AUTOHSCROLL | ES_LEFT;
        ex = WS_EX_CLIENTEDGE;
        break;
      case voxa::ControlKind::UpDown: cls = UPDOWN_CLASSW; break;
      case voxa::ControlKind::ComboBox:
        cls = L"COMBOBOX";
        s |= CBS_DROPDOWNLIST | WS_VSCROLL;
        height = row->place.h + 200;  // the list's room when dropped down
        break;
    }
    HWND hwnd = CreateWindowExW(ex, cls, Wide(row->text).c_str(), s, row->place.x, row->place.y,
                                row->place.w, height, parent, nullptr, GetModuleHandleW(nullptr),
                                this);
    if (!hwnd) continue;
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(Font(row->font)), FALSE);
    if (row->kind == voxa::ControlKind::UpDown)
      SendMessageW(hwnd, UDM_SETRANGE32, 0, 100);  // the up arrow counts up
    if (row->kind == voxa::ControlKind::ComboBox) {
      // A list box's selection field is as high as its font makes it; the
      // table gives the height the whole control has on the screen.
      SendMessageW(hwnd, CB_SETITEMHEIGHT, WPARAM(-1), row->place.h - 6);
    }
    // A later label lies above an earlier one it overlaps, as labels are
    // painted in the order of the table; the tab stops keep their order.
    if (row->kind == voxa::ControlKind::Label)
      SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (row->kind != voxa::ControlKind::Panel)
      SetWindowSubclass(hwnd, reinterpret_cast<SUBCLASSPROC>(&SetupDialog::ControlProc), 1,
                        reinterpret_cast<DWORD_PTR>(this));
    controls_.push_back({row, hwnd});
    if (row->kind == voxa::ControlKind::Label) Fit(controls_.back(), Wide(row->text));
    if (row->hint) {
      TTTOOLINFOW tool{};
      tool.cbSize = sizeof tool;
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.hwnd = dialog_;
      tool.uId = reinterpret_cast<UINT_PTR>(hwnd);
      std::wstring hint = Wide(row->hint);
      tool.lpszText = hint.data();
      SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }
}

SetupDialog::~SetupDialog() {
  if (dialog_) {
    SetWindowLongPtrW(dialog_, GWLP_USERDATA, 0);
    for (Item& c : controls_) {
      if (c.row->kind == voxa::ControlKind::Panel)
        SetWindowLongPtrW(c.hwnd, GWLP_USERDATA, 0);
      else
        RemoveWindowSubclass(c.hwnd, reinterpret_cast<SUBCLASSPROC>(&SetupDialog::ControlProc), 1);
    }
    DestroyWindow(dialog_);
  }
  for (Item& c : controls_)
    if (c.brush) DeleteObject(static_cast<HBRUSH>(c.brush));
  for (auto& [spec, font] : fonts_) DeleteObject(font);
}

HFONT SetupDialog::Font(const voxa::FontSpec& spec) {
  for (auto& [known, font] : fonts_)
    if (std::u16string_view(known.family) == spec.family && known.pixels == spec.pixels &&
        known.bold == spec.bold && known.underline == spec.underline)
      return font;
  // The height in pixels of the characters, without the leading above them.
  HFONT font = CreateFontW(-spec.pixels, 0, 0, 0, spec.bold ? FW_BOLD : FW_NORMAL, FALSE,
                           spec.underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                           Wide(spec.family).c_str());
  fonts_.emplace_back(spec, font);
  return font;
}

SetupDialog::Item* SetupDialog::Find(std::u16string_view name) {
  for (Item& c : controls_)
    if (name == c.row->name) return &c;
  return nullptr;
}

const SetupDialog::Item* SetupDialog::Find(std::u16string_view name) const {
  return const_cast<SetupDialog*>(this)->Find(name);
}

SetupDialog::Item* SetupDialog::Find(HWND hwnd) {
  for (Item& c : controls_)
    if (c.hwnd == hwnd) return &c;
  return nullptr;
}

HWND SetupDialog::Control(std::u16string_view name) const {
  const auto* c = Find(name);
  return c ? c->hwnd : nullptr;
}

void SetupDialog::SetText(std::u16string_view name, const std::u16string& text) {
  auto* c = Find(name);
  if (!c || Text(name) == text) return;
  const std::wstring wide = FromU16(text);
  // A label takes its new width before its new text: it draws the text at
  // once into the width it has, wrapped there, and a label that grew after
  // that repaints only the part it gained, so a visible label would show
  // the text broken (the headroom's "20 dB" as "20   B") until it is drawn
  // anew.
  if (c->row->kind == voxa::ControlKind::Label) Fit(*c, wide);
  ++updating_;
  SetWindowTextW(c->hwnd, wide.c_str());
  --updating_;
}

// A label grows to show its whole text (the program writes longer texts
// into some, a path or the version); it never shrinks below its place.
void SetupDialog::Fit(Item& label, const std::wstring& text) {
  HDC dc = GetDC(label.hwnd);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label.hwnd, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(label.hwnd, dc);
  RECT r;
  GetWindowRect(label.hwnd, &r);
  if (size.cx > r.right - r.left) {
    SetWindowPos(label.hwnd, nullptr, 0, 0, size.cx, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(label.hwnd, nullptr, TRUE);  // all of it, not only the part gained
  }
}

std::u16string SetupDialog::Text(std::u16string_view name) const {
  const auto* c = Find(name);
  if (!c) return {};
  std::wstring text(size_t(GetWindowTextLengthW(c->hwnd)) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(c->hwnd, text.data(), int(text.size()))));
  return ToU16(text);
}

void SetupDialog::SetChecked(std::u16string_view name, bool checked) {
  if (const auto* c = Find(name))
    SendMessageW(c->hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void SetupDialog::SetVisible(std::u16string_view name, bool visible) {
  if (const auto* c = Find(name)) ShowWindow(c->hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

void SetupDialog::SetEnabled(std::u16string_view name, bool enabled) {
  if (const auto* c = Find(name)) EnableWindow(c->hwnd, enabled);
}

void SetupDialog::SetColor(std::u16string_view name, uint32_t colour, bool systemColour) {
  auto* c = Find(name);
  if (!c || (c->ownColour == !systemColour && (systemColour || c->colour == colour))) return;
  if (c->brush) DeleteObject(static_cast<HBRUSH>(c->brush));
  c->brush = systemColour ? nullptr : CreateSolidBrush(colour & 0xFFFFFF);
  c->colour = colour;
  c->ownColour = !systemColour;
  InvalidateRect(c->hwnd, nullptr, TRUE);
}

void SetupDialog::SetItems(std::u16string_view name, const std::vector<std::u16string>& items) {
  const auto* c = Find(name);
  if (!c) return;
  ++updating_;
  SendMessageW(c->hwnd, CB_RESETCONTENT, 0, 0);
  for (const std::u16string& item : items)
    SendMessageW(c->hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FromU16(item).c_str()));
  --updating_;
}

void SetupDialog::SetItemIndex(std::u16string_view name, int index) {
  const auto* c = Find(name);
  if (!c) return;
  ++updating_;
  SendMessageW(c->hwnd, CB_SETCURSEL, WPARAM(index), 0);
  --updating_;
}

int SetupDialog::CaretPosition(std::u16string_view name) const {
  const auto* c = Find(name);
  DWORD start = 0;
  if (c) SendMessageW(c->hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  return int(start);
}

void SetupDialog::ShowModal() {
  RECT r;
  GetWindowRect(dialog_, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(dialog_, HWND_TOP, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0, SWP_NOSIZE);
  ended_ = false;
  showing_ = true;
  SetWindowLongPtrW(dialog_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner_));
  const bool ownerEnabled = owner_ && IsWindowEnabled(owner_);
  if (ownerEnabled) EnableWindow(owner_, FALSE);
  ShowWindow(dialog_, SW_SHOWNORMAL);
  SetForegroundWindow(dialog_);
  MSG msg;
  bool quit = false;
  while (!ended_) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      quit = true;
      break;
    }
    if (IsDialogMessageW(dialog_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (ownerEnabled) EnableWindow(owner_, TRUE);
  ShowWindow(dialog_, SW_HIDE);
  SetWindowLongPtrW(dialog_, GWLP_HWNDPARENT, 0);
  showing_ = false;
  if (owner_) SetActiveWindow(owner_);
  if (quit) PostQuitMessage(int(msg.wParam));  // the outer loop ends too
}

bool SetupDialog::Message(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t& result) {
  switch (message) {
    case WM_CLOSE:
      if (events.closeBox) events.closeBox();
      result = 0;
      return true;
    case WM_COMMAND: {
      Item* c = Find(reinterpret_cast<HWND>(lParam));
      if (!c || updating_) return false;
      const std::u16string name = c->row->name;
      // Notification codes overlap between the classes: read them by kind.
      const unsigned code = HIWORD(wParam);
      switch (c->row->kind) {
        case voxa::ControlKind::Button:
        case voxa::ControlKind::CheckBox:
        case voxa::ControlKind::RadioButton:
          if (code == BN_CLICKED && events.click) events.click(name);
          break;
        case voxa::ControlKind::Label:
        case voxa::ControlKind::Picture:
          if (code == STN_DBLCLK && events.doubleClick) events.doubleClick(name);
          break;
        case voxa::ControlKind::Edit:
          if (code == EN_CHANGE && events.textChanged) events.textChanged(name, Text(name));
          break;
        case voxa::ControlKind::ComboBox:
          if (code == CBN_SELCHANGE && events.selected)
            events.selected(name, int(SendMessageW(c->hwnd, CB_GETCURSEL, 0, 0)));
          break;
        default:
          break;
      }
      result = 0;
      return true;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      Item* c = Find(header->hwndFrom);
      if (!c || header->code != UDN_DELTAPOS) return false;
      const auto* delta = reinterpret_cast<NMUPDOWN*>(lParam);
      if (events.arrow) events.arrow(c->row->name, delta->iDelta > 0);
      result = TRUE;  // the program keeps the position, not the control
      return true;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      Item* c = Find(item->hwndItem);
      if (!c || c->row->kind != voxa::ControlKind::Picture) return false;
      DrawAboutPicture(item->hDC, item->rcItem);
      result = TRUE;
      return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      Item* c = Find(reinterpret_cast<HWND>(lParam));
      if (!c || !c->ownColour) return false;
      SetBkColor(reinterpret_cast<HDC>(wParam), c->colour & 0xFFFFFF);
      result = reinterpret_cast<intptr_t>(c->brush);
      return true;
    }
  }
  return false;
}

intptr_t __stdcall SetupDialog::DialogProc(HWND hwnd, unsigned message, uintptr_t wParam,
                                           intptr_t lParam) {
  auto* self = WindowOwner<SetupDialog>(hwnd, message, lParam);
  intptr_t result = 0;
  if (self && self->Message(message, wParam, lParam, result)) return result;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A panel: a raised frame, filled with its colour when it is a swatch; what
// its controls report goes on to the dialog.
intptr_t __stdcall SetupDialog::PanelProc(HWND hwnd, unsigned message, uintptr_t wParam,
                                          intptr_t lParam) {
  auto* self = WindowOwner<SetupDialog>(hwnd, message, lParam);
  // Panels keep the font the table gives them, as every control does.
  if (message == WM_SETFONT) {
    SetPropW(hwnd, L"VoxaFont", reinterpret_cast<HANDLE>(wParam));
    return 0;
  }
  if (message == WM_GETFONT) return reinterpret_cast<intptr_t>(GetPropW(hwnd, L"VoxaFont"));
  if (message == WM_NCDESTROY) RemovePropW(hwnd, L"VoxaFont");
  if (self) {
    switch (message) {
      case WM_COMMAND:
      case WM_NOTIFY:
      case WM_DRAWITEM:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN: {
        intptr_t result = 0;
        if (self->Message(message, wParam, lParam, result)) return result;
        return SendMessageW(self->dialog_, message, wParam, lParam);
      }
      case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        Item* c = self->Find(hwnd);
        FillRect(reinterpret_cast<HDC>(wParam), &r,
                 c && c->ownColour ? static_cast<HBRUSH>(c->brush) : GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(reinterpret_cast<HDC>(wParam), &r, BDR_RAISEDINNER, BF_RECT);
        return 1;
      }
      case WM_LBUTTONUP:
        if (Item* c = self->Find(hwnd); c && self->events.click) self->events.click(c->row->name);
        return 0;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Every other control: the keys and mouse-ups the program answers.
intptr_t __stdcall SetupDialog::ControlProc(HWND hwnd, unsigned message, uintptr_t wParam,
                                            intptr_t lParam, uintptr_t, uintptr_t data) {
  auto* self = reinterpret_cast<SetupDialog*>(data);
  if (Item* c = self->Find(hwnd); c && !self->updating_) {
    const std::u16string name = c->row->name;
    switch (message) {
      case WM_CHAR:
        if (c->row->kind == voxa::ControlKind::Edit && self->events.keyPress &&
            !self->events.keyPress(name, char16_t(wParam), self->CaretPosition(name)))
          return 0;
        break;
      case WM_KEYUP:
        if (self->events.keyUp) self->events.keyUp(name, int(wParam));
        break;
      case WM_LBUTTONUP: {
        const intptr_t r = DefSubclassProc(hwnd, message, wParam, lParam);
        if (self->events.mouseUp) self->events.mouseUp(name);
        return r;
      }
    }
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace win
