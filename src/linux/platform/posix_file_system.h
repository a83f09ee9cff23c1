#pragma once
// The core's file system on a POSIX system: "\" in a path is a separator,
// the settings file is replaced through a synced temporary file.

#include "core/platform/file_system.h"

class PosixFileSystem : public voxa::FileSystem {
 public:
  voxa::FileRead ReadFile(const std::u16string& path, std::string& bytes) override;
  bool ReplaceFile(const std::u16string& path, const std::string& bytes) override;
  bool IsFile(const std::u16string& path) override;
  bool Exists(const std::u16string& path) override;
  bool MakeFolders(const std::u16string& path) override;
  bool CopyFile(const std::u16string& from, const std::u16string& to) override;
  std::u16string ExecutableFolder() override;
  std::u16string CommonAppDataFolder() override;
};
