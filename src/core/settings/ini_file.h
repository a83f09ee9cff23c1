#pragma once
// A small INI file reader and writer with the rules the settings file relies
// on: section and key names matched without regard to case, blanks around a
// value dropped, one pair of enclosing double quotes removed, at most 2047
// units returned, defaults for missing keys and unconvertible numbers.
//
// The rules work on the file's text in WTF-8 (core/base/text_encoding.h),
// whatever encoding the file is in (core/settings/settings_text.h): the
// stored password is made of complemented UTF-16 units, which may be lone
// surrogates, and they must come back exactly as written. A write keeps the
// file's encoding and line ends; a file the program makes gets the system's
// own (UTF-8 and LF on Linux; on Windows CR LF, in the ANSI code page when
// every character fits it, else UTF-16LE with a byte-order mark).
//
// An object reads its file once, at its first read or write, and keeps the
// bytes. Every write changes the one line and replaces the whole file in one
// step, so the file on disk is always either the old or the new version; a
// write that fails leaves the old file as it was. Reading and writing cost
// time and memory in proportion to the file's size.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/text_encoding.h"
#include "core/platform/file_system.h"

namespace voxa {

// The format's rules on file contents held in memory.
namespace IniText {
// The value of `key` in `section` as stored (blanks around it dropped), or
// nothing when the key is missing. The first matching section and key count.
std::optional<std::u16string> Find(std::string_view content, std::u16string_view section,
                                   std::u16string_view key);
// Find for each of `keys` in `section`, with one pass over the content.
std::vector<std::optional<std::u16string>> FindEach(std::string_view content,
                                                    std::u16string_view section,
                                                    const std::vector<std::u16string>& keys);
// `content` with `key` in `section` set to `value`: an existing key keeps its
// line's place and spelling; a new key goes after the last entry of its
// section; a missing section is added at the end. Every other line is kept
// byte for byte. New lines end as the first line does, or in `newLineEnd`
// when it has no end.
std::string Assign(std::string_view content, std::u16string_view section, std::u16string_view key,
                   std::u16string_view value, std::string_view newLineEnd = "\n");
}  // namespace IniText

class TIniFile {
 public:
  // Longest text a read returns, in UTF-16 units.
  static constexpr size_t kMaxValueLength = 2047;

  TIniFile(FileSystem& files, std::u16string fileName)
      : files_(files), fileName_(std::move(fileName)) {}
  const std::u16string& FileName() const { return fileName_; }

  // Looks up `keys` of `section` in one pass over the file; later reads of
  // exactly these names take their values from it.
  void Prefetch(const std::u16string& section, const std::vector<std::u16string>& keys) const;

  std::u16string ReadString(const std::u16string& section, const std::u16string& key,
                            const std::u16string& defaultValue) const;
  int32_t ReadInteger(const std::u16string& section, const std::u16string& key,
                      int32_t defaultValue) const;
  bool ReadBool(const std::u16string& section, const std::u16string& key, bool defaultValue) const;

  // Each throws ProgramError("Unable to write to <file name>") when the file
  // cannot be written, or when it exists but cannot be read or is not a
  // regular file; the file then stays as it was.
  void WriteString(const std::u16string& section, const std::u16string& key,
                   const std::u16string& value);
  void WriteInteger(const std::u16string& section, const std::u16string& key, int32_t value);
  void WriteBool(const std::u16string& section, const std::u16string& key, bool value);

 private:
  const std::string& Content() const;

  FileSystem& files_;
  std::u16string fileName_;
  mutable std::optional<FileRead> state_;
  mutable std::string content_;  // WTF-8
  mutable TextEncoding encoding_ = TextEncoding::Ascii;
  mutable std::map<std::pair<std::u16string, std::u16string>, std::optional<std::u16string>>
      prefetched_;
};

}  // namespace voxa
