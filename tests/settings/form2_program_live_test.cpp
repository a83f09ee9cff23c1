// The real program on a real desktop: the setup dialog opened by a right
// click, the help page handed to the desktop's opener by F1 and by the Help
// button, and the window dragged with the left button.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <functional>

namespace {

// Runs xdotool to its end and returns what it printed, trimmed. The exit code is not looked at: a
// command that fails or cannot start usually shows only as empty text, so callers test the result.
// After 20 seconds the process is killed, so that a hanging command cannot block the tests.
QString Xdotool(const QStringList& arguments) {
  QProcess p;
  p.start(QStringLiteral("xdotool"), arguments);
  if (!p.waitForFinished(20000)) {
    p.kill();
    p.waitForFinished();
  }
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Polls `ready` until it holds or `ms` have passed.
bool WaitFor(const std::function<bool()>& ready, int ms = 30000) {
  QElapsedTimer clock;
  clock.start();
  // The condition is tested before the clock, so it runs at least once and once more after the
  // last pause. Callers use it to store what they found, such as a window id.
  while (!ready()) {
    if (clock.elapsed() > ms) return false;
    QThread::msleep(100);
  }
  return true;
}

// Starts the built program as a separate process with its own settings folder, and drives it only
// through X input and window searches. What it hands to the opener is read back from a record
// file.
class ProgramLive : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping leaves SetUp before any process exists; TearDown still runs and then finds nothing
    // to stop.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server (DISPLAY)";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
      GTEST_SKIP() << "needs xdotool";
    ASSERT_TRUE(dir_.isValid());
    QDir().mkpath(dir_.path() + "/config/Fernhollow/Corvane");
    QDir().mkpath(dir_.path() + "/bin");
    // A stand-in for the desktop's opener that only notes what it was given.
    const QString opener = dir_.path() + "/bin/xdg-open";
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Appends all its arguments as one line to the record file, so several calls add several
    // lines. Only %1 is filled in here; the %s is left for the shell's printf.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n").arg(Record()).toUtf8());
    script.close();
    // Without the execute right the program could not run it as an opener.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path() + "/config");
    env.insert(QStringLiteral("PATH"), dir_.path() + "/bin:" + env.value(QStringLiteral("PATH")));
    // A value inherited from the test run, such as "offscreen", would keep the window off the X
    // server, where xdotool looks for it.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program_.setProcessEnvironment(env);
    program_.setProgram(QStringLiteral(VOXA_BUILD_DIR "/voxa"));
    program_.start();
    ASSERT_TRUE(program_.waitForStarted(20000));
    // A started process has no window yet. The search is repeated until one appears, and its id
    // stays in main_ for the tests.
    ASSERT_TRUE(WaitFor([&] {
      main_ = FindWindow(QStringLiteral("^VOXA$"));
      return !main_.isEmpty();
    })) << "the meter window did not appear";
  }

  void TearDown() override {
    // Asks the program to end first and kills it after 10 seconds, so that no test leaves one
    // running in a folder about to be removed.
    if (program_.state() != QProcess::NotRunning) {
      program_.terminate();
      if (!program_.waitForFinished(10000)) {
        program_.kill();
        program_.waitForFinished();
      }
    }
  }

  QString Record() const { return dir_.path() + "/opened.txt"; }

  QString FindWindow(const QString& title) {
    // The window must meet every condition: visible, owned by this process and with a matching
    // title, which is a regular expression. If several match, the first line is taken; if none
    // does, the result is empty.
    const QString found = Xdotool({"search", "--all", "--onlyvisible", "--pid",
                                   QString::number(program_.processId()), "--name", title});
    return found.section(u'\n', 0, 0);
  }

  // Waits up to 30 seconds and returns an empty string if the dialog never appears, so callers
  // must check it before using it as a window id.
  QString DialogWindow() {
    QString dialog;
    WaitFor([&] {
      dialog = FindWindow(QStringLiteral("^Corvane Meter Setup$"));
      return !dialog.isEmpty();
    });
    return dialog;
  }

  // What the opener was handed, as local paths.
  QStringList Opened() const {
    QFile file(Record());
    // No file yet means that the opener has not been called.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList paths;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
      paths << QDir::cleanPath(QUrl(line).isLocalFile() ? QUrl(line).toLocalFile() : line);
    return paths;
  }

  QPoint Position(const QString& window) {
    // The output has a line such as "Position: 100,200 (screen: 0)", from which the text up to the
    // blank, "100,200", is cut and split at the comma. If the window cannot be read, both numbers
    // become 0.
    const QString text = Xdotool({"getwindowgeometry", window});
    const QString at = text.section(QStringLiteral("Position: "), 1).section(u' ', 0, 0);
    return QPoint(at.section(u',', 0, 0).toInt(), at.section(u',', 1, 1).toInt());
  }

  // Cleaned in the same way as the paths from Opened(), since the two are compared as plain
  // strings.
  const QString helpPage_ = QDir::cleanPath(QStringLiteral(VOXA_BUILD_DIR "/Help/index.html"));
  // No blanks in the path: Qt splits the opener's full path at blanks.
  QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/voxa-live-XXXXXX")};
  QProcess program_;
  QString main_;
};

// The second click lands in the middle of the button: 280 + 37 = 317 and 334 + 16 = 350. Moving
// the button in the dialog means changing these numbers too.
TEST_F(ProgramLive, RightClickOpensSetupAndHelpButtonOpensThePage) {
  Xdotool({"mousemove", "--window", main_, "20", "20", "click", "3"});
  const QString dialog = DialogWindow();
  ASSERT_FALSE(dialog.isEmpty()) << "no window 'Corvane Meter Setup' after a right click";
  // The Help button sits at 280, 334 (75 x 33) in the dialog.
  Xdotool({"mousemove", "--window", dialog, "317", "350", "click", "1"});
  EXPECT_TRUE(WaitFor([&] { return Opened().contains(helpPage_); }))
      << "opener got: " << Opened().join(", ").toStdString();
  EXPECT_EQ(program_.state(), QProcess::Running);
}

// The click point is again the middle of the button, 619 + 44 = 663 and 335 + 16 = 351. The
// program must end by itself with code 0, not merely close its window.
TEST_F(ProgramLive, ExitProgramEndsTheProgram) {
  Xdotool({"mousemove", "--window", main_, "20", "20", "click", "3"});
  const QString dialog = DialogWindow();
  ASSERT_FALSE(dialog.isEmpty());
  // "Exit Program" sits at 619, 335 (89 x 33).
  Xdotool({"mousemove", "--window", dialog, "663", "351", "click", "1"});
  ASSERT_TRUE(program_.waitForFinished(30000)) << "the program is still running";
  EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program_.exitCode(), 0);
}

TEST_F(ProgramLive, F1OnTheMeterOpensThePage) {
  // Keys go to the window that has the focus, so the meter is activated first, and --sync waits
  // until that has happened.
  Xdotool({"windowactivate", "--sync", main_});
  Xdotool({"key", "F1"});
  EXPECT_TRUE(WaitFor([&] { return Opened().contains(helpPage_); }))
      << "opener got: " << Opened().join(", ").toStdString();
  EXPECT_TRUE(FindWindow(QStringLiteral("^Corvane Meter Setup$")).isEmpty())
      << "the setup dialog stays hidden";
}

TEST_F(ProgramLive, F1WithNoOpenerSaysSoAndTheProgramGoesOn) {
  // No program at all to open the page: the stand-in goes, and this desktop
  // has no other.
  if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open"), {QStringLiteral("/usr/bin"),
                                                                  QStringLiteral("/usr/local/bin")})
           .isEmpty())
    GTEST_SKIP() << "this desktop has an opener of its own";
  // The program is already running at this point, so the test relies on the opener being looked up
  // when F1 is pressed.
  QFile::remove(dir_.path() + "/bin/xdg-open");
  Xdotool({"windowactivate", "--sync", main_});
  Xdotool({"key", "F1"});
  QString box;
  EXPECT_TRUE(WaitFor([&] {
    // The title begins with a blank, which the pattern has to include because it is anchored.
    box = FindWindow(QStringLiteral("^ VOXA Meter Error$"));
    return !box.isEmpty();
  })) << "no message box";
  EXPECT_TRUE(Opened().isEmpty());
  // Return dismisses the message box, and the next check waits until it is gone.
  if (!box.isEmpty()) Xdotool({"windowactivate", "--sync", box, "key", "Return"});
  EXPECT_TRUE(WaitFor([&] { return FindWindow(QStringLiteral("^ VOXA Meter Error$")).isEmpty(); }, 10000));
  EXPECT_EQ(program_.state(), QProcess::Running);
}

TEST_F(ProgramLive, LeftDragMovesTheWindow) {
  const QPoint before = Position(main_);
  // Two steps of 40, 30 make 80, 60 in all. The pauses give the program time to take up the drag
  // and follow each step before the button is released, and "--" ends the options before the
  // numbers.
  Xdotool({"mousemove", "--window", main_, "20", "20", "mousedown", "1", "sleep", "0.3",
           "mousemove_relative", "--", "40", "30", "sleep", "0.3", "mousemove_relative", "--",
           "40", "30", "sleep", "0.3", "mouseup", "1"});
  const bool moved = WaitFor([&] { return Position(main_) != before; }, 5000);
  ASSERT_TRUE(moved) << "the window stayed at " << before.x() << "," << before.y();
  const QPoint by = Position(main_) - before;
  // Ten pixels either way are allowed, since the window need not follow the pointer exactly.
  EXPECT_NEAR(by.x(), 80, 10);
  EXPECT_NEAR(by.y(), 60, 10);
  // The handler returned after the release: the right button works again.
  Xdotool({"mousemove", "--window", main_, "20", "20", "click", "3"});
  EXPECT_FALSE(DialogWindow().isEmpty());
}

}  // namespace
