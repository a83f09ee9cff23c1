// The real program reads settings files as Windows editors save them: a
// caption and a picture path with "ü" and "é", in the ANSI code page
// (Windows-1252) or as UTF-16 with a byte-order mark. Closing writes into
// the file in the same encoding, with the same line ends.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>

#include "support/live_desktop.h"

namespace {

// Writes a settings file in one of three encodings, lets the real program read it, and checks both
// what the window shows and what closing writes back. The test encodes its lines with Encode,
// waits for the caption and the picture's colour as proof of reading, then closes the program and
// checks the raw bytes. Decode turns those bytes back into text for the line checks. The file has
// to be complete before the program starts and is read again only after it has closed.
enum class Form { Ansi, Utf16Le, Utf16Be };

// UTF-16 output starts with the byte-order mark, then splits every unit into two bytes: "ü"
// (0x00FC) becomes FC 00 in little-endian order and 00 FC in big-endian order.
QByteArray Encode(const QString& text, Form form) {
  if (form == Form::Ansi) return text.toLatin1();  // "ü" and "é" are the same bytes in Windows-1252
  QByteArray bytes = form == Form::Utf16Le ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
  for (const QChar c : text) {
    const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
    bytes += form == Form::Utf16Le ? lo : hi;
    bytes += form == Form::Utf16Le ? hi : lo;
  }
  return bytes;
}

// The loop starts at 2 to step over the byte-order mark, which it does not check; the test
// compares the first bytes itself. An odd last byte is dropped. Going through uint8_t keeps bytes
// from 0x80 up from being sign-extended into the other half of the unit.
QString Decode(const QByteArray& bytes, Form form) {
  if (form == Form::Ansi) return QString::fromLatin1(bytes);
  QString text;
  for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
    const auto first = uint8_t(bytes[i]), second = uint8_t(bytes[i + 1]);
    text += QChar(form == Form::Utf16Le ? char16_t(first | second << 8) : char16_t(first << 8 | second));
  }
  return text;
}

class SettingsEncodings : public ::testing::TestWithParam<Form> {};

TEST_P(SettingsEncodings, CaptionAndPictureReadAndTheEncodingKeptOnClose) {
  if (!live::HaveDisplay()) GTEST_SKIP() << "needs the desktop that scripts/test starts";
  const Form form = GetParam();
  live::Program program;
  const QString folder = program.ConfigHome() + QStringLiteral("/Bilder Bühne");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString picture = folder + QStringLiteral("/grün é.bmp");
  QImage blue(300, 400, QImage::Format_RGB32);
  blue.fill(QColor(0, 128, 255));
  ASSERT_TRUE(blue.save(picture, "BMP"));
  const QStringList lines = {"[Input]", QStringLiteral("Short Name=\"Bühne é\""), "[Form]",
                             "Graphic=" + picture, "left=100", "top=60"};
  {
    // The inner block destroys the QFile, which flushes and closes it before the program starts.
    QFile file(program.IniFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Encode(lines.join("\r\n") + "\r\n", form));
  }

  program.Start();
  const auto window = live::WaitForWindow(QStringLiteral("Bühne é"), 15000);
  ASSERT_TRUE(window) << "no window titled \"Bühne é\"";
  EXPECT_FALSE(live::WaitForWindow(" VOXA Meter Error", 500)) << "a box about the picture";
  // The picture is shown: its colour in the window's bottom right corner,
  // away from the meter at its top left.
  const QString shot = program.ConfigHome() + "/shot.png";
  // Declared outside the lambda so that a timeout can report the last colour seen.
  QColor corner;
  EXPECT_TRUE(live::WaitUntil(
      [&] {
        live::Run("import", {"-window", *window, shot});
        const QImage seen(shot);
        // A screenshot that cannot be loaded counts as "not yet", so the wait tries again.
        if (seen.isNull()) return false;
        corner = seen.pixelColor(seen.width() - 10, seen.height() - 10);
        return corner == QColor(0, 128, 255);
      },
      10000))
      << "the window's corner shows " << qPrintable(corner.name());

  ASSERT_TRUE(program.Close());
  QFile file(program.IniFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  switch (form) {
    case Form::Ansi:
      EXPECT_TRUE(bytes.startsWith("[Input]\r\nShort Name=\"B\xFChne \xE9\"\r\n")) << bytes.toStdString();
      break;
    case Form::Utf16Le:
      // The length 6 is given because the literal holds zero bytes; without it the array would end
      // at the first one.
      EXPECT_TRUE(bytes.startsWith(QByteArray("\xFF\xFE[\0I\0", 6))) << bytes.left(8).toHex().toStdString();
      break;
    case Form::Utf16Be:
      EXPECT_TRUE(bytes.startsWith(QByteArray("\xFE\xFF\0[\0I", 6))) << bytes.left(8).toHex().toStdString();
      break;
  }
  const QString text = Decode(bytes, form);
  EXPECT_EQ(text.count("\n"), text.count("\r\n")) << "every line ends in CR LF: " << text.toStdString();
  // "size" and "borderless" were not in the file at the start, so closing must have added them in
  // the same encoding.
  for (const QString& line : lines + QStringList{"size=100", "borderless=0"})
    EXPECT_TRUE(text.contains(line + "\r\n")) << line.toStdString() << " in " << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(WindowsEditors, SettingsEncodings,
                         ::testing::Values(Form::Ansi, Form::Utf16Le, Form::Utf16Be),
                         [](const auto& info) {
                           return info.param == Form::Ansi      ? std::string("Ansi")
                                  : info.param == Form::Utf16Le ? std::string("Utf16Le")
                                                                : std::string("Utf16Be");
                         });

}  // namespace
