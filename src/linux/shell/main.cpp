// Program entry.
#include "platform/application.h"
#include "platform/platform.h"
#include "platform/qt_user_interface.h"
#include "platform/wave_in.h"
#include "platform/window_system.h"
#include "settings/form2.h"
#include "shell/form1.h"
#include "shell/globals.h"

#include <optional>
#include <vector>

int main(int argc, char** argv) {
  // Finding other windows by title and keeping on top need X11; a Wayland
  // session runs the meter through XWayland, also where it asks Qt for Wayland.
  if (qgetenv("QT_QPA_PLATFORM").isEmpty() || qgetenv("QT_QPA_PLATFORM").startsWith("wayland"))
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");

  // The arguments as they were given. Qt takes out whatever looks like one of
  // its own options (-title, -display, -style, -reverse, ...), which would
  // lose a target window of such a title and shift the offsets, so Qt sees
  // the program's name alone.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};

  // The meter shows its picture pixel for pixel, and every position, size and
  // offset it stores or is given is in screen pixels: no scaling for the
  // screen's text size or a user's scale factor. Qt reads these once, while
  // the application starts; the programs the meter opens get them back.
  const char* const kScaling[] = {"QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR",
                                  "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR"};
  std::vector<std::optional<QByteArray>> userScaling;
  for (const char* name : kScaling) {
    userScaling.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    qunsetenv(name);
  }
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  TApplication app(qtArgc, qtArgv);
  for (size_t i = 0; i < userScaling.size(); ++i) {
    if (userScaling[i]) qputenv(kScaling[i], *userScaling[i]);
    else qunsetenv(kScaling[i]);
  }
  SetApplicationTitle(kApplicationTitle);
  // Qt would otherwise end the loop when a message box closes before the
  // main window has been shown.
  app.setQuitOnLastWindowClosed(false);

  QtUserInterface ui;
  std::unique_ptr<WaveIn> waveIn = CreateSystemWaveIn();
  std::unique_ptr<WindowSystem> windows = CreateSystemWindows();
  InstallPlatform(&ui, waveIn.get(), windows.get());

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
