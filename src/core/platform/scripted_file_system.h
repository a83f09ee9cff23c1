#pragma once
// A FileSystem for tests, held in memory: files by path, folders, and
// failures to order.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/platform/file_system.h"

namespace voxa {

class ScriptedFileSystem : public FileSystem {
 public:
  FileRead ReadFile(const std::u16string& path, std::string& bytes) override;
  bool ReplaceFile(const std::u16string& path, const std::string& bytes) override;
  bool IsFile(const std::u16string& path) override { return files.count(Normal(path)) > 0; }
  bool Exists(const std::u16string& path) override;
  bool MakeFolders(const std::u16string& path) override;
  bool CopyFile(const std::u16string& from, const std::u16string& to) override;
  std::u16string ExecutableFolder() override { return executableFolder; }
  std::u16string CommonAppDataFolder() override { return commonAppDataFolder; }
  // Windows-1252 stands for the system's ANSI code page.
  std::u16string DecodeAnsi(std::string_view bytes) override { return DecodeWindows1252(bytes); }
  std::optional<std::string> EncodeAnsi(std::u16string_view text) override {
    return EncodeWindows1252(text);
  }
  TextFileHabit NewTextFiles() override { return textFiles; }

  // Paths with "\" and "/" alike, repeated separators as one, and no
  // trailing separator, as the file system reads them.
  static std::u16string Normal(const std::u16string& path);

  std::map<std::u16string, std::string> files;  // by Normal path
  std::set<std::u16string> folders;             // by Normal path
  std::set<std::u16string> unreadable;          // reads fail as Unreadable
  bool writesFail = false;                      // every ReplaceFile fails
  int writesLeft = -1;                          // after this many, writes fail
  std::u16string executableFolder = u"/opt/voxa/";
  std::u16string commonAppDataFolder = u"/home/user/.config";
  std::vector<std::u16string> writes;  // paths replaced, in order
  TextFileHabit textFiles = TextFileHabit::Unix;
};

}  // namespace voxa
