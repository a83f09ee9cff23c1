// A process killed while it saves leaves the old or the new settings file.
//
// The test re-runs this very program as a child that saves in a loop, kills
// it with SIGKILL at varied moments and looks at the file after every kill.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "settings/form2.h"
#include "settings/ini_file.h"
#include "shell/globals.h"
#include "support/program_fixture.h"

namespace {

const char kFileVariable[] = "VOXA_SAVE_LOOP_FILE";
const char kRunningMarker[] = "save loop running";

class SaveLoop : public ProgramFixture {
 protected:
  void UsePath(const QString& path) {
    paths.iniPath = U(path);
    paths.settingsFolder = U(QFileInfo(path).path() + '/');
  }

  // The two versions differ in one key only, so that the file between any
  // two key writes of a save is one of them as a whole.
  void UseVersion(int which) {
    MeterSettings = voxa::MeterSettings{};
    MeterSettings.GraphicPath =
        U(which == 0 ? QStringLiteral("/short.bmp") : QStringLiteral("/") + QString(20000, u'b') + ".bmp");
    MeterSettings.Locked = true;
    MeterSettings.Password = U(QStringLiteral("p€ss😀"));
    Form2->LockSet->setChecked(true);
    Form1->move(10, 20);
  }
};

QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Run only as the child of KilledSaveLeavesOldOrNewFile.
TEST_F(SaveLoop, DISABLED_SavesUntilKilled) {
  const QString path = qEnvironmentVariable(kFileVariable);
  if (path.isEmpty()) GTEST_SKIP() << kFileVariable << " not set";
  UsePath(path);
  std::printf("%s\n", kRunningMarker);
  std::fflush(stdout);
  // Bounded, in case the parent is gone.
  // The parent says which version comes first, so both get overwritten.
  int i = qEnvironmentVariableIntValue("VOXA_SAVE_LOOP_FIRST");
  for (const QDeadlineTimer deadline(120000); !deadline.hasExpired(); ++i) {
    UseVersion(i % 2);
    SaveSettings();
  }
}

TEST_F(SaveLoop, KilledSaveLeavesOldOrNewFile) {
  QDir().mkpath(SettingsDir());
  const QString path = SettingsDir() + "/voxa.ini";
  UsePath(path);
  {
    // A large key of its own makes every rewrite long enough to be hit.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Extra]\nblob=" + QByteArray(400000, 'z') + "\n");
  }
  UseVersion(1);
  SaveSettings();
  const QByteArray versionB = Bytes(path);
  UseVersion(0);
  SaveSettings();
  const QByteArray versionA = Bytes(path);
  ASSERT_NE(versionA, versionB);

  int sawA = 0, sawB = 0;
  for (int round = 0; round < 24; ++round) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kFileVariable, path);
    environment.insert("VOXA_SAVE_LOOP_FIRST", QString::number(round % 2));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=SaveLoop.DISABLED_SavesUntilKilled", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForStarted(60000));
    QByteArray output;
    while (!output.contains(kRunningMarker)) {
      ASSERT_EQ(child.state(), QProcess::Running) << output.toStdString();
      child.waitForReadyRead(60000);
      output += child.readAll();
    }
    // Spread the kills over the first few saves of the loop.
    QThread::usleep(static_cast<unsigned long>((round * 37019) % 400000));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "round " << round << ": not killed";

    const QByteArray now = Bytes(path);
    if (now == versionA) ++sawA;
    else if (now == versionB) ++sawB;
    else ADD_FAILURE() << "round " << round << ": a broken file of " << now.size() << " bytes";
    // And the file still reads as a whole.
    EXPECT_EQ(TIniFile(path).ReadInteger("Form", "MeterSize", -1), 100) << "round " << round;
  }
  std::printf("old version %d times, new version %d times\n", sawA, sawB);
}

}  // namespace
