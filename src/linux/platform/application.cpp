#include "platform/application.h"

#include "platform/platform.h"
#include "platform/user_interface.h"

int& TApplication::Prepared(int& argc) {
  // The sound client runs as a source of the GLib main context that Qt's
  // event loop dispatches; Qt's other event loop would never run it.
  qunsetenv("QT_NO_GLIB");
  return argc;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const ProgramError& error) {
    ReportError(error.Message());
  } catch (const std::exception& error) {
    ReportError(QString::fromUtf8(error.what()));
  }
  return false;
}
