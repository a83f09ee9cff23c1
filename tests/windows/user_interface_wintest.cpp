// Message boxes, the password prompt, the colour and file dialogs, the shell
// and the process end, under wine, driven as a user would drive them.
#include "windows/user_interface.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "dialog_driver.h"
#include "windows/top_window.h"

using namespace win;
using namespace test;
using namespace std::string_literals;

namespace {

// A shown window of ours that has become the active one.
class ActiveOwner {
 public:
  // Activation arrives through messages, so the constructor pumps them until the window is active
  // or five seconds have passed. It doesn't report a timeout; the tests notice by comparing
  // owners.
  ActiveOwner() {
    window_.Show();
    SetForegroundWindow(window_.Handle());
    ULONGLONG end = GetTickCount64() + 5000;
    TopWindow::RunUntil(
        [&] { return GetActiveWindow() == window_.Handle() || GetTickCount64() > end; });
  }
  HWND Handle() const { return window_.Handle(); }

 private:
  TopWindow window_{L"Voxa box owner"};
};

}  // namespace

// A filter is a run of name and pattern pairs. With an even number of parts two NULs close the
// list; the third case ends in a name without a pattern and gets three, the extra one standing for
// the empty pattern. An empty filter stays empty.
TEST(SystemFilter, TurnsBarsIntoNulsAndEndsWithTwo) {
  struct Case {
    std::wstring in, out;
  } cases[] = {
      {L"Background Graphic (*.jpg; *.bmp)|*jpg;*bmp;*BMP;*JPG | Background Graphic "
       L"(*.bmp)|*bmp;*BMP  | Background Graphic (*.jpg) | *jpg; *JPG",
       L"Background Graphic (*.jpg; *.bmp)\0*jpg;*bmp;*BMP;*JPG \0 Background "
       L"Graphic (*.bmp)\0*bmp;*BMP  \0 Background Graphic (*.jpg) \0 *jpg; "
       L"*JPG\0\0"s},
      {L"Pictures|*.bmp", L"Pictures\0*.bmp\0\0"s},
      {L"Pictures|*.bmp|All", L"Pictures\0*.bmp\0All\0\0\0"s},
      {L"", L""},
  };
  // The s suffix keeps the NULs inside the expected strings, so the comparison covers the full
  // length, closing NULs included.
  for (const Case& c : cases) EXPECT_EQ(SystemFilter(c.in), c.out);
}

TEST(MessageBoxes, ShowTheExactCaptionAndTextWithOneOkButtonOwnedByTheActiveWindow) {
  struct Case {
    bool error;
    std::wstring text, caption;
  } cases[] = {
      {false, L"Start error", L" Peak Level Meter Error"},
      {true, L"Unable to write to C:\\x\\voxa.ini.", L"Corvane Voice Meter"},
  };
  ActiveOwner owner;
  ASSERT_EQ(GetActiveWindow(), owner.Handle());
  UserInterface ui;
  // The first lambda blocks inside the modal box, while the second receives the box's window and
  // must close it.
  for (const Case& c : cases) {
    std::wstring caption, text;
    HWND boxOwner = nullptr;
    size_t buttons = 0, icons = 0;
    WithUser(
        [&] {
          if (c.error)
            ui.ErrorReport(c.text, c.caption);
          else
            ui.ShowMessage(c.text, c.caption);
        },
        [&](HWND box) {
          // Without a box the results keep their empty starting values, and the checks after
          // WithUser fail.
          if (!box) return;
          caption = TextOf(box);
          text = TextOf(GetDlgItem(box, 0xFFFF));  // the box's text control
          boxOwner = GetWindow(box, GW_OWNER);
          buttons = Children(box, L"Button").size();
          // A static counts only if its style allows an icon and it really holds one, so an icon
          // control left empty isn't counted.
          for (HWND s : Children(box, L"Static"))
            if ((GetWindowLongPtrW(s, GWL_STYLE) & SS_ICON) && SendMessageW(s, STM_GETICON, 0, 0))
              ++icons;
          // Pressing OK ends the box, so everything must be read before this.
          Press(box, IDOK);
        });
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(boxOwner, owner.Handle());
    EXPECT_EQ(buttons, 1u);
    EXPECT_EQ(icons, c.error ? 1u : 0u);
  }
}

TEST(PasswordPrompt, HidesTheEntryAndGivesTheAnswerOnlyOnOk) {
  struct Case {
    const wchar_t* typed;
    int button;
    bool result;
    std::wstring value;
  } cases[] = {
      {L"s3cret Pass", IDOK, true, L"s3cret Pass"},
      {L"", IDOK, true, L""},
      {L"typed", IDCANCEL, false, L"before"},
  };
  ActiveOwner owner;
  UserInterface ui;
  for (const Case& c : cases) {
    // The value starts as "before" to show that Cancel leaves it alone. OK with an empty entry
    // must still return true and replace it with an empty string, so an empty answer differs from
    // a cancelled one.
    std::wstring value = L"before", caption, prompt;
    bool result = false, hidden = false;
    HWND promptOwner = nullptr;
    WithUser(
        [&] {
          result = ui.InputQuery(L"LOCK Settings", L"Enter password required to unlock", value);
        },
        [&](HWND dialog) {
          if (!dialog) return;
          caption = TextOf(dialog);
          promptOwner = GetWindow(dialog, GW_OWNER);
          auto labels = Children(dialog, L"Static");
          if (!labels.empty()) prompt = TextOf(labels[0]);
          auto entries = Children(dialog, L"Edit");
          // With no entry box, or more than one, hidden stays false and the test fails.
          if (entries.size() == 1) {
            hidden = GetWindowLongPtrW(entries[0], GWL_STYLE) & ES_PASSWORD;
            SendMessageW(entries[0], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.typed));
          }
          Press(dialog, c.button);
        });
    EXPECT_EQ(caption, L"LOCK Settings");
    EXPECT_EQ(prompt, L"Enter password required to unlock");
    EXPECT_TRUE(hidden);
    EXPECT_EQ(promptOwner, owner.Handle());
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(value, c.value);
  }
}

TEST(ColourDialog, OpensWithTheColourLastPicked) {
  constexpr int kRed = 706, kGreen = 707, kBlue = 708;  // the dialog's own boxes
  UserInterface ui;
  // A starting colour other than black shows that the dialog doesn't open with the caller's value:
  // the boxes read 0,0,0.
  uint32_t colour = 0x123456;
  std::wstring shownFirst, shownSecond;
  WithUser([&] { EXPECT_TRUE(ui.PickColour(colour)); },
           [&](HWND dialog) {
             if (!dialog) return;
             shownFirst = TextOf(GetDlgItem(dialog, kRed)) + L"," +
                          TextOf(GetDlgItem(dialog, kGreen)) + L"," +
                          TextOf(GetDlgItem(dialog, kBlue));
             SendMessageW(GetDlgItem(dialog, kRed), WM_SETTEXT, 0, LPARAM(L"200"));
             SendMessageW(GetDlgItem(dialog, kGreen), WM_SETTEXT, 0, LPARAM(L"100"));
             SendMessageW(GetDlgItem(dialog, kBlue), WM_SETTEXT, 0, LPARAM(L"50"));
             Press(dialog, IDOK);
           });
  EXPECT_EQ(shownFirst, L"0,0,0");  // black the first time
  // Red 200 is 0xC8, green 100 is 0x64 and blue 50 is 0x32. Red sits in the low byte, which gives
  // 0x3264C8.
  EXPECT_EQ(colour, 0x3264C8u);     // 0x00BBGGRR
  uint32_t again = 0x123456;
  // The same ui opens the dialog again. It must show the earlier pick, 200,100,50, and not the
  // colour held in again.
  WithUser([&] { EXPECT_FALSE(ui.PickColour(again)); },
           [&](HWND dialog) {
             if (!dialog) return;
             shownSecond = TextOf(GetDlgItem(dialog, kRed)) + L"," +
                           TextOf(GetDlgItem(dialog, kGreen)) + L"," +
                           TextOf(GetDlgItem(dialog, kBlue));
             Press(dialog, IDCANCEL);
           });
  EXPECT_EQ(shownSecond, L"200,100,50");
  EXPECT_EQ(again, 0x123456u);  // a cancelled dialog changes nothing
}

TEST(FileDialog, ListsTheFilterStartsInTheFolderAndAddsTheDefaultExtension) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // GetTempPathW ends its path with a backslash, so the folder name can follow directly. The
  // closing backslash here lets the expected path be folder plus file name.
  std::wstring folder = std::wstring(temp) + L"voxa-file-dialog\\";
  // The result isn't checked because the folder may remain from an earlier run.
  CreateDirectoryW(folder.c_str(), nullptr);
  FileDialogRequest request{
      L"Background Graphic (*.jpg; *.bmp)|*jpg;*bmp;*BMP;*JPG | Background Graphic "
      L"(*.bmp)|*bmp;*BMP  | Background Graphic (*.jpg) | *jpg; *JPG",
      folder, L"bmp"};
  UserInterface ui;
  std::wstring path;
  bool picked = false;
  std::vector<std::wstring> types;
  WithUser([&] { picked = ui.ChooseFile(request, path); },
           [&](HWND dialog) {
             if (!dialog) return;
             // The list shows only the names of the filter's pairs, so six parts between bars give
             // three items.
             HWND typeList = GetDlgItem(dialog, 0x470);  // cmb1, the file types
             LRESULT n = SendMessageW(typeList, CB_GETCOUNT, 0, 0);
             for (LRESULT i = 0; i < n; ++i) {
               wchar_t item[256] = {};
               SendMessageW(typeList, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
               types.push_back(item);
             }
             // The name box: cmb13 in the explorer-style dialog, edt1 in older ones.
             HWND name = GetDlgItem(dialog, 0x47c);
             // The newer control is tried first, and the older id serves only when that one is
             // absent.
             if (!name) name = GetDlgItem(dialog, 0x480);
             SendMessageW(name, WM_SETTEXT, 0, LPARAM(L"sunrise"));
             Press(dialog, IDOK);
           });
  EXPECT_TRUE(picked);
  // Spaces around the bars belong to the names and are kept, as in the leading space of the second
  // item.
  EXPECT_EQ(types, (std::vector<std::wstring>{L"Background Graphic (*.jpg; *.bmp)",
                                              L" Background Graphic (*.bmp)",
                                              L" Background Graphic (*.jpg) "}));
  // The typed name has no extension, so "sunrise" gains the request's "bmp". Nothing here creates
  // the file, so the dialog must accept a name that doesn't exist yet.
  EXPECT_EQ(path, folder + L"sunrise.bmp");
}

TEST(Shell, ReportsAMissingFileAsAFailure) {
  UserInterface ui;
  // The result follows ShellExecute's convention, where values above 32 mean success.
  EXPECT_LE(ui.ShellOpen(L"C:\\no such folder\\Help\\index.html"), 32);
}

TEST(Folders, CommonApplicationDataAndTheProgramsOwnFolder) {
  EXPECT_EQ(UserInterface::CommonAppDataFolder(), L"C:\\ProgramData");
  std::wstring exe = UserInterface::ExeFolder();
  ASSERT_FALSE(exe.empty());
  // ExeFolder ends with a backslash, unlike CommonAppDataFolder above, so a file name can be
  // appended to it directly.
  EXPECT_EQ(exe.back(), L'\\');
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  // The test program's full path must begin with the folder.
  EXPECT_EQ(std::wstring(path).rfind(exe, 0), 0u);
}

// EndProcess would end the test run itself, so the test starts a second copy of this program with
// --end-process, which wmain handles before any test runs.
TEST(EndProcess, EndsAtOnceWithExitCodeZero) {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // The quotes keep a path with spaces as one argument. CreateProcessW may write to its command
  // line, so it gets a modifiable string.
  std::wstring command = L"\"" + std::wstring(exe) + L"\" --end-process";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &si, &pi));
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
  // Starting at 99 keeps a failed query from looking like exit code 0.
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(code, 0u);
}

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && std::wstring(argv[1]) == L"--end-process") {
    UserInterface::EndProcess();
    // Should EndProcess return, code 3 would make the parent's check for 0 fail.
    return 3;  // never reached: the end is immediate
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
