// Program entry.
#include "platform/application.h"
#include "platform/platform.h"
#include "platform/qt_user_interface.h"
#include "platform/wave_in.h"
#include "platform/window_system.h"
#include "settings/form2.h"
#include "shell/form1.h"
#include "shell/globals.h"

int main(int argc, char** argv) {
  // Finding other windows by title and keeping on top need X11; a Wayland
  // session runs the meter through XWayland, also where it asks Qt for Wayland.
  if (qgetenv("QT_QPA_PLATFORM").isEmpty() || qgetenv("QT_QPA_PLATFORM").startsWith("wayland"))
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");

  TApplication app(argc, argv);
  SetApplicationTitle(kApplicationTitle);
  // Qt would otherwise end the loop when a message box closes before the
  // main window has been shown.
  app.setQuitOnLastWindowClosed(false);

  QtUserInterface ui;
  std::unique_ptr<WaveIn> waveIn = CreateSystemWaveIn();
  std::unique_ptr<WindowSystem> windows = CreateSystemWindows();
  InstallPlatform(&ui, waveIn.get(), windows.get());

  QStringList arguments = app.arguments();
  arguments.removeFirst();

  Form1 = new TForm1;
  // The dialog exists before anything can dispatch a buffer: the boxes of the
  // start-up run event loops of their own, and the buffer handler reads the
  // dialog's controls.
  Form2 = new TForm2;
  try {
    Form1->FormCreate(arguments);
  } catch (const ProgramError& error) {
    ReportError(error.Message());
  } catch (const std::exception& error) {
    ReportError(QString::fromUtf8(error.what()));
  }
  Form1->show();
  app.exec();
  return 0;
}
