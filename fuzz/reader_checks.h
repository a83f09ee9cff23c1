#pragma once
// What must hold for any input to the settings-file and picture readers.
// The fuzz targets run these on every generated input; the unit tests in
// tests/hardening run them on the inputs kept from past findings. Each check
// returns the first broken rule as text, or an empty string.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/settings_text.h"
#include "platform/picture_file.h"
#include "platform/posix_file_system.h"
#include "settings/ini_file.h"

namespace reader_checks {

// A scratch folder for the runs' files, made once: on tmpfs where there is
// one, so that the save's sync costs nothing.
inline QString ScratchFolder() {
  static QTemporaryDir folder(
      (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
      QStringLiteral("/voxa-fuzz-XXXXXX"));
  if (!folder.isValid()) std::abort();
  return folder.path();
}

// Ends the run with a report when a rule is broken.
inline void Require(const std::string& broken, const char* what) {
  if (broken.empty()) return;
  std::fprintf(stderr, "%s rule broken: %s\n", what, broken.c_str());
  std::abort();
}

// ---------------------------------------------------------------------------
// Settings file.
//
// Input layout: <file content> [NUL <tail>]. The tail is either a value, or
// section SOH key SOH value. Without a tail the value is "42"; without names
// in the tail, the section and key come from the program's own names, picked
// by the content's length.

struct Name {
  const char* section;
  const char* key;
};
inline constexpr Name kSettingNames[] = {
    {"Input", "Device Name"}, {"Input", "Device"},    {"Input", "Short Name"},
    {"Form", "cal"},          {"Form", "amber"},      {"Form", "borderless"},
    {"Form", "password"},     {"Form", "decay"},      {"Form", "OnTop"},
    {"Form", "Stereo"},       {"Form", "Locked"},     {"Form", "TopColor"},
    {"Form", "BaseColor"},    {"Form", "Blend"},      {"Form", "left"},
    {"Form", "top"},          {"Form", "size"},       {"Form", "Blocks"},
    {"Form", "Vertical"},     {"Form", "Graphic"},    {"Form", "Hpos"},
    {"Form", "Vpos"},         {"Form", "MeterSize"},  {"form", "STEREO"},
};

struct SettingsInput {
  QByteArray content;
  QString section, key, value;
};

inline SettingsInput SplitSettingsInput(const uint8_t* data, size_t size) {
  const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
  SettingsInput in;
  const qsizetype nul = all.lastIndexOf('\0');
  in.content = nul < 0 ? all : all.left(nul);
  const Name& name = kSettingNames[size_t(in.content.size()) % std::size(kSettingNames)];
  in.section = QString::fromLatin1(name.section);
  in.key = QString::fromLatin1(name.key);
  in.value = QStringLiteral("42");
  if (nul >= 0) {
    const QList<QByteArray> fields = all.mid(nul + 1).split('\x01');
    if (fields.size() >= 3) {
      in.section = DecodeWtf8(fields[0]);
      in.key = DecodeWtf8(fields[1]);
      in.value = DecodeWtf8(fields.mid(2).join('\x01'));
    } else {
      in.value = DecodeWtf8(all.mid(nul + 1));
    }
  }
  return in;
}

inline bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

inline QString TrimBlanks(QString text) {
  while (!text.isEmpty() && IsBlank(text.front())) text.remove(0, 1);
  while (!text.isEmpty() && IsBlank(text.back())) text.chop(1);
  return text;
}

// Names a file can spell back: anything else (a "]" in a section, an "=" in
// a key, a line break, blanks around a name...) is written but need not be
// found again under the same name.
inline bool WellFormed(const QString& section, const QString& key) {
  const auto plain = [](const QString& name) {
    return !name.contains(u'\r') && !name.contains(u'\n') && TrimBlanks(name) == name;
  };
  return plain(section) && plain(key) && !section.contains(u']') && !key.isEmpty() &&
         !key.contains(u'=') && !key.startsWith(u'[') && !key.startsWith(u';');
}

inline std::string Show(const std::optional<QString>& text) {
  return text ? '"' + text->toStdString() + '"' : std::string("(missing)");
}

// `folder` must exist; the check writes "voxa.ini" there.
inline std::string CheckSettings(const uint8_t* data, size_t size, const QString& folder) {
  const SettingsInput in = SplitSettingsInput(data, size);

  const QString decoded = DecodeWtf8(in.content);
  if (DecodeWtf8(EncodeWtf8(decoded)) != decoded) return "decoded text does not survive a re-encode";
  QString units;
  for (qsizetype i = 0; i + 1 < in.content.size(); i += 2)
    units += QChar(char16_t(uint8_t(in.content[i]) | (uint8_t(in.content[i + 1]) << 8)));
  if (DecodeWtf8(EncodeWtf8(units)) != units) return "UTF-16 units do not survive WTF-8";

  const QByteArray after = IniText::Assign(in.content, in.section, in.key, in.value);
  if (WellFormed(in.section, in.key)) {
    QString flat = in.value;
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    const std::optional<QString> found = IniText::Find(after, in.section, in.key);
    if (found != TrimBlanks(flat))
      return "assigned value reads back as " + Show(found) + " instead of \"" +
             TrimBlanks(flat).toStdString() + '"';
    if (IniText::Assign(after, in.section, in.key, in.value) != after)
      return "assigning the same value twice changes the file";
    // A few other names per run keep the fuzzer fast; the picks move with
    // the content's length, so every name gets its turn.
    for (size_t k = 1; k <= 4; ++k) {
      const Name& other =
          kSettingNames[(size_t(in.content.size()) + 5 * k) % std::size(kSettingNames)];
      const QString section = QString::fromLatin1(other.section);
      const QString key = QString::fromLatin1(other.key);
      if (section.compare(in.section, Qt::CaseInsensitive) == 0 &&
          key.compare(in.key, Qt::CaseInsensitive) == 0)
        continue;
      const auto before = IniText::Find(in.content, section, key);
      const auto now = IniText::Find(after, section, key);
      if (before != now)
        return "assigning " + in.key.toStdString() + " changed " + key.toStdString() + " from " +
               Show(before) + " to " + Show(now);
    }
  }

  // Several keys in one pass find what each finds alone.
  {
    QStringList keys = {in.key};
    for (size_t k = 1; k <= 3; ++k)
      keys << QString::fromLatin1(
          kSettingNames[(size_t(in.content.size()) + 7 * k) % std::size(kSettingNames)].key);
    const QList<std::optional<QString>> each = IniText::FindEach(in.content, in.section, keys);
    for (qsizetype k = 0; k < keys.size(); ++k)
      if (each[k] != IniText::Find(in.content, in.section, keys[k]))
        return "FindEach gives " + Show(each[k]) + " for " + keys[k].toStdString() + " where Find gives " +
               Show(IniText::Find(in.content, in.section, keys[k]));
  }

  // The same file through TIniFile, as the program reads and writes it: the
  // rules on its text, in whichever encoding the bytes are.
  PosixFileSystem system;
  const auto encode = [&](const std::string& text, voxa::TextEncoding& encoding) {
    const std::string bytes = voxa::EncodeSettingsText(text, encoding, system).value_or(text);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
  };
  const voxa::SettingsText onDisk =
      voxa::DecodeSettingsText(std::string(in.content.constData(), size_t(in.content.size())), system);
  const QByteArray text(onDisk.text.data(), qsizetype(onDisk.text.size()));
  if (onDisk.encoding != voxa::TextEncoding::Ansi) {
    voxa::TextEncoding encoding = onDisk.encoding;
    // Only what cannot be read at all may change: an odd last byte of UTF-16.
    if (encode(onDisk.text, encoding) != in.content &&
        !(encoding == voxa::TextEncoding::Utf16Le || encoding == voxa::TextEncoding::Utf16Be))
      return "the file's bytes do not survive being read and written unchanged";
  }
  const QString path = QDir(folder).filePath(QStringLiteral("voxa.ini"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(in.content) != in.content.size())
      return "cannot write the test file";
  }
  TIniFile ini(path);
  const QString fallback = QChar(1) + QStringLiteral("default");
  const QString read = ini.ReadString(in.section, in.key, fallback);
  const std::optional<QString> stored = IniText::Find(text, in.section, in.key);
  if (!stored && read != fallback) return "missing key does not give the default";
  if (read.size() > TIniFile::kMaxValueLength) return "read longer than the limit";
  if (stored) {
    QString expected = *stored;
    if (expected.size() >= 2 && expected.front() == u'"' && expected.back() == u'"')
      expected = expected.mid(1, expected.size() - 2);
    expected.truncate(TIniFile::kMaxValueLength);
    if (read != expected) return "ReadString differs from the stored value";
  }
  const int32_t number = ini.ReadInteger(in.section, in.key, 7);
  if (!stored && number != 7) return "missing key does not give the default number";
  if (ini.ReadBool(in.section, in.key, false) != (ini.ReadInteger(in.section, in.key, 0) != 0))
    return "ReadBool disagrees with ReadInteger";
  ini.WriteString(in.section, in.key, in.value);
  QFile written(path);
  if (!written.open(QIODevice::ReadOnly)) return "written file cannot be read";
  const QByteArray assigned = IniText::Assign(text, in.section, in.key, in.value);
  voxa::TextEncoding encoding = onDisk.encoding;
  const QByteArray bytes = written.readAll();
  if (bytes != encode(assigned.toStdString(), encoding))
    return "WriteString wrote other bytes than Assign in the file's encoding";
  const voxa::SettingsText back =
      voxa::DecodeSettingsText(std::string(bytes.constData(), size_t(bytes.size())), system);
  if (QByteArray(back.text.data(), qsizetype(back.text.size())) != assigned)
    return "the written file reads back as other text than was written";
  return {};
}

// ---------------------------------------------------------------------------
// Picture files. The input is the whole file.

inline std::string CheckImage(const QImage& image, const char* what) {
  const std::string name(what);
  if (image.format() != QImage::Format_RGB32) return name + ": not RGB32";
  const int64_t w = image.width(), h = image.height();
  if (w <= 0 || h <= 0 || w > picture::kMaxSide || h > picture::kMaxSide ||
      w * h > picture::kMaxPixels)
    return name + ": size beyond the limits";
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    for (int64_t x = 0; x < w; ++x)
      if ((row[x] >> 24) != 0xFF) return name + ": pixel not opaque";
  }
  return {};
}

inline bool SamePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  const size_t rowBytes = size_t(a.width()) * 4;
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0) return false;
  return true;
}

inline std::string WritePictureFile(const QByteArray& bytes, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    return "cannot write the test file";
  return {};
}

// The bitmap reader alone, and the loader on files that begin with "BM",
// which must come to the same picture. `folder` must exist.
inline std::string CheckBitmap(const QByteArray& bytes, const QString& folder) {
  const bool bitmap = bytes.startsWith("BM");
  const std::optional<QImage> fromBitmap = picture::DecodeWindowsBitmap(bytes);
  if (fromBitmap) {
    if (!bitmap) return "a file without \"BM\" file as a bitmap";
    if (auto broken = CheckImage(*fromBitmap, "bitmap"); !broken.empty()) return broken;
    // Small enough to re-encode on every run: our writer and reader agree.
    if (int64_t(fromBitmap->width()) * fromBitmap->height() <= 1 << 16) {
      const auto again = picture::DecodeWindowsBitmap(picture::EncodeWindowsBitmap(*fromBitmap));
      if (!again || !SamePixels(*again, *fromBitmap)) return "bitmap does not survive a re-encode";
    }
  }
  if (!bitmap) return {};
  const QString path = QDir(folder).filePath(QStringLiteral("picture.bmp"));
  if (auto broken = WritePictureFile(bytes, path); !broken.empty()) return broken;
  const std::optional<QImage> loaded = picture::LoadPictureFile(path);
  if (loaded.has_value() != fromBitmap.has_value() || (loaded && !SamePixels(*loaded, *fromBitmap)))
    return "a \"BM\" file loads otherwise than the bitmap reader decodes it";
  return {};
}

inline std::string CheckBitmap(const uint8_t* data, size_t size, const QString& folder) {
  return CheckBitmap(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), folder);
}

// Every reader: the bitmap rules above, the JPEG decoder, and the loader on
// any file. The file is named "picture.bmp", as the program's own picture
// is, so that files which are not bitmaps go through Qt's readers as they
// would in the program. `folder` must exist.
inline std::string CheckPicture(const uint8_t* data, size_t size, const QString& folder) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  if (auto broken = CheckBitmap(bytes, folder); !broken.empty()) return broken;
  if (const auto fromJpeg = picture::DecodeJpeg(bytes))
    if (auto broken = CheckImage(*fromJpeg, "JPEG"); !broken.empty()) return broken;
  if (bytes.startsWith("BM")) return {};
  const QString path = QDir(folder).filePath(QStringLiteral("picture.bmp"));
  if (auto broken = WritePictureFile(bytes, path); !broken.empty()) return broken;
  if (const auto loaded = picture::LoadPictureFile(path))
    if (auto broken = CheckImage(*loaded, "loaded picture"); !broken.empty()) return broken;
  return {};
}

}  // namespace reader_checks
