#include "platform/platform.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "platform/core_bridge.h"

namespace {
voxa::UserInterface* g_ui = nullptr;
WaveIn* g_waveIn = nullptr;
WindowSystem* g_windows = nullptr;
QString g_title;
}  // namespace

voxa::UserInterface& UI() { return *g_ui; }
WaveIn& WaveInput() { return *g_waveIn; }
WindowSystem& Windows() { return *g_windows; }

void InstallPlatform(voxa::UserInterface* ui, WaveIn* waveIn, WindowSystem* windows) {
  g_ui = ui;
  g_waveIn = waveIn;
  g_windows = windows;
}

void SetApplicationTitle(const QString& title) {
  g_title = title;
  // Never the display name: Qt would append it to every window title, and the
  // program finds its own window by its exact caption.
  QCoreApplication::setApplicationName(title);
  QGuiApplication::setDesktopFileName(QStringLiteral("voxa"));
}

QString ApplicationTitle() { return g_title; }

void ReportError(const QString& message) {
  QString text = message;
  if (!text.endsWith(u'.')) text += u'.';
  UI().ErrorReport(U(text), U(ApplicationTitle()));
}
