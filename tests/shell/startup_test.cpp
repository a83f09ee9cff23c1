// Start-up paths, activation and keys of the main window.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "settings/form2.h"
#include "shell/globals.h"
#include "platform/posix_file_system.h"
#include "support/program_fixture.h"

namespace {

// Takes a snapshot of one environment variable and puts it back when the scope ends, also when a
// failed ASSERT leaves the test early. The guard keeps the pointer it was given, not a copy of the
// name, so the name has to outlive it; string literals do.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {}
  ~EnvGuard() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

 private:
  const char* name_;
  // qgetenv returns an empty array both for an unset variable and for one set to nothing. This
  // flag tells the two apart, so an unset variable is unset again instead of coming back empty.
  bool had_;
  QByteArray old_;
};

TEST(CommonAppDataFolder, XdgThenHomeThenNothing) {
  // Both guards stand before the first qputenv, so what they hold is the state from outside the
  // test.
  EnvGuard xdg("XDG_CONFIG_HOME"), home("HOME");
  qputenv("XDG_CONFIG_HOME", "/xdg/config");
  qputenv("HOME", "/home/someone");
  EXPECT_EQ(GetCommonAppDataFolder(), "/xdg/config");
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(GetCommonAppDataFolder(), "/home/someone/.config");
  qunsetenv("HOME");
  EXPECT_EQ(GetCommonAppDataFolder(), "");
}

using StartupTest = ProgramFixture;

// The double slash in the ini path is expected: the folder already ends in one and the file name
// brings another. POSIX resolves the two like one, but the test pins the exact string.
TEST_F(StartupTest, PathsAreBuiltWithTheirSeparators) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(SettingsFolder(), ConfigHome() + "/Fernhollow/Corvane/");
  EXPECT_EQ(IniPath(), ConfigHome() + "/Fernhollow/Corvane//voxa.ini");
  EXPECT_EQ(ExeFolder(), ExeDir() + "/");
}

TEST_F(StartupTest, WithoutAnyConfigFolderTheSettingsFolderIsAtTheRoot) {
  // These guards end with the test body, before TearDown runs. They put back the fixture's own
  // XDG_CONFIG_HOME, and TearDown then restores the value from before the fixture.
  EnvGuard xdg("XDG_CONFIG_HOME"), home("HOME");
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("HOME");
  makeSettingsFolder = false;
  ASSERT_TRUE(Start());
  EXPECT_EQ(SettingsFolder(), "/Fernhollow/Corvane/");
  EXPECT_EQ(IniPath(), "/Fernhollow/Corvane//voxa.ini");
}

TEST_F(StartupTest, MissingSettingsFolderIsMadePrivateWithThePresets) {
  QDir(ConfigHome()).removeRecursively();  // the configuration folder itself is missing too
  // The two flags work together: the first keeps Start from making the folder itself, the second
  // keeps it from placing the file that would block the program from making it.
  makeSettingsFolder = false;
  settingsFolderCanBeMade = true;
  for (const char* name : {"Basic.bmp", "VOXA.bmp", "VOXA RADIO.jpg"})
    PlacePicture(name, ExeDir() + "/" + name);
  ASSERT_TRUE(Start());
  for (const QString& folder : {ConfigHome(), ConfigHome() + "/Fernhollow", SettingsDir()}) {
    SCOPED_TRACE(folder.toStdString());
    ASSERT_TRUE(QFileInfo(folder).isDir());
    // Qt gives owner, user, group and other one hex digit each. The mask keeps all four digits and
    // the expected value is 0x7700, so a single group or other bit fails the check.
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner |
                                                           QFile::ExeOwner | QFile::ReadUser |
                                                           QFile::WriteUser | QFile::ExeUser);
  }
  for (const char* name : {"Basic.bmp", "VOXA.bmp", "VOXA RADIO.jpg"}) {
    QFile copy(SettingsDir() + "/" + name), original(ExeDir() + "/" + name);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << name;
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original.readAll()) << name;
  }
  // Saving now works: the first OK and the close write the file.
  SaveSettings();
  EXPECT_TRUE(ui.events.empty());
  EXPECT_TRUE(ReadIni().contains("[Form]"));
}

TEST_F(StartupTest, ExistingSettingsFolderIsLeftAsItIs) {
  QFile::setPermissions(SettingsDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadGroup | QFile::ExeGroup);
  // The preset does lie beside the program, so its absence from the settings folder afterwards
  // cannot come from a missing source.
  PlacePicture("Basic.bmp", ExeDir() + "/Basic.bmp");
  ASSERT_TRUE(Start());
  EXPECT_FALSE(QFile::exists(SettingsDir() + "/Basic.bmp")) << "presets come with a new folder only";
  EXPECT_TRUE(QFileInfo(SettingsDir()).permissions() & QFile::ReadGroup);
}

TEST_F(StartupTest, CommandLineReachesTheTargetValues) {
  ASSERT_TRUE(Start({"Studio Monitor", "-20", "abc"}));
  EXPECT_EQ(Q(target.title), "Studio Monitor");
  EXPECT_EQ(target.offsetX, -20);
  EXPECT_EQ(target.offsetY, 0);
}

TEST_F(StartupTest, FirstActivationPutsTheLoadedCalibrationIntoTheDialog) {
  ASSERT_TRUE(Start());
  // Already at start, for a desktop that never activates the window.
  EXPECT_EQ(Form2->Edit1->text(), "-4");
  EXPECT_EQ(Form2->Edit2->text(), "4");
  // Values that differ from the -4 and 4 already shown, so that the dialog can only get them from
  // the activation below.
  MeterSettings.CalText = U("-6");
  MeterSettings.DecayText = U("3");
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(Form1, &activate);
  EXPECT_EQ(Form2->Edit1->text(), "-6");
  EXPECT_EQ(Form2->Edit2->text(), "3");
  // Later activations leave a calibration typed into the box alone.
  Form2->Edit1->setText("-9");
  // The settings still hold -6 here, so a second copy into the dialog would overwrite the -9.
  QCoreApplication::sendEvent(Form1, &activate);
  EXPECT_EQ(Form2->Edit1->text(), "-9");
}

TEST_F(StartupTest, EveryCloseRequestIsLetThrough) {
  ASSERT_TRUE(Start());
  // Starts as false, so the test passes only if the handler sets it.
  bool canClose = false;
  Form1->Model().FormCloseQuery(canClose);
  EXPECT_TRUE(canClose);
}

TEST_F(StartupTest, F1OpensTheHelpPageOnReleaseOnly) {
  ASSERT_TRUE(Start());
  ui.shellResult = voxa::ShellResult::Opened;
  const auto opens = [&] { return ui.Of(voxa::ScriptedUserInterface::Event::Open).size(); };

  QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QCoreApplication::sendEvent(Form1, &press);
  // The last argument marks the event as auto-repeat. A held key can deliver such releases before
  // the real one.
  QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(Form1, &repeat);
  EXPECT_EQ(opens(), 0u) << "held down: nothing until the real release";

  // Modifiers make no difference: three releases bring the count from 0 to 3.
  for (auto modifiers : {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier}) {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, modifiers);
    QCoreApplication::sendEvent(Form1, &release);
  }
  EXPECT_EQ(opens(), 3u);
  ASSERT_FALSE(ui.Of(voxa::ScriptedUserInterface::Event::Open).empty());
  EXPECT_EQ(ui.Of(voxa::ScriptedUserInterface::Event::Open).back().text, U(ExeDir() + "//Help/index.html"));

  QKeyEvent other(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier);
  QCoreApplication::sendEvent(Form1, &other);
  EXPECT_EQ(opens(), 3u);
}

}  // namespace
