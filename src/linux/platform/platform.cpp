#include "platform/platform.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "platform/core_bridge.h"

void SetApplicationTitle(const QString& title) {
  // Never the display name: Qt would append it to every window title, and the
  // program finds its own window by its exact caption.
  QCoreApplication::setApplicationName(title);
  QGuiApplication::setDesktopFileName(QStringLiteral(VOXA_APP_ID));
}

void ReportError(voxa::UserInterface& ui, const QString& title, const QString& message) {
  QString text = message;
  if (!text.endsWith(u'.')) text += u'.';
  ui.ErrorReport(U(text), U(title));
}
