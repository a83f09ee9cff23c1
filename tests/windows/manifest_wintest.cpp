// The manifest every program of the build carries takes effect under wine.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cwctype>
#include <string>

TEST(Manifest, TheProgramDrawsPixelForPixelWithTheCurrentCommonControls) {
  EXPECT_TRUE(IsProcessDPIAware());
  INITCOMMONCONTROLSEX init{};
  init.dwSize = sizeof init;
  init.dwICC = ICC_STANDARD_CLASSES;
  ASSERT_TRUE(InitCommonControlsEx(&init));
  HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  ASSERT_NE(controls, nullptr);
  // The side-by-side common controls 6.0 that the manifest asks for, not the
  // old ones from the system folder. (wine's copy reports version 5 through
  // DllGetVersion, so its place tells it apart.)
  wchar_t buffer[MAX_PATH] = {};
  GetModuleFileNameW(controls, buffer, MAX_PATH);
  std::wstring path = buffer;
  std::transform(path.begin(), path.end(), path.begin(), [](wchar_t c) { return std::towlower(c); });
  EXPECT_NE(path.find(L"\\winsxs\\"), std::wstring::npos) << testing::PrintToString(path);
  EXPECT_NE(path.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
            std::wstring::npos)
      << testing::PrintToString(path);
}
