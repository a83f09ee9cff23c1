#pragma once
// A notification on the desktop, through the session's notification service
// (org.freedesktop.Notifications on the session bus). It needs a
// QCoreApplication but no display, so it can tell the user about a problem
// that keeps the program from showing any window.

#include <QString>

struct DesktopNotification {
  QString appName;
  // The icon's name in the icon theme, as the desktop entry gives it.
  QString icon;
  // The desktop entry's name without ".desktop", so that the desktop can
  // file the notification under the program.
  QString desktopEntry;
  QString summary;
  QString body;
};

// Sends the notification and waits at most `timeoutMs` for the service to
// take it. False when the session has no bus, no notification service, or
// the service does not answer in time.
bool ShowDesktopNotification(const DesktopNotification& notification, int timeoutMs);
