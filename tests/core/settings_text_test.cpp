// The settings file's encodings: what a Windows editor or the system's
// profile functions may have written is read as the same text, a save keeps
// the file's encoding and line ends, and nothing the program writes is lost
// to a code page that cannot hold it.
#include <gtest/gtest.h>

#include "core/base/text.h"
#include "core/platform/scripted_file_system.h"
#include "core/settings/ini_file.h"
#include "core/settings/settings_text.h"

namespace voxa {
namespace {

using namespace std::string_literals;

// UTF-16 bytes with their byte-order mark.
std::string Utf16(std::u16string_view text, bool little = true) {
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t u : text) {
    out += char(little ? u & 0xFF : u >> 8);
    out += char(little ? u >> 8 : u & 0xFF);
  }
  return out;
}

// The bytes a save writes for `text`.
std::string Bytes(const std::string& text, TextEncoding& encoding, FileSystem& system) {
  return EncodeSettingsText(text, encoding, system).value_or(text);
}

const char* Name(TextEncoding e) {
  switch (e) {
    case TextEncoding::Ascii: return "ASCII";
    case TextEncoding::Ansi: return "ANSI";
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Utf8WithMark: return "UTF-8 with mark";
    case TextEncoding::Utf16Le: return "UTF-16LE";
    case TextEncoding::Utf16Be: return "UTF-16BE";
  }
  return "?";
}

const std::u16string kLoneHalves{char16_t(0xD83D), u'x', char16_t(0xDC00)};

TEST(SettingsText, ReadsEachEncodingAsTheSameText) {
  struct Case {
    std::string bytes;
    std::u16string text;
    TextEncoding encoding;
  } cases[] = {
      {"[Input]\r\nDevice=1\r\n", u"[Input]\r\nDevice=1\r\n", TextEncoding::Ascii},
      {"", u"", TextEncoding::Ascii},
      {"\xEF\xBB\xBF[Form]\r\nx=B\xC3\xBChne\r\n", u"[Form]\r\nx=B\u00fchne\r\n", TextEncoding::Utf8WithMark},
      {"\xFF\xFE[\0F\0]\0\r\0\n\0"s, u"[F]\r\n", TextEncoding::Utf16Le},
      {"\xFE\xFF\0[\0F\0]"s, u"[F]", TextEncoding::Utf16Be},
      {Utf16(u"Gr\u00f6\u00dfe=\U0001F600"), u"Gr\u00f6\u00dfe=\U0001F600", TextEncoding::Utf16Le},
      {Utf16(u"Short Name=\"B\u00fchne \u00e9\"", false), u"Short Name=\"B\u00fchne \u00e9\"", TextEncoding::Utf16Be},
      {"\xFF\xFEx\0y"s, u"x", TextEncoding::Utf16Le},  // a last odd byte
      {Utf16(kLoneHalves), kLoneHalves, TextEncoding::Utf16Le},
      {"\xFF\xFE", u"", TextEncoding::Utf16Le},
      // Without a mark: UTF-8 when it is, the program's own lone halves included.
      {"Short Name=B\xC3\xBChne \xC3\xA9", u"Short Name=B\u00fchne \u00e9", TextEncoding::Utf8},
      {"password=\xED\xA0\xBDx\xED\xB0\x80", u"password=" + kLoneHalves, TextEncoding::Utf8},
      // Otherwise the ANSI code page (here Windows-1252, every byte its own).
      {"Short Name=B\xFChne \xE9", u"Short Name=B\u00fchne \u00e9", TextEncoding::Ansi},
      {"\x80\x81\x9F\xFF", u"\u20ac\u0081\u0178\u00ff", TextEncoding::Ansi},
      {"Gr\xC3\xB6\xDF" "e", u"Gr\u00c3\u00b6\u00df" "e", TextEncoding::Ansi},
  };
  ScriptedFileSystem system;
  for (const Case& c : cases) {
    const SettingsText read = DecodeSettingsText(c.bytes, system);
    EXPECT_EQ(DecodeWtf8(read.text), c.text) << ToUtf8(c.text);
    EXPECT_STREQ(Name(read.encoding), Name(c.encoding)) << ToUtf8(c.text);
  }
}

TEST(SettingsText, WritesTheFilesEncodingOrOneThatHoldsEveryCharacter) {
  const auto U = TextFileHabit::Unix;
  const auto W = TextFileHabit::Windows;
  struct Case {
    std::u16string text;
    TextEncoding before;
    TextFileHabit habit;
    std::string bytes;
    TextEncoding after;
  } cases[] = {
      // Kept: the encodings that hold every unit.
      {u"x=B\u00fchne\r\n", TextEncoding::Utf16Le, U, Utf16(u"x=B\u00fchne\r\n"), TextEncoding::Utf16Le},
      {u"x=\U0001F600", TextEncoding::Utf16Be, W, Utf16(u"x=\U0001F600", false), TextEncoding::Utf16Be},
      {kLoneHalves, TextEncoding::Utf16Le, W, Utf16(kLoneHalves), TextEncoding::Utf16Le},
      {u"x=B\u00fchne", TextEncoding::Utf8WithMark, W, "\xEF\xBB\xBFx=B\xC3\xBChne", TextEncoding::Utf8WithMark},
      {u"x=\u041c" + kLoneHalves, TextEncoding::Utf8, W, "x=\xD0\x9C\xED\xA0\xBDx\xED\xB0\x80", TextEncoding::Utf8},
      // The code page, while it holds the text.
      {u"Short Name=B\u00fchne \u00e9", TextEncoding::Ansi, U, "Short Name=B\xFChne \xE9", TextEncoding::Ansi},
      {u"\u20ac\u0081", TextEncoding::Ansi, W, "\x80\x81", TextEncoding::Ansi},
      // A character it lacks: the system's own encoding for Unicode.
      {u"x=\u00fc\u041c", TextEncoding::Ansi, W, Utf16(u"x=\u00fc\u041c"), TextEncoding::Utf16Le},
      {u"x=\u00fc\u041c", TextEncoding::Ansi, U, "x=\xC3\xBC\xD0\x9C", TextEncoding::Utf8},
      {u"password=" + kLoneHalves, TextEncoding::Ansi, W, Utf16(u"password=" + kLoneHalves), TextEncoding::Utf16Le},
      // Code-page bytes that would read back as UTF-8 ("\xC3\xBC" is "\u00fc").
      {u"x=\u00c3\u00bc", TextEncoding::Ansi, W, Utf16(u"x=\u00c3\u00bc"), TextEncoding::Utf16Le},
      // A file that tells nothing: as the system makes its own.
      {u"[Form]\r\ncal=-4\r\n", TextEncoding::Ascii, W, "[Form]\r\ncal=-4\r\n", TextEncoding::Ascii},
      {u"x=B\u00fchne", TextEncoding::Ascii, W, "x=B\xFChne", TextEncoding::Ansi},
      {u"x=\u041c", TextEncoding::Ascii, W, Utf16(u"x=\u041c"), TextEncoding::Utf16Le},
      {u"x=B\u00fchne", TextEncoding::Ascii, U, "x=B\xC3\xBChne", TextEncoding::Utf8},
  };
  for (const Case& c : cases) {
    ScriptedFileSystem system;
    system.textFiles = c.habit;
    TextEncoding encoding = c.before;
    EXPECT_EQ(Bytes(EncodeWtf8(c.text), encoding, system), c.bytes) << ToUtf8(c.text);
    EXPECT_STREQ(Name(encoding), Name(c.after)) << ToUtf8(c.text);
    // And it reads back as the same text.
    EXPECT_EQ(DecodeWtf8(DecodeSettingsText(c.bytes, system).text), c.text) << ToUtf8(c.text);
  }
}

TEST(SettingsText, ASaveKeepsAUtf16FileAndItsLineEnds) {
  ScriptedFileSystem files;
  files.textFiles = TextFileHabit::Unix;
  files.folders.insert(u"/c");
  files.files[u"/c/voxa.ini"] =
      Utf16(u"; Notepad\r\n[Input]\r\nShort Name=\"B\u00fchne \u00e9\"\r\n[Form]\r\ncal=-4\r\n");
  TIniFile ini(files, u"/c/voxa.ini");
  EXPECT_EQ(ini.ReadString(u"Input", u"Short Name", u""), u"B\u00fchne \u00e9");
  ini.WriteString(u"Form", u"cal", u"-20");
  ini.WriteString(u"Form", u"Graphic", u"C:\\Bilder\\B\u00fchne\\\u00e9t\u00e9.bmp");
  EXPECT_EQ(files.files[u"/c/voxa.ini"],
            Utf16(u"; Notepad\r\n[Input]\r\nShort Name=\"B\u00fchne \u00e9\"\r\n[Form]\r\ncal=-20\r\n"
                  u"Graphic=C:\\Bilder\\B\u00fchne\\\u00e9t\u00e9.bmp\r\n"));
}

TEST(SettingsText, AFileTheWindowsProgramMakesIsAnsiWithCrLfUntilACharacterDoesNotFit) {
  ScriptedFileSystem files;
  files.textFiles = TextFileHabit::Windows;
  files.folders.insert(u"/c");
  TIniFile ini(files, u"/c/voxa.ini");
  ini.WriteString(u"Input", u"Short Name", u"B\u00fchne \u00e9");
  ini.WriteString(u"Form", u"cal", u"-4");
  EXPECT_EQ(files.files[u"/c/voxa.ini"], "[Input]\r\nShort Name=B\xFChne \xE9\r\n\r\n[Form]\r\ncal=-4\r\n");
  // Nothing is lost to the code page: the whole file becomes UTF-16.
  ini.WriteString(u"Form", u"Graphic", u"C:\\\u041c\\graphic.bmp");
  EXPECT_EQ(files.files[u"/c/voxa.ini"],
            Utf16(u"[Input]\r\nShort Name=B\u00fchne \u00e9\r\n\r\n[Form]\r\ncal=-4\r\n"
                  u"Graphic=C:\\\u041c\\graphic.bmp\r\n"));
  const TIniFile again(files, u"/c/voxa.ini");
  EXPECT_EQ(again.ReadString(u"Input", u"Short Name", u""), u"B\u00fchne \u00e9");

  // The Linux program keeps to UTF-8 and LF for the files it makes.
  files.files.clear();
  files.textFiles = TextFileHabit::Unix;
  TIniFile made(files, u"/c/voxa.ini");
  made.WriteString(u"Input", u"Short Name", u"B\u00fchne");
  EXPECT_EQ(files.files[u"/c/voxa.ini"], "[Input]\nShort Name=B\xC3\xBChne\n");
}

TEST(SettingsText, Windows1252KeepsEveryByteAndRefusesWhatItLacks) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += char(b);
  EXPECT_EQ(EncodeWindows1252(DecodeWindows1252(every)), every);
  EXPECT_EQ(DecodeWindows1252("\x80\x8A\x9C"), u"\u20ac\u0160\u0153");
  EXPECT_EQ(EncodeWindows1252(u"\u041c"), std::nullopt);
  EXPECT_EQ(EncodeWindows1252(std::u16string(1, char16_t(0xD800))), std::nullopt);
}

}  // namespace
}  // namespace voxa
