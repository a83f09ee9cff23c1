// The Qt user interface's own answers, where no dialog has to be shown:
// what a failed shell request says, the user's number format and the end of
// the message loop.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/core_bridge.h"
#include "platform/qt_user_interface.h"

namespace {

TEST(QtUserInterface, MissingTargetsAreNotFound) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QtUserInterface ui;
  EXPECT_EQ(ui.ShellOpen(U(dir.filePath(QStringLiteral("Help//index.html")))), voxa::ShellResult::NotFound);
  EXPECT_EQ(ui.ShellExplore(U(dir.filePath(QStringLiteral("gone")))), voxa::ShellResult::NotFound);
}

TEST(QtUserInterface, NumberFormatFollowsTheLocale) {
  const QLocale saved;
  QtUserInterface ui;
  // The application is told of a new locale as Qt tells its widgets.
  const auto use = [](const QLocale& locale) {
    QLocale::setDefault(locale);
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
  };
  use(QLocale(QLocale::German, QLocale::Germany));
  const voxa::NumberFormat german = ui.UserNumberFormat();
  use(QLocale(QLocale::English, QLocale::UnitedStates));
  const voxa::NumberFormat english = ui.UserNumberFormat();
  use(saved);
  EXPECT_EQ(german.decimalPoint, u',');
  EXPECT_EQ(german.groupSeparator, u'.');
  EXPECT_EQ(english.decimalPoint, u'.');
  EXPECT_EQ(english.groupSeparator, u',');
  EXPECT_EQ(english.minusSign, u'-');
}

TEST(QtUserInterface, TerminateEndsTheMessageLoopAfterTheRunningHandler) {
  QtUserInterface ui;
  bool handlerFinished = false;
  QTimer::singleShot(0, [&] {
    ui.Terminate();
    handlerFinished = true;
  });
  // A guard in case the loop is not ended: exit code 1 tells it apart.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  guard.start(5000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_TRUE(handlerFinished);
}

TEST(QtUserInterface, TimerTicksUntilStopped) {
  QtUserInterface ui;
  int ticks = 0;
  std::unique_ptr<voxa::Timer> timer = ui.CreateTimer([&] {
    if (++ticks == 3) QCoreApplication::exit(0);
  });
  EXPECT_FALSE(timer->Running());
  timer->Start(1);
  EXPECT_TRUE(timer->Running());
  QCoreApplication::exec();
  timer->Stop();
  EXPECT_FALSE(timer->Running());
  EXPECT_EQ(ticks, 3);
}

}  // namespace
