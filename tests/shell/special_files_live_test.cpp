// The real program with files that are not regular files where it expects
// its settings and its picture: a FIFO, which blocks whoever opens it for
// reading until a writer comes, and a link to /dev/zero, which never ends.
// The window must come up at once with what the program does for a missing
// file.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

#include "support/live_desktop.h"

namespace {

// Start-up on a free desktop takes well under a second; a blocked open never
// ends.
constexpr int kWindowWithinMs = 2000;

QSize ClientSize(const QString& windowId) {
  const QString info = live::Run("xwininfo", {"-id", windowId});
  const auto number = [&](const char* label) {
    const auto m = QRegularExpression(QString::fromLatin1(label) + R"(:\s*(\d+))").match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  };
  return QSize(number("Width"), number("Height"));
}

// Closes a message box as its OK button would.
void Dismiss(const QString& windowId) { live::Run("wmctrl", {"-i", "-c", windowId}); }

class SpecialFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!live::HaveDisplay()) GTEST_SKIP() << "needs the desktop that scripts/test starts";
  }
};

// The settings file as a FIFO or a link to /dev/zero reads as no file: the
// window opens with the defaults, and closing reports that the settings
// cannot be saved, leaving the FIFO or the link in place.
TEST_F(SpecialFiles, SettingsFileThatIsNoRegularFile) {
  const struct {
    const char* name;
    bool (*make)(const QString& path);
  } cases[] = {
      {"FIFO", [](const QString& path) { return ::mkfifo(QFile::encodeName(path), 0600) == 0; }},
      {"link to /dev/zero", [](const QString& path) { return QFile::link("/dev/zero", path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    live::Program program;
    ASSERT_TRUE(c.make(program.IniFile()));
    program.Start();
    const auto window = live::WaitForWindow("VOXA", kWindowWithinMs);
    ASSERT_TRUE(window) << "no meter window within " << kWindowWithinMs << " ms";
    EXPECT_TRUE(live::WaitUntil([&] { return live::OuterRect(*window).topLeft() == QPoint(200, 200); }, 5000))
        << "not at the default position";

    live::Run("wmctrl", {"-i", "-c", *window});
    const auto box = live::WaitForWindow("Corvane Error", 5000);
    ASSERT_TRUE(box) << "no box for the failed save on closing";
    Dismiss(*box);
    ASSERT_TRUE(program.Process().waitForFinished(5000));
    EXPECT_EQ(program.Process().exitCode(), 0);
    const QFileInfo after(program.IniFile());
    EXPECT_FALSE(after.isFile());
    EXPECT_TRUE(after.exists() || after.isSymLink());
  }
}

// A FIFO as the picture counts as a missing picture: the box about it at
// once, then the window with the default picture at its size, 512 x 512
// (the client area two pixels narrower with borders).
TEST_F(SpecialFiles, PictureThatIsAFifo) {
  live::Program program;
  const QString picture = program.SettingsDir() + "/Stage.bmp";
  ASSERT_EQ(::mkfifo(QFile::encodeName(picture), 0600), 0);
  program.WriteIni("[Form]\nGraphic=" + picture + "\n");
  program.Start();
  const auto box = live::WaitForWindow(" VOXA Meter Error", kWindowWithinMs);
  ASSERT_TRUE(box) << "no picture error box within " << kWindowWithinMs << " ms";
  Dismiss(*box);
  const auto window = live::WaitForWindow("VOXA", kWindowWithinMs);
  ASSERT_TRUE(window) << "no meter window after the box";
  EXPECT_TRUE(live::WaitUntil([&] { return ClientSize(*window) == QSize(510, 512); }, 5000))
      << "client area " << ClientSize(*window).width() << " x " << ClientSize(*window).height();
  ASSERT_TRUE(program.Close());
  EXPECT_EQ(program.Process().exitCode(), 0);
  EXPECT_FALSE(QFileInfo(picture).isFile()) << "the FIFO stays a FIFO";
}

}  // namespace
