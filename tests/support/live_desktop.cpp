/*
 * Runs X command-line tools as child processes and reads their text output to find, measure and
 * close windows, and starts the real program on a temporary settings folder. Run is the base of
 * it: WaitForWindow polls xdotool through it, OuterRect parses what xwininfo and xprop print, and
 * Program::Close sends its requests with it. A tool that fails shows up as missing output, not as
 * an error, so callers see no window or a zero measure. A settings file meant for start-up has to
 * be written before Program::Start.
 */
#include "support/live_desktop.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace live {

bool HaveDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

QString Run(const QString& program, const QStringList& arguments, int timeoutMs) {
  QProcess p;
  p.start(program, arguments);
  // Also false when the program could not be started, which then gives an empty string. After a
  // timeout the second wait reaps the killed process, and whatever it had printed so far is
  // returned.
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

std::optional<QString> WaitForWindow(const QString& title, int timeoutMs) {
  // xdotool takes a regular expression and matches parts of titles. Without the anchors "VOXA"
  // would also find " VOXA Meter Error".
  const QString pattern = "^" + QRegularExpression::escape(title) + "$";
  QString id;
  // The result is not needed, as an empty id already says that time ran out. The limit is checked
  // between polls, so a slow xdotool run can overshoot it.
  WaitUntil(
      [&] {
        const QStringList ids = Run("xdotool", {"search", "--name", pattern}).split('\n', Qt::SkipEmptyParts);
        if (ids.isEmpty()) return false;
        id = ids.first().trimmed();
        return true;
      },
      timeoutMs);
  if (id.isEmpty()) return std::nullopt;
  return id;
}

QRect OuterRect(const QString& windowId) {
  const QString info = Run("xwininfo", {"-id", windowId});
  auto number = [&](const char* label) {
    const QRegularExpression re(QString::fromLatin1(label) + R"(:\s*(-?\d+))");
    const auto m = re.match(info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
  };
  const int x = number("Absolute upper-left X"), y = number("Absolute upper-left Y");
  const int w = number("Width"), h = number("Height");
  // These stay 0 when the window has no _NET_FRAME_EXTENTS, and the result is then the client
  // rectangle.
  int left = 0, right = 0, top = 0, bottom = 0;
  const QString extents = Run("xprop", {"-id", windowId, "_NET_FRAME_EXTENTS"});
  const auto m = QRegularExpression(R"(=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+))").match(extents);
  if (m.hasMatch()) {
    left = m.captured(1).toInt();
    right = m.captured(2).toInt();
    top = m.captured(3).toInt();
    bottom = m.captured(4).toInt();
  }
  // A client area of 510 x 482 at (201, 230) with extents 1, 1, 30, 1 gives 512 x 513 at (200,
  // 200).
  return QRect(x - left, y - top, w + left + right, h + top + bottom);
}

Program::Program() { QDir().mkpath(SettingsDir()); }

Program::~Program() {
  // A test that failed half-way leaves the program running. It has to end before root_ removes the
  // folder it works in.
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

void Program::WriteIni(const QString& content) {
  QFile file(IniFile());
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(content.toUtf8());
}

QString Program::ReadIni() const {
  QFile file(IniFile());
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void Program::Start(const QStringList& arguments, const QStringList& environment) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", ConfigHome());
  // An inherited value such as offscreen would keep the program's windows off the X server that
  // the tools search.
  env.remove("QT_QPA_PLATFORM");
  // Splits at the first equals sign only: "A=b=c" sets A to "b=c". These entries come last, so
  // they can also replace XDG_CONFIG_HOME.
  for (const QString& entry : environment) env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
  process_.setProcessEnvironment(env);
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(QStringLiteral(VOXA_BUILD_DIR "/voxa"), arguments);
  process_.waitForStarted(5000);
}

bool Program::Close(int timeoutMs) {
  if (process_.state() == QProcess::NotRunning) return true;
  // The window manager's close request, as the close box sends it. On a
  // loaded machine the window a test just closed a dialog over may not be
  // listed as visible yet, so a user's second click on the close box is
  // made too while the program runs on.
  const QString pid = QString::number(process_.processId());
  QElapsedTimer clock;
  clock.start();
  int requests = 0;
  do {
    const QStringList ids =
        Run("xdotool", {"search", "--onlyvisible", "--pid", pid}).split('\n', Qt::SkipEmptyParts);
    if (requests++ > 0)
      std::fprintf(stderr, "close request to pid %s, windows: %s\n", qPrintable(pid),
                   qPrintable(ids.join(' ')));
    // Each visible window of the process gets the request, an open dialog included.
    for (const QString& id : ids) Run("wmctrl", {"-i", "-c", id.trimmed()});
    if (process_.waitForFinished(int(std::min<qint64>(3000, timeoutMs - clock.elapsed())))) return true;
  } while (clock.elapsed() < timeoutMs);
  return process_.state() == QProcess::NotRunning;
}

}  // namespace live
