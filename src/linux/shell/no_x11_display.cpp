#include "shell/no_x11_display.h"

#include <QCoreApplication>
#include <cstdio>

#include "platform/desktop_notification.h"
#include "shell/globals.h"

namespace {

// How long the program waits for the notification service: long enough for
// one that is busy, short enough that a start from a menu, which shows
// nothing else, ends at once.
constexpr int kNotificationTimeoutMs = 2000;

QString WhatWentWrong(const X11DisplayCheck& check) {
  if (!check.display.isEmpty())
    return QStringLiteral("the display \"%1\" could not be opened").arg(check.display);
  if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    return QStringLiteral("DISPLAY is not set: this Wayland session runs no XWayland");
  return QStringLiteral("DISPLAY is not set");
}

}  // namespace

int ReportNoX11Display(const X11DisplayCheck& check, char* programName) {
  const QString problem = WhatWentWrong(check);
  // On stderr first: a notification service that does not answer must not
  // keep the message from a terminal or a session log.
  const QString message =
      kApplicationTitle + QStringLiteral(" needs an X11 display (XWayland under Wayland), but ") + problem + u'.';
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  std::fflush(stderr);

  // The session bus needs an application object, not a display.
  int argc = 1;
  char* argv[] = {programName, nullptr};
  QCoreApplication app(argc, argv);
  DesktopNotification notification;
  notification.appName = kApplicationTitle;
  notification.icon = QStringLiteral("voxa");
  notification.desktopEntry = QStringLiteral(VOXA_APP_ID);
  notification.summary = kApplicationTitle + QStringLiteral(" needs an X11 display");
  notification.body = QStringLiteral("Start it in an X11 session, or in a Wayland session with XWayland. ") +
                      problem.at(0).toUpper() + problem.mid(1) + u'.';
  ShowDesktopNotification(notification, kNotificationTimeoutMs);
  return 1;
}
