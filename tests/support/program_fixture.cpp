#include "support/program_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/platform.h"
#include "settings/form2.h"
#include "settings/meter_settings.h"
#include "shell/form1.h"
#include "shell/globals.h"
#include "shell/startup.h"

namespace {
QString g_exeDir;
QString FixtureExeFolder() { return g_exeDir + u'/'; }
}  // namespace

void ProgramFixture::SetUp() {
  ASSERT_TRUE(root_.isValid());
  oldConfigHome_ = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", ConfigHome().toUtf8());
  QDir().mkpath(ConfigHome());
  QDir().mkpath(ExeDir());
  g_exeDir = ExeDir();
  ExecutableFolderSource = FixtureExeFolder;
  // One scripted input device unless the test says otherwise.
  waveIn.devices = {QStringLiteral("Scripted Microphone")};
  InstallPlatform(&ui, &waveIn, &windows);
  MeterSettings = TMeterSettings{};
  TargetWindowTitle.clear();
  TargetOffsetX = TargetOffsetY = 0;
  Form1 = new TForm1;
  Form2 = new TForm2;
}

void ProgramFixture::TearDown() {
  delete Form2;
  Form2 = nullptr;
  delete Form1;
  Form1 = nullptr;
  qputenv("XDG_CONFIG_HOME", oldConfigHome_);
}

void ProgramFixture::WriteIni(const QString& content) {
  QDir().mkpath(SettingsDir());
  QFile file(IniFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content.toUtf8());
}

QString ProgramFixture::ReadIni() const {
  QFile file(IniFile());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QString ProgramFixture::PlacePicture(const QString& asset, const QString& destination) const {
  QDir().mkpath(QFileInfo(destination).path());
  QFile::remove(destination);
  QFile::copy(QStringLiteral(VOXA_SOURCE_DIR "/assets/") + asset, destination);
  return destination;
}

bool ProgramFixture::Start(const QStringList& arguments) {
  if (makeSettingsFolder) {
    QDir().mkpath(SettingsDir());
  } else if (!settingsFolderCanBeMade) {
    // A file where the folder would start: the start-up cannot make it.
    QDir().mkpath(ConfigHome());
    QFile blocker(ConfigHome() + "/Fernhollow");
    if (!blocker.exists() && blocker.open(QIODevice::WriteOnly)) blocker.close();
  }
  if (copyDefaultPicture) {
    const QString source = QStringLiteral(VOXA_SOURCE_DIR "/assets/graphic.bmp");
    if (QFile::exists(source)) QFile::copy(source, ExeDir() + "/graphic.bmp");
  }
  try {
    Form1->FormCreate(arguments);
  } catch (const ProcessEnded&) {
    return false;
  } catch (const ProgramError& error) {
    ReportError(error.Message());
  }
  return true;
}
