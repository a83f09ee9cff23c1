#include "platform/desktop_notification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

bool ShowDesktopNotification(const DesktopNotification& notification, int timeoutMs) {
  // A session without a bus gives a connection that is not connected; no
  // call is made on it.
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                     QStringLiteral("/org/freedesktop/Notifications"),
                                     QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  QVariantMap hints;
  if (!notification.desktopEntry.isEmpty()) hints.insert(QStringLiteral("desktop-entry"), notification.desktopEntry);
  // Arguments: application name, the notification it replaces (none), icon,
  // summary, body, actions (none), hints, expiry (the service's default).
  call << notification.appName << uint(0) << notification.icon << notification.summary << notification.body
       << QStringList() << hints << int(-1);
  // Blocks without running the event loop: there is nothing else to do, and
  // a service that does not answer must not keep the program from ending.
  const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}
