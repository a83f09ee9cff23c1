#pragma once
// What the program shows or asks outside its own windows: message boxes,
// the password prompt, the colour and file dialogs, the shell, the common
// application-data folder and the immediate end of the process.

#include <cstdint>
#include <string>

struct HWND__;
typedef HWND__* HWND;

namespace win {

struct FileDialogRequest {
  // "description|patterns|description|patterns", as the program writes it.
  std::wstring filter;
  std::wstring initialFolder;
  std::wstring defaultExtension;
};

// How the user writes numbers, from the user's locale.
struct NumberFormat {
  wchar_t decimalPoint = L'.';
  wchar_t groupSeparator = L',';
  wchar_t minusSign = L'-';
  wchar_t plusSign = L'+';
};

// The filter in the system's form: each description and pattern list ended
// by a NUL, the whole ended by a second NUL. Text after the last "|" that has
// no partner is kept as a description with an empty pattern list.
std::wstring SystemFilter(const std::wstring& filter);

class UserInterface {
 public:
  // Boxes and dialogs are owned by this window while it is active, else by
  // whatever window of ours is active (see Owner).
  explicit UserInterface(HWND fallbackOwner = nullptr) : fallbackOwner_(fallbackOwner) {}
  void SetFallbackOwner(HWND window) { fallbackOwner_ = window; }

  // Modal box with exactly this caption and text and one OK button.
  void ShowMessage(const std::wstring& text, const std::wstring& caption);
  // The same with an error icon: the report of an error no handler caught.
  void ErrorReport(const std::wstring& text, const std::wstring& caption);
  // Modal prompt: `prompt` above one entry that hides what is typed, OK and
  // Cancel. False when cancelled, and `value` stays as it was.
  bool InputQuery(const std::wstring& caption, const std::wstring& prompt, std::wstring& value);
  // The colour dialog, opening with the colour last picked in it (black the
  // first time). On OK stores the pick in `colour` as 0x00BBGGRR.
  bool PickColour(uint32_t& colour);
  // The file-open dialog; on OK stores the full path. A typed name need not
  // exist; one without an extension gets the default extension.
  bool ChooseFile(const FileDialogRequest& request, std::wstring& path);
  // ShellExecuteW "open" with SW_SHOWNORMAL; its result (above 32 is success).
  intptr_t ShellOpen(const std::wstring& target);
  // ShellExecuteW "explore" with SW_SHOW; its result.
  intptr_t ShellExplore(const std::wstring& folder);
  // SHGetFolderPathW(CSIDL_COMMON_APPDATA), without a trailing separator;
  // empty when the system cannot tell it. The folder is not created.
  static std::wstring CommonAppDataFolder();
  // The folder of the running program, ending with a separator.
  static std::wstring ExeFolder();
  // The user's decimal point, digit grouping and signs; a sign the locale
  // leaves empty (the plus sign in most) stays at its usual character.
  static NumberFormat UserNumberFormat();
  // Ends the process at once with exit code 0; nothing else runs.
  [[noreturn]] static void EndProcess();

  // The owner for a box: the active window, else the fallback.
  HWND Owner() const;

 private:
  HWND fallbackOwner_;
  uint32_t lastColour_ = 0;  // black until the user picks one
  unsigned long customColours_[16] = {};  // COLORREF, the dialog's custom colours
};

}  // namespace win
