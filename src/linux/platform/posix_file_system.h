#pragma once
// The core's file system on a POSIX system: "\" in a path is a separator,
// the settings file is replaced through a synced temporary file. Text files
// it makes are UTF-8 with LF; one from Windows without a byte-order mark
// that is not UTF-8 reads as Windows-1252, the code page of most of them.

#include "core/platform/file_system.h"

#include <QString>

// The common application-data folder: $XDG_CONFIG_HOME, else $HOME/.config;
// empty when neither is set. No trailing separator; the folder is not created.
QString GetCommonAppDataFolder();

class PosixFileSystem : public voxa::FileSystem {
 public:
  // The executable's folder is where the running program lies, unless one is
  // given (ending with a separator): tests point it at a folder of their own.
  explicit PosixFileSystem(QString executableFolder = {}) : executableFolder_(std::move(executableFolder)) {}

  voxa::FileRead ReadFile(const std::u16string& path, std::string& bytes) override;
  bool ReplaceFile(const std::u16string& path, const std::string& bytes) override;
  bool IsFile(const std::u16string& path) override;
  bool Exists(const std::u16string& path) override;
  bool MakeFolders(const std::u16string& path) override;
  bool CopyFile(const std::u16string& from, const std::u16string& to) override;
  std::u16string ExecutableFolder() override;
  std::u16string CommonAppDataFolder() override;
  std::u16string DecodeAnsi(std::string_view bytes) override { return voxa::DecodeWindows1252(bytes); }
  std::optional<std::string> EncodeAnsi(std::u16string_view text) override {
    return voxa::EncodeWindows1252(text);
  }
  voxa::TextFileHabit NewTextFiles() override { return voxa::TextFileHabit::Unix; }
 private:
  QString executableFolder_;
};
