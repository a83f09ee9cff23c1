// What Explorer, the Start menu and the uninstall list read from voxa.exe:
// its icon, the voice box at every size Windows shows, and its version
// resource with the project's version, read back from the built program.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>
#include <string>

#include "windows/resource_ids.h"

namespace {

// Under wine, drive Z: stands for the Unix root, so a build path such as /out/voxa.exe becomes
// Z:\out\voxa.exe. Each char is widened by itself, which suits ASCII paths.
std::wstring ProgramPath() {
  std::wstring path = L"Z:";
  for (const char* c = VOXA_EXE; *c; ++c) path += *c == '/' ? L'\\' : wchar_t(*c);
  return path;
}

// The icon group's directory as the resource holds it.
#pragma pack(push, 2)
struct GroupEntry {
  // One byte can't hold 256, so that size is stored as 0.
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  // Packed to 2, an entry ends here at 14 bytes. Default alignment would pad it to 16, and each
  // entry after the first would be read from the wrong place.
  WORD id;
};
struct GroupHeader {
  WORD reserved, type, count;
};
#pragma pack(pop)

// Owns the mapped program. Pointers from LockResource lead into this mapping, so the Program must
// outlive them.
struct Program {
  // Loaded as data, the executable is mapped for its resources without running its code. A failure
  // leaves module null, which the test checks.
  HMODULE module = LoadLibraryExW(ProgramPath().c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ~Program() {
    if (module) FreeLibrary(module);
  }
};

// The icon drawn at `size` over a green ground, as 0x00RRGGBB by row.
std::vector<uint32_t> Drawn(HICON icon, int size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size;
  // A negative height puts the top row first, so pixel (x, y) is at y * size + x.
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  auto* pixels = static_cast<uint32_t*>(bits);
  std::fill(pixels, pixels + size * size, 0x00008000u);
  DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  // GDI may batch its drawing. The flush finishes it before the pixels are read straight from
  // memory.
  GdiFlush();
  // The copy comes before DeleteObject, which frees the memory behind bits.
  std::vector<uint32_t> drawn(pixels, pixels + size * size);
  // A bitmap can't be deleted while a DC holds it, so the old one goes back first.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return drawn;
}

}  // namespace

TEST(ProgramResources, TheIconIsTheVoiceBoxAtEverySizeWindowsShows) {
  Program program;
  ASSERT_NE(program.module, nullptr) << GetLastError();
  HRSRC found = FindResourceW(program.module, MAKEINTRESOURCEW(VOXA_PROGRAM_ICON),
                              MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
  ASSERT_NE(found, nullptr);
  const auto* group = static_cast<const GroupHeader*>(LockResource(LoadResource(program.module, found)));
  ASSERT_NE(group, nullptr);
  std::set<int> sizes;
  // The entries follow the 6-byte header directly.
  const auto* entries = reinterpret_cast<const GroupEntry*>(group + 1);
  for (int i = 0; i < group->count; ++i) {
    // The set ignores order and repeats: it checks which sizes exist, not how many entries there
    // are.
    sizes.insert(entries[i].width == 0 ? 256 : entries[i].width);
    EXPECT_EQ(entries[i].bitCount, 32) << "with its see-through corners";
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64, 256}));

  auto icon = static_cast<HICON>(
      LoadImageW(program.module, MAKEINTRESOURCEW(VOXA_PROGRAM_ICON), IMAGE_ICON, 32, 32, 0));
  ASSERT_NE(icon, nullptr);
  const std::vector<uint32_t> drawn = Drawn(icon, 32);
  DestroyIcon(icon);
  // Rows are 32 pixels long: at(16, 12) reads element 12 * 32 + 16 = 400.
  auto at = [&](int x, int y) { return drawn[size_t(y) * 32 + size_t(x)]; };
  // Limits rather than exact colours leave room for shading and smoothing.
  auto red = [](uint32_t c) { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) < 90 && (c & 0xFF) < 70; };
  auto dark = [](uint32_t c) { return (c >> 16 & 0xFF) < 60 && (c >> 8 & 0xFF) < 60 && (c & 0xFF) < 60; };
  EXPECT_EQ(at(0, 0), 0x00008000u) << "a rounded corner lets the ground through";
  EXPECT_TRUE(dark(at(4, 16))) << std::hex << at(4, 16) << ": the box";
  EXPECT_TRUE(red(at(16, 12))) << std::hex << at(16, 12) << ": the centre column, lit";
  EXPECT_TRUE(red(at(8, 16))) << std::hex << at(8, 16) << ": the left column, lit";
  EXPECT_TRUE(dark(at(16, 14))) << std::hex << at(16, 14) << ": between two segments";
}

TEST(ProgramResources, TheVersionResourceSaysTheProjectsVersion) {
  const std::wstring path = ProgramPath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // fixed points into data, so data must stay alive and unresized while it is read.
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // The major number fills the high word and the minor the low: 2.5 would be 0x00020005.
  EXPECT_EQ(fixed->dwFileVersionMS, DWORD(VOXA_VERSION_MAJOR) << 16 | DWORD(VOXA_VERSION_MINOR));
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));

  // A missing key gives an empty string, so the comparison below fails instead of reading through
  // null.
  auto text = [&](const wchar_t* key) {
    wchar_t* value = nullptr;
    UINT chars = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    if (!VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars) || !value)
      return std::wstring();
    return std::wstring(value);
  };
  // The - 1 leaves out the literal's closing NUL, which would otherwise count as a character and
  // make the strings differ.
  const std::wstring version(VOXA_VERSION_TEXT, VOXA_VERSION_TEXT + sizeof(VOXA_VERSION_TEXT) - 1);
  EXPECT_EQ(text(L"ProductName"), L"Corvane Voice Meter");
  EXPECT_EQ(text(L"FileDescription"), L"Corvane Voice Meter");
  EXPECT_EQ(text(L"CompanyName"), L"Fernhollow");
  EXPECT_EQ(text(L"ProductVersion"), version);
  EXPECT_EQ(text(L"FileVersion"), version);
  EXPECT_EQ(text(L"OriginalFilename"), L"voxa.exe");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text(L"LegalCopyright").rfind(L"Copyright ", 0), 0u) << testing::PrintToString(text(L"LegalCopyright"));
}
