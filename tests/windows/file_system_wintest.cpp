// The settings file's reads and one-step replacements, the settings folder
// and the copies of the preset pictures, on wine's file system.
#include "windows/file_system.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

using namespace win;
using namespace std::string_literals;

namespace {

// Gives each test a folder of its own under the temporary folder. root_ ends in a backslash, so
// Path only appends the name.
class Folder : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    root_ = std::wstring(temp) + L"voxa-files-" + std::to_wstring(GetTickCount64()) + L"\\";
    // Creation fails when the folder exists already, so two tests that got the same tick count
    // stop here instead of sharing files.
    ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
  }
  void TearDown() override {
    std::wstring from = root_ + L'\0';  // a list of one, ended by a second NUL
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // Without this flag the shell could ask for confirmation and hold up the run.
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
  }
  std::wstring Path(const std::wstring& name) const { return root_ + name; }
  // Writes through the Replace under test, so the other tests rely on it too. A failed assertion
  // leaves only this helper; the calling test goes on.
  void Write(const std::wstring& name, const std::string& bytes) {
    ASSERT_TRUE(FileSystem::Replace(Path(name), bytes));
  }
  // Lists everything in the folder, so a temporary file left by a replacement would show up in the
  // comparison.
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((root_ + L"*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      // The s suffix makes these comparisons of text; against a plain literal, two pointers would
      // be compared.
      if (d.cFileName != L"."s && d.cFileName != L".."s) names.push_back(d.cFileName);
    } while (FindNextFileW(h, &d));
    FindClose(h);
    return names;
  }
  std::wstring root_;
};

}  // namespace

TEST_F(Folder, ReadsWhatItWroteByteForByte) {
  // The s suffix keeps the bytes behind the NUL, where a plain literal would be cut. The bytes
  // after it are not valid UTF-8, so a text conversion on the way would show.
  const std::string bytes = "[Input]\r\nDevice=1\r\n\0\xFF\xFE tail"s;
  Write(L"voxa.ini", bytes);
  std::string read = "old";
  EXPECT_EQ(FileSystem::ReadFile(Path(L"voxa.ini"), read), FileRead::Read);
  EXPECT_EQ(read, bytes);
  Write(L"empty.ini", "");
  // An empty file counts as read, not as missing, and must clear the text of the read before.
  EXPECT_EQ(FileSystem::ReadFile(Path(L"empty.ini"), read), FileRead::Read);
  EXPECT_EQ(read, "");
}

TEST_F(Folder, TellsMissingFromUnreadable) {
  // Starts with a value so that the check below proves a missing file empties the output.
  std::string read = "old";
  EXPECT_EQ(FileSystem::ReadFile(Path(L"none.ini"), read), FileRead::Missing);
  EXPECT_EQ(read, "");
  EXPECT_EQ(FileSystem::ReadFile(Path(L"no folder\\voxa.ini"), read), FileRead::Missing);
  EXPECT_EQ(FileSystem::ReadFile(root_, read), FileRead::Unreadable);  // a folder
  // A pipe that nobody writes to: refused at once instead of waited on.
  HANDLE pipe = CreateNamedPipeW(L"\\\\.\\pipe\\voxa-settings-test", PIPE_ACCESS_DUPLEX,
                                 PIPE_TYPE_BYTE, 1, 64, 64, 0, nullptr);
  // Without the pipe the next check would test a missing name instead.
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  EXPECT_EQ(FileSystem::ReadFile(L"\\\\.\\pipe\\voxa-settings-test", read), FileRead::Unreadable);
  CloseHandle(pipe);
}

TEST_F(Folder, ReplacesInOneStepAndLeavesNothingBeside) {
  Write(L"voxa.ini", "old version");
  Write(L"voxa.ini", "new version");
  std::string read;
  FileSystem::ReadFile(Path(L"voxa.ini"), read);
  EXPECT_EQ(read, "new version");
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"voxa.ini"});
}

TEST_F(Folder, AFailedReplacementKeepsTheOldFile) {
  Write(L"voxa.ini", "old version");
  // Provokes a refusal. The result is kept in `replaced`, because the test accepts either outcome
  // as long as the content matches it.
  SetFileAttributesW(Path(L"voxa.ini").c_str(), FILE_ATTRIBUTE_READONLY);
  bool replaced = FileSystem::Replace(Path(L"voxa.ini"), "new version");
  SetFileAttributesW(Path(L"voxa.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
  std::string read;
  FileSystem::ReadFile(Path(L"voxa.ini"), read);
  // Where the system lets a read-only file be replaced, the new version is
  // whole; where not, the old one stays. Never a mix, never a leftover.
  EXPECT_EQ(read, replaced ? "new version" : "old version");
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"voxa.ini"});

  EXPECT_FALSE(FileSystem::Replace(Path(L"no folder\\voxa.ini"), "x"));
  CreateDirectoryW(Path(L"a folder").c_str(), nullptr);
  // A folder in the target's place is refused and must survive as a folder.
  EXPECT_FALSE(FileSystem::Replace(Path(L"a folder"), "x"));
  EXPECT_TRUE(FileSystem::Exists(Path(L"a folder")));
  EXPECT_FALSE(FileSystem::IsFile(Path(L"a folder")));
}

TEST_F(Folder, MakesEveryMissingFolder) {
  // Two levels are missing here, and the path may end in a backslash or not.
  EXPECT_TRUE(FileSystem::MakeFolders(Path(L"Fernhollow\\Corvane\\")));
  EXPECT_TRUE(FileSystem::Exists(Path(L"Fernhollow\\Corvane")));
  EXPECT_FALSE(FileSystem::IsFile(Path(L"Fernhollow\\Corvane")));
  EXPECT_TRUE(FileSystem::MakeFolders(Path(L"Fernhollow\\Corvane")));  // there already
  Write(L"plain", "a file");
  // A plain file blocks the path both as its last part and further up.
  EXPECT_FALSE(FileSystem::MakeFolders(Path(L"plain")));
  EXPECT_FALSE(FileSystem::MakeFolders(Path(L"plain\\below")));
}

TEST_F(Folder, CopiesAndKeepsAnExistingTarget) {
  Write(L"Basic.bmp", "preset");
  EXPECT_TRUE(FileSystem::Copy(Path(L"Basic.bmp"), Path(L"copy.bmp")));
  std::string read;
  FileSystem::ReadFile(Path(L"copy.bmp"), read);
  EXPECT_EQ(read, "preset");
  Write(L"mine.bmp", "the user's own");
  // The target exists, so the copy must fail and leave its content alone.
  EXPECT_FALSE(FileSystem::Copy(Path(L"Basic.bmp"), Path(L"mine.bmp")));
  FileSystem::ReadFile(Path(L"mine.bmp"), read);
  EXPECT_EQ(read, "the user's own");
  EXPECT_FALSE(FileSystem::Copy(Path(L"none.bmp"), Path(L"other.bmp")));
}

TEST_F(Folder, ResolvesANameWrittenInAnotherCase) {
  Write(L"Graphic.bmp", "picture");
  EXPECT_EQ(FileSystem::ResolveFile(Path(L"Graphic.bmp")), Path(L"Graphic.bmp"));
  // Only a hit is required: which spelling comes back is left open, unlike for the exact name
  // above.
  EXPECT_FALSE(FileSystem::ResolveFile(Path(L"graphic.bmp")).empty());
  EXPECT_EQ(FileSystem::ResolveFile(Path(L"none.bmp")), L"");
  EXPECT_EQ(FileSystem::ResolveFile(root_), L"");
}
