#pragma once
// The files and folders the program reads and writes, on Windows: the
// settings file, replaced in one step on every write, the settings folder,
// and the program's own folder.

#include <string>

namespace win {

enum class FileRead {
  Read,
  Missing,     // neither the file nor its folder is there
  Unreadable,  // there, but not a regular file or not readable
};

class FileSystem {
 public:
  // The whole file into `bytes` (emptied otherwise). A pipe, a device or a
  // folder is Unreadable at once, without waiting on it.
  static FileRead ReadFile(const std::wstring& path, std::string& bytes);
  // Writes `bytes` beside the file and moves them over it in one step, so
  // the file is always either the old or the new version, the new one on
  // the disk. False when that failed; the old file then stays as it was.
  static bool Replace(const std::wstring& path, const std::string& bytes);
  static bool IsFile(const std::wstring& path);
  static bool Exists(const std::wstring& path);
  // Makes every missing folder of `path`; the new ones take the permissions
  // of the folder they are made in, as Windows gives them (the settings
  // folder is shared by every user of the machine). False on failure.
  static bool MakeFolders(const std::wstring& path);
  // Copies a file; false on failure, and an existing target is kept.
  static bool Copy(const std::wstring& from, const std::wstring& to);
  // `path` when it names a regular file. Windows matches names without
  // regard to case, so "graphic.bmp" finds "Graphic.bmp" by itself.
  static std::wstring ResolveFile(const std::wstring& path);
};

}  // namespace win
