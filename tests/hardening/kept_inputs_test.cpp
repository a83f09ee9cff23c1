// Inputs kept from fuzzing, run through the same rules the fuzz targets
// check, and the faults they showed, pinned down one by one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "../../fuzz/reader_checks.h"
#include "platform/picture_file.h"
#include "settings/ini_file.h"

namespace {

QByteArray Contents(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

QStringList KeptInputs(const char* kind) {
  const QDir folder(QStringLiteral(VOXA_SOURCE_DIR "/tests/hardening/inputs/") + kind);
  QStringList paths;
  for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
    paths << folder.filePath(name);
  return paths;
}

TEST(KeptInputs, SettingsFilesKeepEveryRule) {
  QTemporaryDir folder;
  const QStringList inputs = KeptInputs("settings");
  ASSERT_FALSE(inputs.isEmpty());
  for (const QString& path : inputs) {
    const QByteArray bytes = Contents(path);
    EXPECT_EQ(reader_checks::CheckSettings(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                           size_t(bytes.size()), folder.path()),
              "")
        << QFileInfo(path).fileName().toStdString();
  }
}

TEST(KeptInputs, PicturesKeepEveryRule) {
  QTemporaryDir folder;
  const QStringList inputs = KeptInputs("picture");
  ASSERT_FALSE(inputs.isEmpty());
  for (const QString& path : inputs) {
    const QByteArray bytes = Contents(path);
    EXPECT_EQ(reader_checks::CheckPicture(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                          size_t(bytes.size()), folder.path()),
              "")
        << QFileInfo(path).fileName().toStdString();
  }
}

// A file whose last line ends in a bare CR: a key added after that line used
// to be glued onto it, so the value just written could not be read back.
TEST(IniTextAfterBareCarriageReturn, NewKeysStartOnALineOfTheirOwn) {
  struct Case {
    const char* name;
    QByteArray content, expected;
  } cases[] = {
      {"section missing, text line last", "junk\r", "junk\r\n\n[Form]\nLocked=1\n"},
      {"section missing, blank line last", "[Input]\nDevice=0\n\r",
       "[Input]\nDevice=0\n\r\n[Form]\nLocked=1\n"},
      {"section header last", "[Form]\r", "[Form]\r\nLocked=1\n"},
      {"key of the section last", "[Form]\r\ncal=-4\r", "[Form]\r\ncal=-4\r\nLocked=1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray after = IniText::Assign(c.content, "Form", "Locked", "1");
    EXPECT_EQ(after, c.expected);
    EXPECT_EQ(IniText::Find(after, "Form", "Locked"), QString("1"));
  }
}

// The reader collects a file in pieces; sizes around a piece's edge must
// come back byte for byte.
TEST(ReadFile, WholeFileAcrossPieces) {
  QTemporaryDir folder;
  for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(65535), qsizetype(65536),
                               qsizetype(65537), qsizetype(300000)}) {
    SCOPED_TRACE(size);
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char((i * 7919) >> 3);
    const QString path = folder.filePath(QStringLiteral("picture.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), size);
    file.close();
    const auto read = picture::ReadFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, bytes);
  }
  EXPECT_FALSE(picture::ReadFile(folder.filePath(QStringLiteral("missing.bmp"))));
}

}  // namespace
