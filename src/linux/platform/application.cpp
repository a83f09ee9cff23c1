#include "platform/application.h"

#include "platform/platform.h"
#include "platform/user_interface.h"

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
