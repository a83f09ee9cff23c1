#pragma once
// The files and folders the program reads and writes: the settings file,
// the settings folder with its preset pictures, and where the program and
// the user's settings live. Paths are UTF-16 as the program builds them; a
// "\" in them is a path separator.

#include <optional>
#include <string>
#include <string_view>

#include "core/base/text_encoding.h"

namespace voxa {

enum class FileRead {
  Read,
  Missing,     // neither the file nor its folder is there
  Unreadable,  // there, but not a regular file or not readable
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The whole regular file into `bytes` (emptied otherwise). Never blocks on
  // something that is not a regular file (a FIFO, a device).
  virtual FileRead ReadFile(const std::u16string& path, std::string& bytes) = 0;
  // Replaces the file with `bytes` as one step: afterwards the file on disk
  // is either the old or the new version, and the new one is on the disk.
  // False when that failed; the old file then stays as it was.
  virtual bool ReplaceFile(const std::u16string& path, const std::string& bytes) = 0;

  virtual bool IsFile(const std::u16string& path) = 0;
  virtual bool Exists(const std::u16string& path) = 0;
  // Makes every missing folder of `path`, readable by its owner alone; the
  // folders that exist keep their permissions. False on failure.
  virtual bool MakeFolders(const std::u16string& path) = 0;
  // Copies a file; false on failure (an existing target is kept).
  virtual bool CopyFile(const std::u16string& from, const std::u16string& to) = 0;

  // The folder of the running executable, ending with a separator.
  virtual std::u16string ExecutableFolder() = 0;
  // The folder the platform keeps for application settings, without a
  // trailing separator; empty when the platform cannot tell it.
  virtual std::u16string CommonAppDataFolder() = 0;

  // Text files as this system spells them. The ANSI code page is the one
  // that Windows editors and the system's own profile functions use for a
  // file without a byte-order mark; a system without one reads Windows-1252.
  virtual std::u16string DecodeAnsi(std::string_view bytes) = 0;
  // Nothing when some unit has no form of its own in the code page.
  virtual std::optional<std::string> EncodeAnsi(std::u16string_view text) = 0;
  // How the program writes a text file it makes here.
  virtual TextFileHabit NewTextFiles() = 0;
};

}  // namespace voxa
