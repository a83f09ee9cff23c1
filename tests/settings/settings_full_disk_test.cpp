// A settings folder on a small tmpfs that cannot take the new file: pressing
// OK and closing the meter each report the failed save, and voxa.ini keeps
// every byte it had. Needs the right to mount (root); skips otherwise.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTimer>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/platform.h"
#include "settings/form2.h"
#include "shell/globals.h"
#include "support/program_fixture.h"

namespace {

using Event = voxa::ScriptedUserInterface::Event;

// What a user's file looks like after some runs, 350 bytes.
const QByteArray kUsersFile =
    "[Input]\n"
    "Device Name=Built-in Audio Analog Stereo\n"
    "Device=1\n"
    "Short Name=\"Studio\"\n"
    "\n"
    "[Form]\n"
    "cal=-6\n"
    "decay=4\n"
    "amber=0\n"
    "borderless=0\n"
    "ontop=1\n"
    "Stereo=1\n"
    "TopColor=-16777216\n"
    "BaseColor=-65536\n"
    "Blend=1\n"
    "password=\n"
    "Locked=0\n"
    "left=310\n"
    "top=140\n"
    "size=100\n"
    "Blocks=1\n"
    "Vertical=1\n"
    "Graphic=/home/user/.config/Fernhollow/Corvane/Stage.bmp\n"
    "Hpos=0\n"
    "Vpos=0\n"
    "MeterSize=100\n"
    "; kept\n"
    "[Extra]\n"
    "note=1\n";

struct DiskCase {
  const char* name;
  // The settings file placed before the disk fills.
  QByteArray content;
  // Bytes left free after filling: 0 is full to the last byte; one page lets
  // the first part of a larger file through before the write fails.
  int64_t leftFree;
  bool readOnly;
};

std::ostream& operator<<(std::ostream& out, const DiskCase& c) { return out << c.name; }

class FullDisk : public ProgramFixture, public ::testing::WithParamInterface<DiskCase> {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    QDir().mkpath(SettingsDir());
    mountPoint_ = QFile::encodeName(SettingsDir());
    if (::mount("tmpfs", mountPoint_.constData(), "tmpfs", 0, "size=256k,mode=0755") != 0) {
      const int error = errno;
      mountPoint_.clear();
      GTEST_SKIP() << "cannot mount a tmpfs for the settings folder (" << std::strerror(error)
                   << "); this test needs the right to mount, as root has";
    }
    const DiskCase& c = GetParam();
    {
      QFile file(IniFile());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      ASSERT_EQ(file.write(c.content), c.content.size());
    }
    Fill(c.leftFree);
    if (c.readOnly)
      ASSERT_EQ(::mount(nullptr, mountPoint_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
          << std::strerror(errno);
  }

  void TearDown() override {
    if (!mountPoint_.isEmpty()) ::umount2(mountPoint_.constData(), MNT_DETACH);
    ProgramFixture::TearDown();
  }

  // Writes a filler file until the file system refuses more, then gives back
  // `leftFree` bytes from its end.
  void Fill(int64_t leftFree) {
    const QByteArray filler = QFile::encodeName(SettingsDir() + "/filler");
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray block(4096, 'f');
    int64_t size = 0;
    for (;;) {
      const ssize_t wrote = ::write(fd, block.constData(), size_t(block.size()));
      if (wrote <= 0) break;
      size += wrote;
    }
    ASSERT_EQ(errno, ENOSPC);
    ASSERT_EQ(::ftruncate(fd, size - leftFree), 0);
    ::close(fd);
    struct statvfs info {};
    ASSERT_EQ(::statvfs(mountPoint_.constData(), &info), 0);
    ASSERT_EQ(int64_t(info.f_bavail) * int64_t(info.f_frsize), leftFree);
  }

  QByteArray Bytes() const {
    QFile file(IniFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QStringList Entries() const {
    return QDir(SettingsDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
  }

  QByteArray mountPoint_;
};

TEST_P(FullDisk, OkAndCloseReportTheFailureAndKeepTheFile) {
  const QByteArray before = GetParam().content;
  ASSERT_TRUE(Start());
  EXPECT_EQ(Q(MeterSettings.CalText), QStringLiteral("-6")) << "the file was read";
  ui.Clear();

  // OK in the setup dialog, with a changed calibration to save. The error
  // leaves the handler as it does in the program, where the application's
  // event handling reports it.
  QTimer::singleShot(0, Form2, [this] {
    Form2->Edit1->setText(QStringLiteral("-9"));
    Form2->Button1->click();
  });
  try {
    Translating([&] { Form1->Model().Image1MouseDown(voxa::MouseButton::Right); });
    ADD_FAILURE() << "OK reported no error";
  } catch (const ProgramError& error) {
    ReportError(ui, kApplicationTitle, error.Message());
  }
  const std::vector<Event> afterOk = {
      {Event::Error, U("Unable to write to " + IniPath() + "."), u"Corvane Voice Meter", {}},
  };
  EXPECT_EQ(ui.events, afterOk);
  EXPECT_EQ(Bytes(), before) << "OK changed the file";
  EXPECT_EQ(Entries(), (QStringList{"filler", "voxa.ini"})) << "a temporary file was left";

  // Closing the meter from a moved window.
  ui.Clear();
  Form1->move(500, 400);
  EXPECT_THROW(Form1->close(), ProcessEnded);
  const std::vector<Event> afterClose = {
      {Event::Message, U("Unable to save settings to " + SettingsFolder()), u"Corvane Error", {}},
      {Event::End, {}, {}, {}},
  };
  EXPECT_EQ(ui.events, afterClose);
  EXPECT_EQ(Bytes(), before) << "closing changed the file";
  EXPECT_EQ(Entries(), (QStringList{"filler", "voxa.ini"})) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullDisk,
    ::testing::Values(
        DiskCase{"FullToTheLastByte", kUsersFile, 0, false},
        DiskCase{"OnePageLeftForALargerFile",
                 kUsersFile + "[Notes]\nlong=" + QByteArray(20000, 'n') + "\n", 4096, false},
        DiskCase{"ReadOnlyRemount", kUsersFile, 0, true}),
    [](const ::testing::TestParamInfo<DiskCase>& info) { return std::string(info.param.name); });

}  // namespace
