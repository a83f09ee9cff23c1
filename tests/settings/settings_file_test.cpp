// MeterSettings to and from the settings file, start-up and closing included.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "platform/platform.h"
#include "settings/form2.h"
#include "settings/ini_file.h"
#include "shell/globals.h"
#include "support/program_fixture.h"

namespace {

using Event = voxa::ScriptedUserInterface::Event;

// Moves settings between voxa.ini and the global MeterSettings in both directions and compares the
// exact bytes, fields and message boxes. A test usually writes a file, loads it through
// LoadSettings or a full Start, changes the global or the forms, saves through SaveSettings or by
// closing Form1, and reads the file again. Saving also draws on the forms: Form1 gives the window
// position and the lock box in Form2 gives "Locked". Tests that skip Start depend on the paths and
// the folder that SetUp prepares.
class SettingsFileTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // The paths as start-up builds them, for tests that skip the start-up.
    paths.settingsFolder = U(ConfigHome() + "/Fernhollow/Corvane/");
    paths.exeFolder = U(ExeDir() + "/");
    // The folder already ends in a slash, so the path holds a double one ("Corvane//voxa.ini").
    // Error messages quote the path as built, and the expected texts contain it too.
    paths.iniPath = paths.settingsFolder + u"/voxa.ini";
    // Tests about a missing folder have to remove it again themselves.
    QDir().mkpath(SettingsDir());
  }
  // The file is closed when the function returns, so a load right after it sees all the content. A
  // failed ASSERT leaves only this helper, not the test that called it.
  void WriteBytes(const QByteArray& content) {
    QFile file(IniFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
  }
  // A file that cannot be opened gives the same empty array as an empty file; a test that must
  // tell them apart asks QFile::exists.
  QByteArray Bytes() const {
    QFile file(IniFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Decoded as WTF-8 because a stored password may contain lone surrogates.
  QString Text() const { return DecodeWtf8(Bytes()); }

  // Fills every field with a value different from its default.
  void SetEveryField(const QString& password) {
    voxa::MeterSettings& s = MeterSettings;
    // The tab, the control character and the blanks at the end are there to be dropped: the saved
    // line is expected to be "Device Name=USB Mic".
    s.DeviceName = U("USB Mic \t\x01  ");
    s.DeviceIndex = 2;
    s.ShortName = U("VOXA");
    s.CalText = U("-7");
    s.DecayText = U("3");
    s.Amber = true;
    s.Borderless = true;
    s.OnTop = true;
    s.Stereo = false;
    s.TopColor = 0xFF000000;
    s.BaseColor = 0xFFFF0000;
    s.Blend = false;
    s.Password = U(password);
    s.Locked = true;
    s.FormLeft = 1;  // never written: the window's position is
    s.FormTop = 1;
    // Below the 30 that loading allows, to show that saving writes the number as it is and only
    // loading raises it.
    s.WindowSizePercent = 25;
    s.Blocks = false;
    s.Vertical = false;
    s.GraphicPath = U("/home/me/Bilder/Größe.jpg");
    s.Hpos = -3;
    s.Vpos = 9;
    s.MeterSize = 120;
    // The "Locked" key comes from this box, while the Locked field decides whether the password is
    // kept.
    Form2->LockSet->setChecked(true);
    // These are the numbers expected under "left" and "top", not the 1 and 1 set in the fields
    // above.
    Form1->move(123, -45);
  }
};

// Complements every UTF-16 unit; its own inverse.
QString InvertPassword(const QString& text) { return Q(voxa::InvertPassword(U(text))); }

QString Flag(bool on) { return on ? "1" : "0"; }

// Builds text from raw UTF-16 units, so expected values can be given as numbers where the
// characters would be hard to read in a literal.
QString Units(std::initializer_list<char16_t> units) {
  QString text;
  for (char16_t u : units) text += QChar(u);
  return text;
}

TEST_F(SettingsFileTest, NoFileGivesEveryDefault) {
  QFile::remove(IniFile());
  ASSERT_TRUE(Start());
  // A reference to the global, so it shows what Start has loaded.
  const voxa::MeterSettings& s = MeterSettings;
  EXPECT_EQ(Q(s.DeviceName), QString());
  EXPECT_EQ(s.DeviceIndex, 0);
  EXPECT_EQ(Q(s.ShortName), QString());
  EXPECT_EQ(Q(s.CalText), "-4");
  EXPECT_EQ(Q(s.DecayText), "4");
  EXPECT_FALSE(s.Amber);
  EXPECT_FALSE(s.Borderless);
  EXPECT_FALSE(s.OnTop);
  EXPECT_TRUE(s.Stereo);
  EXPECT_EQ(s.TopColor, 0xFF000000u);
  EXPECT_EQ(s.BaseColor, 0xFFFF0000u);
  EXPECT_TRUE(s.Blend);
  EXPECT_EQ(Q(s.Password), QString());
  EXPECT_FALSE(s.Locked);
  EXPECT_EQ(s.FormLeft, 200);
  EXPECT_EQ(s.FormTop, 200);
  EXPECT_EQ(s.WindowSizePercent, 100);
  EXPECT_TRUE(s.Blocks);
  EXPECT_TRUE(s.Vertical);
  // The folder's own slash and the one before the file name both stay in the default path, which
  // is compared as text.
  EXPECT_EQ(Q(s.GraphicPath), ExeDir() + "//graphic.bmp");
  EXPECT_EQ(s.Hpos, 0);
  EXPECT_EQ(s.Vpos, 0);
  EXPECT_EQ(s.MeterSize, 100);
  EXPECT_FALSE(QFile::exists(IniFile())) << "loading must not create the file";
}

TEST_F(SettingsFileTest, StoredValuesReadByTheFileRules) {
  const voxa::MeterSettings& s = MeterSettings;
  // Each case holds a file, a function that reads the field after loading, and the expected text.
  // Sizes are limited to 30 to 250, so 10 gives 30 and 251 gives 250, while text that is no number
  // gives the default 100. Hexadecimal is read with 0x or $, so $20 is 32. Colours are stored as
  // signed 32-bit numbers: -65536 is 0xFFFF0000. Quotes keep the blanks inside them, and a value
  // of 2100 characters is cut to 2047.
  const struct {
    QString file;
    std::function<QString()> field;
    QString expected;
  } cases[] = {
      {"[Form]\nsize=10", [&] { return QString::number(s.WindowSizePercent); }, "30"},
      {"[Form]\nsize=251", [&] { return QString::number(s.WindowSizePercent); }, "250"},
      {"[Form]\nsize=abc", [&] { return QString::number(s.WindowSizePercent); }, "100"},
      {"[Form]\nsize=0x64", [&] { return QString::number(s.WindowSizePercent); }, "100"},
      {"[Form]\nsize=25", [&] { return QString::number(s.WindowSizePercent); }, "30"},
      {"[Form]\nMeterSize=400\nHpos=-20", [&] { return QString("%1 %2").arg(s.MeterSize).arg(s.Hpos); }, "400 -20"},
      {"[Form]\nOnTop=1", [&] { return Flag(s.OnTop); }, "1"},
      {"[form]\nONTOP=1", [&] { return Flag(s.OnTop); }, "1"},
      {"[Form]\nStereo=no", [&] { return Flag(s.Stereo); }, "1"},
      {"[Form]\nStereo=0", [&] { return Flag(s.Stereo); }, "0"},
      {"[Form]\nBlend=2", [&] { return Flag(s.Blend); }, "1"},
      {"[Form]\nLocked=yes", [&] { return Flag(s.Locked); }, "0"},
      {"[Form]\nTopColor=-16777216\nBaseColor=-65536",
       [&] { return QString::number(s.TopColor, 16) + ' ' + QString::number(s.BaseColor, 16); },
       "ff000000 ffff0000"},
      {"[Form]\nTopColor=0xFF00FF00", [&] { return QString::number(s.TopColor, 16); }, "ff00ff00"},
      {"[Form]\nBaseColor=red", [&] { return QString::number(s.BaseColor, 16); }, "ffff0000"},
      {"[Input]\nShort Name=\"VOXA\"", [&] { return Q(s.ShortName); }, "VOXA"},
      {"[Input]\nShort Name=\"\"", [&] { return Q(s.ShortName); }, ""},
      {"[Input]\nShort Name=\"  Desk  \"", [&] { return Q(s.ShortName); }, "  Desk  "},
      {"[Form]\nGraphic=   /pics/a b.bmp   ", [&] { return Q(s.GraphicPath); }, "/pics/a b.bmp"},
      {"[Form]\nGraphic=" + QString(2100, u'p'), [&] { return Q(s.GraphicPath); }, QString(2047, u'p')},
      {"[Form]\ncal=", [&] { return Q(s.CalText) + '|' + Q(s.DecayText); }, "|4"},
      {"[Form]\ndecay=  ", [&] { return Q(s.DecayText); }, ""},
      {"[Input]\nDevice=2\nDevice Name=Line In", [&] { return QString("%1 %2").arg(s.DeviceIndex).arg(Q(s.DeviceName)); }, "2 Line In"},
      {"[Form]\npassword=" + InvertPassword("abc"), [&] { return Q(s.Password); }, "abc"},
      {"[Form]\nleft=-300\ntop=$20", [&] { return QString("%1 %2").arg(s.FormLeft).arg(s.FormTop); }, "-300 32"},
  };
  for (const auto& c : cases) {
    WriteBytes(EncodeWtf8(c.file));
    // Back to the defaults, so that no value from the previous case can pass for one that was
    // read. The reference `s` stays valid, since the global is assigned and not replaced.
    MeterSettings = voxa::MeterSettings{};
    LoadSettings();
    // Only the first 60 characters are shown, which keeps the 2100-character path out of the
    // failure message.
    EXPECT_EQ(c.field(), c.expected) << c.file.left(60).toStdString();
  }
}

// The file's content and the two texts expected once start-up is done.
struct CalibrationCase {
  const char* file;
  const char* cal;
  const char* decay;
};

// The parameter comes through WithParamInterface because the fixture already derives from the test
// base class; TestWithParam would bring in a second one.
class StartUpCalibration : public SettingsFileTest,
                           public ::testing::WithParamInterface<CalibrationCase> {};

// LoadSettings alone leaves an empty "cal=" empty, as the table of stored values shows. The full
// start-up then replaces the empty texts, and the setup dialog must show the replaced calibration.
TEST_P(StartUpCalibration, EmptyTextsGetTheirStartUpValues) {
  const CalibrationCase& c = GetParam();
  WriteBytes(c.file);
  ASSERT_TRUE(Start());
  EXPECT_EQ(Q(MeterSettings.CalText), c.cal);
  EXPECT_EQ(Q(MeterSettings.DecayText), c.decay);
  Form1->Model().FormActivate();
  EXPECT_EQ(Form2->Edit1->text(), c.cal);
}

// An empty or blank key and a missing key differ: "cal=" ends as " 0" and "decay=" as "2", but
// keys that are absent keep the defaults "-4" and "4". The second case mixes both, with a blank
// "cal" and no "decay".
INSTANTIATE_TEST_SUITE_P(Cases, StartUpCalibration,
                         ::testing::Values(CalibrationCase{"[Form]\ncal=\ndecay=\n", " 0", "2"},
                                           CalibrationCase{"[Form]\ncal=   \n", " 0", "4"},
                                           CalibrationCase{"[Form]\nsize=100\n", "-4", "4"}));

// A new file gets the key as "ontop", but names are compared without regard to case. Saving must
// therefore change the existing "OnTop" line where it stands, keeping its spelling, rather than
// add a second key.
TEST_F(SettingsFileTest, OnTopReadAndOntopWrittenAreOneKey) {
  WriteBytes("[Form]\nOnTop=1\nmine=kept\n");
  LoadSettings();
  ASSERT_TRUE(MeterSettings.OnTop);
  MeterSettings.OnTop = false;
  SaveSettings();
  const QString text = Text();
  EXPECT_EQ(text.count("ontop=", Qt::CaseInsensitive), 1) << text.toStdString();
  EXPECT_TRUE(text.contains("\nOnTop=0\nmine=kept\n")) << text.toStdString();
  LoadSettings();
  EXPECT_FALSE(MeterSettings.OnTop);
}


TEST_F(SettingsFileTest, FirstSaveWritesEveryKeyInOrder) {
  // The characters cover different cases once complemented: "p" (0x0070) becomes 0xFF8F, and the
  // emoji's surrogate pair 0xD83D 0xDE00 becomes two ordinary units, 0x27C2 and 0x21FF.
  const QString typed = QStringLiteral("p€ss😀");
  SetEveryField(typed);
  SaveSettings();
  // Key order matters here, because with no file to begin with each key is added after the one
  // before it. The device name is trimmed, the short name is quoted, and the size 25 is written
  // without a limit.
  const QString expected = "[Input]\n"
                           "Device Name=USB Mic\n"
                           "Device=2\n"
                           "Short Name=\"VOXA\"\n"
                           "\n"
                           "[Form]\n"
                           "cal=-7\n"
                           "decay=3\n"
                           "amber=1\n"
                           "borderless=1\n"
                           "ontop=1\n"
                           "Stereo=0\n"
                           "TopColor=-16777216\n"
                           "BaseColor=-65536\n"
                           "Blend=0\n"
                           "password=" + InvertPassword(typed) + "\n"
                           "Locked=1\n"
                           "left=123\n"
                           "top=-45\n"
                           "size=25\n"
                           "Blocks=0\n"
                           "Vertical=0\n"
                           "Graphic=/home/me/Bilder/Größe.jpg\n"
                           "Hpos=-3\n"
                           "Vpos=9\n"
                           "MeterSize=120\n";
  const QByteArray first = Bytes();
  EXPECT_EQ(first, EncodeWtf8(expected));
  // "€" complemented is the lone surrogate 0xDF53: it must be stored as such.
  EXPECT_TRUE(first.contains("password=\xEF\xBE\x8F\xED\xBD\x93")) << first.toStdString();
  // Only the stored copy is complemented; the password in memory must stay readable after a save.
  EXPECT_EQ(Q(MeterSettings.Password), typed);

  // Saving again without a change must replace every value in place: no key twice, no extra blank
  // line, no password complemented a second time.
  SaveSettings();
  EXPECT_EQ(Bytes(), first);

  // Cleared first, so that the values checked below can only come from the file.
  MeterSettings = voxa::MeterSettings{};
  LoadSettings();
  EXPECT_EQ(Q(MeterSettings.Password), typed);
  EXPECT_TRUE(MeterSettings.Locked);
  EXPECT_EQ(Q(MeterSettings.DeviceName), "USB Mic");
  EXPECT_EQ(Q(MeterSettings.GraphicPath), "/home/me/Bilder/Größe.jpg");
  // The file says 25; loading raises it to the lower limit.
  EXPECT_EQ(MeterSettings.WindowSizePercent, 30);
  // The window position that was saved now replaces the 1 that the field held before.
  EXPECT_EQ(MeterSettings.FormLeft, 123);
  EXPECT_EQ(MeterSettings.FormTop, -45);
}

TEST_F(SettingsFileTest, PasswordRulesOnSave) {
  // The password is kept only when the Locked field is set; otherwise it is emptied both in the
  // file and in memory. The "Locked" key follows the box alone, so the two can disagree. The
  // stored units are complements: "a" is 0x0061 and becomes 0xFF9E.
  const struct {
    bool locked;
    bool boxChecked;
    QString password;
    QString stored;
    QString inMemory;
    QString lockedKey;
  } cases[] = {
      {true, true, "abc", Units({0xFF9E, 0xFF9D, 0xFF9C}), "abc", "1"},
      {false, false, "abc", "", "", "0"},
      {true, true, "", "", "", "1"},
      {true, false, "abc", Units({0xFF9E, 0xFF9D, 0xFF9C}), "abc", "0"},  // the box decides "Locked"
      {false, true, "abc", "", "", "1"},
  };
  // All cases save into the same file, so the second one also proves that a password stored by the
  // first is wiped.
  for (const auto& c : cases) {
    MeterSettings.Locked = c.locked;
    MeterSettings.Password = U(c.password);
    Form2->LockSet->setChecked(c.boxChecked);
    SaveSettings();
    // Opened after the save so that it reads the new content. The default "?" tells a missing key
    // from one stored empty, which several cases expect.
    TIniFile ini(IniPath());
    const QString what = QString("locked %1, box %2, '%3'").arg(c.locked).arg(c.boxChecked).arg(c.password);
    EXPECT_EQ(ini.ReadString("Form", "password", "?"), c.stored) << what.toStdString();
    EXPECT_EQ(Q(MeterSettings.Password), c.inMemory) << what.toStdString();
    EXPECT_EQ(ini.ReadString("Form", "Locked", "?"), c.lockedKey) << what.toStdString();
  }
}

TEST_F(SettingsFileTest, HandWrittenUtf8FileReadsAndUnknownLinesSurvive) {
  // This has what a rewrite could lose: a byte-order mark, a comment, CR LF line ends, an unknown
  // key and an unknown section between the two known ones.
  const QByteArray handWritten =
      "\xEF\xBB\xBF; my meter\r\n"
      "[Input]\r\n"
      "Device Name=Mikrofon (Größe) – 🎤\r\n"
      "Short Name=\"Stüdio\"\r\n"
      "Colour=unknown\r\n"
      "\r\n"
      "[Plugins]\r\n"
      "fx=on\r\n"
      "\r\n"
      "[Form]\r\n"
      "cal=-5\r\n";
  WriteBytes(handWritten);
  LoadSettings();
  EXPECT_EQ(Q(MeterSettings.DeviceName), QStringLiteral("Mikrofon (Größe) – 🎤"));
  EXPECT_EQ(Q(MeterSettings.ShortName), QStringLiteral("Stüdio"));
  EXPECT_EQ(Q(MeterSettings.CalText), "-5");

  Form2->LockSet->setChecked(false);
  SaveSettings();
  const QString text = Text();
  // "Device" is missing from the file, so it is added after the last filled line of [Input],
  // before the blank line that parts it from [Plugins]. "decay" follows "cal" in the same way, and
  // both take the file's CR LF. The mark at the front shows up as U+FEFF because decoding keeps
  // it.
  EXPECT_TRUE(text.startsWith(QStringLiteral("\uFEFF; my meter\r\n[Input]\r\nDevice Name=Mikrofon (Größe) – 🎤\r\n"
                                             "Short Name=\"Stüdio\"\r\nColour=unknown\r\nDevice=0\r\n\r\n"
                                             "[Plugins]\r\nfx=on\r\n\r\n[Form]\r\ncal=-5\r\ndecay=4\r\n")))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith("MeterSize=100\r\n")) << text.toStdString();
  // The new keys must go into the section that is there, not into a second one of the same name.
  EXPECT_EQ(text.count("[Form]"), 1);
}

TEST_F(SettingsFileTest, ClosingWritesThePositionSubsetOnly) {
  ASSERT_TRUE(Start());
  // Drops whatever start-up recorded, so that the check for no events covers closing alone.
  ui.Clear();
  MeterSettings.Borderless = true;
  MeterSettings.WindowSizePercent = 140;
  MeterSettings.DeviceIndex = 3;
  MeterSettings.CalText = U("-9");  // the dialog's values are not part of this
  Form1->move(321, 654);
  Form1->close();
  // Closing writes five keys, [Form] before [Input], which is the reverse of a full save. The new
  // calibration "-9" is absent, since only SaveSettings writes the dialog's values.
  EXPECT_EQ(Bytes(), QByteArray("[Form]\nleft=321\ntop=654\nborderless=1\nsize=140\n\n[Input]\nDevice=3\n"));
  EXPECT_TRUE(ui.events.empty());
}

TEST_F(SettingsFileTest, MissingFolderOnCloseEndsTheProgramAfterABox) {
  // SetUp created the folder, so it has to go before Start.
  QDir(ConfigHome()).removeRecursively();
  makeSettingsFolder = false;
  ASSERT_TRUE(Start());
  ui.Clear();
  // The end of the process arrives here as an exception, which lets the test go on and look at the
  // events.
  EXPECT_THROW(Form1->close(), ProcessEnded);
  // The order is part of the check: the user sees the box before the program ends.
  const std::vector<Event> expected = {
      {Event::Message, U("Unable to save settings to " + ConfigHome() + "/Fernhollow/Corvane/"), u"Corvane Error", {}},
      {Event::End, {}, {}, {}},
  };
  EXPECT_EQ(ui.events, expected);
  // Closing must not create the folder on its own.
  EXPECT_FALSE(QDir(SettingsDir()).exists());
}

TEST_F(SettingsFileTest, MissingFolderOnSaveRaisesTheWriteError) {
  QDir(ConfigHome()).removeRecursively();
  makeSettingsFolder = false;
  ASSERT_TRUE(Start());
  ui.Clear();
  // The double slash comes from joining a folder that ends in one with "/voxa.ini".
  const QString path = ConfigHome() + "/Fernhollow/Corvane//voxa.ini";
  try {
    SaveSettings();
    FAIL() << "no error";
  } catch (const ProgramError& error) {
    EXPECT_EQ(error.Message(), "Unable to write to " + path);
    // The exception's text has no full stop; ReportError adds it, as the expected event below
    // shows. SaveSettings itself shows no box.
    ReportError(ui, kApplicationTitle, error.Message());
  }
  const std::vector<Event> expected = {
      {Event::Error, U("Unable to write to " + path + "."), u"Corvane Voice Meter", {}},
  };
  EXPECT_EQ(ui.events, expected);
}

TEST_F(SettingsFileTest, ResetStoredDeviceTellsThenWritesDeviceZero) {
  WriteBytes("[Input]\nDevice=3\nDevice Name=Gone\n");
  // Set by hand because nothing is loaded here; the last check needs a value other than 0 to show
  // that memory is left alone.
  MeterSettings.DeviceIndex = 3;
  QByteArray duringBox;
  // Runs while the box is up. It notes the box among the window calls, so their order can be
  // compared, and takes a copy of the file at that moment.
  ui.onBox = [&](const Event&) {
    windows.log.push_back("box");
    duringBox = Bytes();
  };
  ResetStoredDevice();
  const std::vector<Event> expected = {
      {Event::Message, u"The configured Input Device is not available and will be reset to the default.",
       u" Peak Level Meter Error", {}},
  };
  EXPECT_EQ(ui.events, expected);
  EXPECT_EQ(windows.log, (std::vector<std::string>{"normalize", "box", "restore"}));
  // Nothing is written until the user has been told; the file changes only after the box.
  EXPECT_EQ(duringBox, QByteArray("[Input]\nDevice=3\nDevice Name=Gone\n"));
  // Only the device number is reset; the old device name stays in the file.
  EXPECT_EQ(Bytes(), QByteArray("[Input]\nDevice=0\nDevice Name=Gone\n"));
  // The reset goes to the file only, and the running program keeps its number.
  EXPECT_EQ(MeterSettings.DeviceIndex, 3);
}

TEST_F(SettingsFileTest, ResetStoredDeviceLetsTheWriteErrorOut) {
  QDir(ConfigHome()).removeRecursively();
  try {
    ResetStoredDevice();
    FAIL() << "no error";
  } catch (const ProgramError& error) {
    EXPECT_EQ(error.Message(), "Unable to write to " + IniPath());
  }
  // The single event is the notice about the device; the write error is left to the caller to
  // report.
  EXPECT_EQ(ui.events.size(), 1u);
  // The window is restored even though the write failed. No "box" entry appears because this test
  // sets no onBox hook.
  EXPECT_EQ(windows.log, (std::vector<std::string>{"normalize", "restore"}));
}

}  // namespace
