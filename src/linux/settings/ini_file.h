#pragma once
// The settings file's INI rules (core/settings/ini_file.h) in Qt's types.
// A small INI file reader and writer with the rules the settings file relies
// on: section and key names matched without regard to case, blanks around a
// value dropped, one pair of enclosing double quotes removed, at most 2047
// characters returned, defaults for missing keys and unconvertible numbers.
//
// The rules work on the file's text in WTF-8: UTF-8, except that a UTF-16
// unit without its partner is written as its own three-byte sequence. The
// stored password is made of complemented UTF-16 units, which may be lone
// surrogates, and they must come back exactly as written. A file saved by a
// Windows editor (UTF-16 or UTF-8 with a byte-order mark, or Windows-1252)
// reads as the same text, and a write keeps its encoding and line ends.
//
// An object reads its file once, at its first read or write, and keeps the
// bytes. Every write changes the one line and replaces the whole file through
// a temporary file in the same folder, so the file on disk is always either
// the old or the new version; a write that fails leaves the old file as it
// was. Reading and writing cost time and memory in proportion to the file's
// size.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <utility>

#include "core/settings/ini_file.h"
#include "platform/posix_file_system.h"

QByteArray EncodeWtf8(const QString& text);
// Bytes that are not WTF-8 read as U+FFFD.
QString DecodeWtf8(const QByteArray& bytes);

// The format's rules on file contents held in memory.
namespace IniText {
// The value of `key` in `section` as stored (blanks around it dropped), or
// nothing when the key is missing. The first matching section and key count.
std::optional<QString> Find(const QByteArray& content, const QString& section, const QString& key);
// Find for each of `keys` in `section`, with one pass over the content.
QList<std::optional<QString>> FindEach(const QByteArray& content, const QString& section,
                                       const QStringList& keys);
// `content` with `key` in `section` set to `value`: an existing key keeps its
// line's place and spelling; a new key goes after the last entry of its
// section; a missing section is added at the end. Every other line is kept
// byte for byte.
QByteArray Assign(const QByteArray& content, const QString& section, const QString& key,
                  const QString& value);
}  // namespace IniText

class TIniFile {
 public:
  // Longest text a read returns, in UTF-16 units.
  static constexpr qsizetype kMaxValueLength = 2047;

  explicit TIniFile(QString fileName);
  ~TIniFile();
  const QString& FileName() const { return fileName_; }

  // Looks up `keys` of `section` in one pass over the file; later reads of
  // exactly these names take their values from it. Reading many keys of a
  // large file then costs one pass rather than one per key.
  void Prefetch(const QString& section, const QStringList& keys) const;

  QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
  int32_t ReadInteger(const QString& section, const QString& key, int32_t defaultValue) const;
  bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

  // Each raises ProgramError("Unable to write to <file name>") when the file
  // cannot be written, or when it exists but cannot be read or is not a
  // regular file; the file then stays as it was.
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int32_t value);
  void WriteBool(const QString& section, const QString& key, bool value);

 private:
  QString fileName_;
  PosixFileSystem files_;
  std::unique_ptr<voxa::TIniFile> file_;
};
