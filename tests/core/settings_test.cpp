// The settings file in the core: the INI rules on bytes, the file object on
// the in-memory file system, and MeterSettings to and from the file with the
// boxes its failures show.
#include <gtest/gtest.h>

#include "core/base/text.h"
#include "core/platform/scripted_file_system.h"
#include "core/platform/scripted_user_interface.h"
#include "core/platform/scripted_window_system.h"
#include "core/settings/ini_file.h"
#include "core/settings/settings_file.h"

namespace voxa {
namespace {

using Event = ScriptedUserInterface::Event;

TEST(CoreWtf8, LoneHalvesSurviveAndPairsAreOneCodePoint) {
  // The last two cases hold surrogate halves that form no pair: a high half followed by a letter,
  // and a low half standing before a high one. They must come back as the same separate units.
  const std::u16string cases[] = {u"plain", u"Gr\u00f6\u00dfe \U0001F600", std::u16string(1, char16_t(0xDF53)),
                                  std::u16string{u'a', char16_t(0xD800), u'b'},
                                  std::u16string{char16_t(0xDC00), char16_t(0xD800)}};
  for (const auto& text : cases) EXPECT_EQ(DecodeWtf8(EncodeWtf8(text)), text) << ToUtf8(text);
  // 0xDF53 splits into the bits 1101, 111101 and 010011, which gives ED BD 93. A true pair, as in
  // the next check, is joined first and takes four bytes instead of two such groups of three.
  EXPECT_EQ(EncodeWtf8(std::u16string(1, char16_t(0xDF53))), "\xED\xBD\x93");
  EXPECT_EQ(EncodeWtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

struct FindCase {
  const char* content;
  const char16_t* section;
  const char16_t* key;
  // nullopt means that the key is not found, which is different from a key with an empty value.
  std::optional<std::u16string> value;
};

TEST(CoreIniText, FindsByTheFormatsRules) {
  // The rows in turn: names match in any case; a byte-order mark and blanks round the value are
  // dropped; a commented key does not count and the first of two equal keys wins; a key in another
  // section is not found; blanks round a section header do no harm; quotes are left in place,
  // since ReadString is what strips them; UTF-8 values are decoded.
  const FindCase cases[] = {
      {"[Form]\ncal=-4\n", u"form", u"CAL", u"-4"},
      {"\xEF\xBB\xBF[Form]\r\ncal =  -4 \r\n", u"Form", u"cal", u"-4"},
      {"[Form]\n;cal=1\ncal=2\ncal=3\n", u"Form", u"cal", u"2"},
      {"[Input]\ncal=1\n[Form]\nx=1\n", u"Form", u"cal", std::nullopt},
      {"  [Form]  \ncal=\"q\"\n", u"Form", u"cal", u"\"q\""},
      {"[Form]\nGraphic=/home/me/Gr\xC3\xB6\xC3\x9F" "e.jpg\n", u"Form", u"graphic",
       u"/home/me/Gr\u00f6\u00dfe.jpg"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IniText::Find(c.content, c.section, c.key), c.value) << c.content;
}

TEST(CoreIniText, AssignKeepsEveryOtherByteAndTheFilesLineEnds) {
  // The key keeps the file's own spelling, CAL, though cal was asked for; the blanks round the
  // equals sign go, as the line is written anew.
  EXPECT_EQ(IniText::Assign("; mine\r\n[Form]\r\nCAL = 1\r\nx=2\r\n", u"Form", u"cal", u"-4"),
            "; mine\r\n[Form]\r\nCAL=-4\r\nx=2\r\n");
  // A new key goes after the section's last line and before the blank line that separates the
  // sections, with the CRLF that the file uses.
  EXPECT_EQ(IniText::Assign("[Form]\r\nx=2\r\n\r\n[Input]\r\n", u"Form", u"cal", u"1"),
            "[Form]\r\nx=2\r\ncal=1\r\n\r\n[Input]\r\n");
  // The last line had no line end, so one is added before the blank line and the new section. In
  // the check after this one each CR or LF in the value becomes one space, which is why CRLF
  // leaves two.
  EXPECT_EQ(IniText::Assign("[Form]\nx=2", u"Input", u"Device", u"0"), "[Form]\nx=2\n\n[Input]\nDevice=0\n");
  // A line break in a value could forge another key.
  EXPECT_EQ(IniText::Assign("", u"Form", u"cal", u"1\n[Evil]\r\nx=1"), "[Form]\ncal=1 [Evil]  x=1\n");
}

TEST(CoreIniFile, ReadsQuotesLimitsAndNumbers) {
  ScriptedFileSystem files;
  files.folders.insert(u"/c");
  files.files[u"/c/voxa.ini"] = "[Form]\nq=\"  x  \"\nhex=0x10\ndollar=$FFFFFFFF\nbad=12a\nlong=" +
                                std::string(3000, 'z') + "\n";
  const TIniFile ini(files, u"/c/voxa.ini");
  // One pair of outer quotes is removed and the blanks inside them are kept. This is how a value
  // with leading or trailing blanks survives the file.
  EXPECT_EQ(ini.ReadString(u"Form", u"q", u"d"), u"  x  ");
  EXPECT_EQ(ini.ReadString(u"Form", u"none", u"d"), u"d");
  // The value of 3000 characters is cut to the limit, not refused.
  EXPECT_EQ(ini.ReadString(u"Form", u"long", u"").size(), TIniFile::kMaxValueLength);
  EXPECT_EQ(ini.ReadInteger(u"Form", u"hex", 7), 16);
  // A dollar sign marks hexadecimal like 0x. The 32 bits are read as a signed number, so FFFFFFFF
  // is -1.
  EXPECT_EQ(ini.ReadInteger(u"Form", u"dollar", 7), -1);
  // Digits followed by a letter make the whole value invalid; the default comes back, not 12.
  EXPECT_EQ(ini.ReadInteger(u"Form", u"bad", 7), 7);
  // The value is 0x10, so a number other than 1 counts as true as well.
  EXPECT_TRUE(ini.ReadBool(u"Form", u"hex", false));
}

TEST(CoreIniFile, AFailedWriteRaisesTheErrorAndKeepsTheFile) {
  ScriptedFileSystem files;
  files.folders.insert(u"/c");
  files.files[u"/c/voxa.ini"] = "[Form]\ncal=1\n";
  TIniFile ini(files, u"/c/voxa.ini");
  // The failure is switched on after the object exists, so it strikes the write itself. Afterwards
  // neither the file nor what the object reads may show the new value 2.
  files.writesFail = true;
  try {
    ini.WriteString(u"Form", u"cal", u"2");
    FAIL() << "no error";
  } catch (const ProgramError& error) {
    EXPECT_EQ(error.Message(), u"Unable to write to /c/voxa.ini");
  }
  EXPECT_EQ(files.files[u"/c/voxa.ini"], "[Form]\ncal=1\n");
  EXPECT_EQ(ini.ReadString(u"Form", u"cal", u""), u"1");

  // A file that is there but cannot be read is never replaced.
  files.writesFail = false;
  files.unreadable.insert(u"/c/voxa.ini");
  TIniFile locked(files, u"/c/voxa.ini");
  EXPECT_THROW(locked.WriteString(u"Form", u"cal", u"2"), ProgramError);
  // No write was recorded at all: the refusal comes before the file system is asked to replace the
  // file.
  EXPECT_TRUE(files.writes.empty());
}

class CoreSettingsFile : public ::testing::Test {
 protected:
  CoreSettingsFile() { files.folders.insert(u"/home/user/.config/Fernhollow/Corvane"); }
  // iniPath contains a double slash, while the scripted file system stores its files under the
  // normalised name, so the lookup has to normalise too.
  std::string Ini() { return files.files[ScriptedFileSystem::Normal(paths.iniPath)]; }
  // A new SettingsFile is made for each call, so a Load after a Save sees what went through the
  // file and nothing remembered by an object.
  SettingsFile File() { return SettingsFile(files, ui, windows, paths); }

  ScriptedFileSystem files;
  ScriptedUserInterface ui;
  ScriptedWindowSystem windows;
  // The doubled slashes are intended: the folders end in a slash and the file name is joined with
  // another. Expected paths in the tests carry them too.
  SettingsPaths paths{u"/home/user/.config/Fernhollow/Corvane/", u"/opt/voxa/",
                      u"/home/user/.config/Fernhollow/Corvane//voxa.ini", u"/"};
};

TEST_F(CoreSettingsFile, AMissingFileGivesTheDefaults) {
  MeterSettings s;
  s.CalText = u"changed";
  File().Load(s);
  MeterSettings expected;
  // Load replaces what the caller had in the struct, here CalText. The picture path is the one
  // field that differs from a freshly made MeterSettings, because it depends on the program's
  // folder.
  expected.GraphicPath = u"/opt/voxa//graphic.bmp";
  EXPECT_EQ(s, expected);
  EXPECT_TRUE(ui.events.empty());
}

TEST_F(CoreSettingsFile, SaveAndLoadKeepEveryFieldAndThePasswordInverted) {
  MeterSettings s;
  s.DeviceName = u"Mic \t";
  s.DeviceIndex = 2;
  s.ShortName = u" On Air ";
  s.CalText = u"-10";
  s.Amber = s.Borderless = s.OnTop = true;
  s.Stereo = s.Blend = s.Blocks = false;
  s.TopColor = 0xFF123456;
  s.Locked = true;
  s.Password = u"\u20ac1";
  s.WindowSizePercent = 250;
  s.GraphicPath = u"/p/VOXA RADIO.jpg";
  s.Hpos = -3;
  s.MeterSize = 120;
  File().Save(s, true, {640, -20});
  // The stored password is the complement of each UTF-16 unit: the euro sign 0x20AC becomes
  // 0xDF53, written ED BD 93, and the digit 0x0031 becomes 0xFFCE, written EF BF 8E. The first is
  // a lone surrogate half, so strict UTF-8 could not hold it.
  EXPECT_NE(Ini().find("password=\xED\xBD\x93\xEF\xBF\x8E"), std::string::npos) << Ini();
  EXPECT_NE(Ini().find("Short Name=\" On Air \""), std::string::npos);

  MeterSettings back;
  File().Load(back);
  MeterSettings expected = s;
  // What comes back differs from what was saved in these fields: the device name loses its
  // trailing blanks, the position comes from Save's third argument, and Vertical is true though
  // the test did not set it.
  expected.DeviceName = u"Mic";
  expected.FormLeft = 640;
  expected.FormTop = -20;
  expected.Vertical = true;
  EXPECT_EQ(back, expected);
}

TEST_F(CoreSettingsFile, AnUnlockedSaveKeepsNoPasswordAndTheCheckBoxDecidesLocked) {
  MeterSettings s;
  s.Password = u"old";
  // The second argument is the lock's check box and is what reaches the file as Locked=1. The
  // password follows the settings instead: they are not locked, so Save empties it in the caller's
  // struct as well.
  File().Save(s, true, {});
  EXPECT_TRUE(s.Password.empty());
  EXPECT_NE(Ini().find("password=\n"), std::string::npos);
  EXPECT_NE(Ini().find("Locked=1\n"), std::string::npos);
}

TEST_F(CoreSettingsFile, AFailedSaveOnExitTellsTheFolderAndEnds) {
  files.writesFail = true;
  // EndProcess throws in the scripted interface, so the end of the program arrives here as an
  // exception after the message has been recorded.
  EXPECT_THROW(File().SaveOnExit(MeterSettings{}, {1, 2}), ProcessEnded);
  EXPECT_EQ(ui.events, (std::vector<Event>{
                           {Event::Message, u"Unable to save settings to /home/user/.config/Fernhollow/Corvane/",
                            u"Corvane Error", {}},
                           {Event::End, {}, {}, {}}}));
}

TEST_F(CoreSettingsFile, SaveOnExitWritesTheWindowKeysAndTheDevice) {
  files.files[ScriptedFileSystem::Normal(paths.iniPath)] = "[Form]\ncal=-7\n";
  MeterSettings s;
  s.Borderless = true;
  s.DeviceIndex = 3;
  File().SaveOnExit(s, {10, 20});
  // The calibration in the file stays at -7 because an exit save does not touch that key. New keys
  // are added in the order they are written, and the Input section is created for the device.
  EXPECT_EQ(Ini(), "[Form]\ncal=-7\nleft=10\ntop=20\nborderless=1\nsize=100\n\n[Input]\nDevice=3\n");
}

TEST_F(CoreSettingsFile, ResettingTheDeviceShowsItsBoxOverOrdinaryWindowsThenWrites) {
  // The box is put into the window system's log, so that one list shows the order of both: windows
  // are normalised before the box appears and restored after it.
  ui.onBox = [&](const Event&) { windows.log.push_back("box"); };
  File().ResetStoredDevice();
  EXPECT_EQ(windows.log, (std::vector<std::string>{"normalize", "box", "restore"}));
  EXPECT_EQ(ui.events[0].text, u"The configured Input Device is not available and will be reset to the default.");
  EXPECT_EQ(ui.events[0].caption, u" Peak Level Meter Error");
  EXPECT_EQ(Ini(), "[Input]\nDevice=0\n");
}

TEST(CorePassword, InversionComplementsEveryUnitAndUndoesItself) {
  // 0xFFFF minus 0x0041 is 0xFFBE. Complementing units one by one also breaks surrogate pairs
  // apart (D83D DE00 becomes 27C2 21FF), which the second inversion puts right.
  EXPECT_EQ(InvertPassword(u"A"), std::u16string(1, char16_t(0xFFBE)));
  const std::u16string text = u"p\u20ac\U0001F600";
  EXPECT_EQ(InvertPassword(InvertPassword(text)), text);
}

}  // namespace
}  // namespace voxa
