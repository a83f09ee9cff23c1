#pragma once
// Helpers for tests on the private desktop that scripts/test starts: run
// commands, find windows by title, read their outer rectangles, and run the
// real program with a settings folder of its own.

#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

namespace live {

// Skips the test unless DISPLAY is set.
bool HaveDisplay();

// Runs a program to its end (at most `timeoutMs`) and returns its standard output.
QString Run(const QString& program, const QStringList& arguments, int timeoutMs = 10000);

// The X window id of a window whose title is exactly `title`, waiting up to
// `timeoutMs` for it to appear; nothing when none does.
std::optional<QString> WaitForWindow(const QString& title, int timeoutMs = 10000);

// The window's outer rectangle, frame included, from xwininfo and
// _NET_FRAME_EXTENTS.
QRect OuterRect(const QString& windowId);

// Polls `condition` every 50 ms for up to `timeoutMs`.
template <typename F>
bool WaitUntil(F condition, int timeoutMs = 10000);

// The real program build/voxa with $XDG_CONFIG_HOME in a temporary folder.
class Program {
 public:
  Program();
  ~Program();
  QString ConfigHome() const { return root_.path() + "/config"; }
  QString SettingsDir() const { return ConfigHome() + "/Fernhollow/Corvane"; }
  QString IniFile() const { return SettingsDir() + "/voxa.ini"; }
  void WriteIni(const QString& content);
  QString ReadIni() const;
  // `environment` adds "NAME=value" entries to the program's environment.
  void Start(const QStringList& arguments = {}, const QStringList& environment = {});
  // Asks the window to close and waits for the process to end.
  bool Close(int timeoutMs = 10000);
  QProcess& Process() { return process_; }

 private:
  QTemporaryDir root_;
  QProcess process_;
};

}  // namespace live

#include <QElapsedTimer>
#include <QThread>

template <typename F>
bool live::WaitUntil(F condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QThread::msleep(50);
  }
  return true;
}
