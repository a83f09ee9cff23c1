/*
 * Puts the program's modal requests to the system and turns the answers into plain values. Boxes,
 * dialogs and shell calls take their owner from Owner at the moment of the call, so it follows the
 * active window. The password prompt is built in memory: InputQuery fills a Template, and
 * PromptProcedure writes the typed text through a pointer to InputQuery's local string. A
 * cancelled dialog returns false before its output parameter is touched. The last colour and the
 * custom colours live in the object and carry over from one PickColour to the next.
 */
#include "windows/user_interface.h"

#include "windows/win32.h"
#include <shellapi.h>
#include <shlobj.h>

#include <vector>

namespace win {

// Walks from bar to bar, ending each part with a NUL and counting parts. "Text|*.txt|All" gives
// three parts, an odd count, so "All" gets an empty pattern list before the closing NUL. Empty
// input gives an empty string without any NUL, which ChooseFile passes on as no filter at all.
std::wstring SystemFilter(const std::wstring& filter) {
  if (filter.empty()) return {};
  std::wstring out;
  size_t parts = 0;
  size_t start = 0;
  for (;;) {
    size_t bar = filter.find(L'|', start);
    out.append(filter, start, bar == std::wstring::npos ? std::wstring::npos : bar - start);
    out.push_back(L'\0');
    ++parts;
    if (bar == std::wstring::npos) break;
    start = bar + 1;
  }
  if (parts % 2) out.push_back(L'\0');  // a description without its patterns
  out.push_back(L'\0');
  return out;
}

// GetActiveWindow sees only windows of the calling thread, so the fallback is used when another
// thread or program has the active one.
HWND UserInterface::Owner() const {
  HWND active = GetActiveWindow();
  return active ? active : fallbackOwner_;
}

void UserInterface::ShowMessage(const std::wstring& text, const std::wstring& caption) {
  MessageBoxW(Owner(), text.c_str(), caption.c_str(), MB_OK);
}

void UserInterface::ErrorReport(const std::wstring& text, const std::wstring& caption) {
  MessageBoxW(Owner(), text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

namespace {

// A dialog template written out word by word, as DialogBoxIndirectParamW
// reads it: the dialog header, then each item on a four-byte boundary.
class Template {
 public:
  void Dialog(DWORD style, short items, short x, short y, short cx, short cy,
              const std::wstring& caption) {
    Dword(style);
    Dword(0);  // extended style
    Word(WORD(items));
    Word(WORD(x)), Word(WORD(y)), Word(WORD(cx)), Word(WORD(cy));
    Word(0);  // no menu
    Word(0);  // the system's dialog class
    Text(caption);
    Word(8);  // DS_SETFONT: point size, then the face
    Text(L"MS Shell Dlg");
  }
  // Items start on a four-byte boundary, which is an even count of words. With the caption "Key"
  // the header takes 29 words, so one zero word is added and the first item starts at word 30.
  // Dialog must come first, and its item count must equal the number of Item calls.
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD systemClass,
            const std::wstring& text) {
    while (words_.size() % 2) words_.push_back(0);
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    Word(WORD(x)), Word(WORD(y)), Word(WORD(cx)), Word(WORD(cy));
    Word(id);
    // 0xFFFF says that a predefined class number follows instead of a class name.
    Word(0xFFFF), Word(systemClass);
    Text(text);
    Word(0);  // no creation data
  }
  const DLGTEMPLATE* Data() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Word(WORD w) { words_.push_back(w); }
  void Dword(DWORD d) { Word(LOWORD(d)), Word(HIWORD(d)); }
  void Text(const std::wstring& s) {
    for (wchar_t c : s) Word(WORD(c));
    Word(0);
  }
  std::vector<WORD> words_;
};

constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082;
constexpr WORD kPromptId = 100, kEntryId = 101;

INT_PTR CALLBACK PromptProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // lParam is the address of InputQuery's answer, kept with the dialog for the OK branch. It
      // stays valid because the dialog is modal and InputQuery waits for it.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetFocus(GetDlgItem(dialog, kEntryId));
      return FALSE;  // the focus is set
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        auto* value = reinterpret_cast<std::wstring*>(GetWindowLongPtrW(dialog, DWLP_USER));
        HWND entry = GetDlgItem(dialog, kEntryId);
        int n = GetWindowTextLengthW(entry);
        // One place more than the length, for the NUL that GetWindowTextW writes; the resize below
        // drops it again. For "abc" the buffer holds 4 characters and the result 3.
        std::wstring text(size_t(n) + 1, L'\0');
        n = GetWindowTextW(entry, text.data(), n + 1);
        text.resize(size_t(n < 0 ? 0 : n));
        *value = std::move(text);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      // Escape and the close box also arrive as IDCANCEL, so they end the prompt the same way.
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

bool UserInterface::InputQuery(const std::wstring& caption, const std::wstring& prompt,
                               std::wstring& value) {
  Template t;
  t.Dialog(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 4, 0, 0,
           180, 63, caption);
  t.Item(SS_LEFT | SS_NOPREFIX, 8, 6, 164, 10, kPromptId, kStatic, prompt);
  t.Item(ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 19, 164, 12, kEntryId, kEdit,
         L"");
  t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 69, 41, 50, 14, IDOK, kButton, L"OK");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 122, 41, 50, 14, IDCANCEL, kButton, L"Cancel");
  std::wstring answer;
  INT_PTR r = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Data(), Owner(),
                                      PromptProcedure, reinterpret_cast<LPARAM>(&answer));
  // A dialog that could not be created returns 0 or -1, so it counts as cancelled here.
  if (r != IDOK) return false;
  value = std::move(answer);
  return true;
}

bool UserInterface::PickColour(uint32_t& colour) {
  CHOOSECOLORW c{};
  c.lStructSize = sizeof c;
  c.hwndOwner = Owner();
  c.rgbResult = lastColour_;
  c.lpCustColors = customColours_;
  c.Flags = CC_RGBINIT;
  if (!ChooseColorW(&c)) return false;
  lastColour_ = c.rgbResult & 0xFFFFFF;
  colour = lastColour_;
  return true;
}

bool UserInterface::ChooseFile(const FileDialogRequest& request, std::wstring& path) {
  std::wstring filter = SystemFilter(request.filter);
  // Zero-filled because the dialog reads this buffer as the initial file name; a leading NUL means
  // none.
  std::vector<wchar_t> file(32768, L'\0');
  OPENFILENAMEW o{};
  o.lStructSize = sizeof o;
  o.hwndOwner = Owner();
  o.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  o.nFilterIndex = 1;
  o.lpstrFile = file.data();
  o.nMaxFile = DWORD(file.size());
  o.lpstrInitialDir = request.initialFolder.empty() ? nullptr : request.initialFolder.c_str();
  o.lpstrDefExt = request.defaultExtension.empty() ? nullptr : request.defaultExtension.c_str();
  o.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  if (!GetOpenFileNameW(&o)) return false;
  path = file.data();
  // A name typed without an extension gets the default one. Windows' dialog
  // does this itself; wine's leaves the name as typed when no such file exists.
  size_t name = path.find_last_of(L"\\/");
  // Only the part after the last separator is searched for a dot. In "C:\a.b\song" the separator
  // is at 6 and the search starts at 7, so the folder's dot does not pass for an extension. An
  // existing file without an extension keeps its name, since its attributes can be read.
  name = name == std::wstring::npos ? 0 : name + 1;
  if (!request.defaultExtension.empty() && path.find(L'.', name) == std::wstring::npos &&
      GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
    path += L"." + request.defaultExtension;
  return true;
}

intptr_t UserInterface::ShellOpen(const std::wstring& target) {
  return reinterpret_cast<intptr_t>(
      ShellExecuteW(Owner(), L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

intptr_t UserInterface::ShellExplore(const std::wstring& folder) {
  return reinterpret_cast<intptr_t>(
      ShellExecuteW(Owner(), L"explore", folder.c_str(), nullptr, nullptr, SW_SHOW));
}

std::wstring UserInterface::CommonAppDataFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer) < 0)
    return {};
  buffer[MAX_PATH] = L'\0';
  return buffer;
}

std::wstring UserInterface::ExeFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    if (n == 0) return {};
    // A cut-off path reports the full buffer size, so only a smaller count proves that the whole
    // path fitted.
    if (n < buffer.size()) {
      std::wstring path(buffer.data(), n);
      // Without a separator, npos + 1 wraps to 0 and the result is empty.
      return path.substr(0, path.find_last_of(L"\\/") + 1);
    }
    buffer.resize(buffer.size() * 2);  // a long path: try again with room
  }
}

NumberFormat UserInterface::UserNumberFormat() {
  NumberFormat f;
  auto take = [](LCTYPE type, wchar_t& into) {
    wchar_t text[8] = {};
    // The returned count includes the NUL, so above 1 means there is at least one character. Only
    // the first is taken; an empty or failed answer leaves the default.
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, text, 8) > 1) into = text[0];
  };
  take(LOCALE_SDECIMAL, f.decimalPoint);
  take(LOCALE_STHOUSAND, f.groupSeparator);
  take(LOCALE_SNEGATIVESIGN, f.minusSign);
  take(LOCALE_SPOSITIVESIGN, f.plusSign);
  return f;
}

void UserInterface::EndProcess() { ExitProcess(0); }

}  // namespace win
