/*
 * Gives each event class its own Qt type number, registered on first use and unchanged afterwards.
 */
#include "platform/wave_in.h"

QEvent::Type WimDataEvent::Type() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

QEvent::Type WimDeviceEvent::Type() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}
