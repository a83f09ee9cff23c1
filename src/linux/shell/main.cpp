// Program entry, and the one place that builds the program's objects and
// hands each what it uses.
#include <QApplication>
#include <optional>
#include <vector>

#include "core/forms/form1.h"
#include "platform/application.h"
#include "platform/core_bridge.h"
#include "platform/platform.h"
#include "platform/posix_file_system.h"
#include "platform/pulse_wave_in.h"
#include "platform/qt_picture_decoder.h"
#include "platform/qt_user_interface.h"
#include "platform/x11_display.h"
#include "platform/x11_shm_presenter.h"
#include "platform/x11_window_system.h"
#include "settings/form2.h"
#include "shell/form1_window.h"
#include "shell/globals.h"
#include "shell/no_x11_display.h"

int main(int argc, char** argv) {
  // Finding other windows by title and keeping on top need X11; a Wayland
  // session runs the meter through XWayland, also where it asks Qt for Wayland.
  // Without an X server the toolkit would abort, so the display is checked
  // first, before anything is read or written.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform.startsWith("wayland") || platform.startsWith("xcb")) {
    const X11DisplayCheck display = CheckX11Display();
    if (!display.open) return ReportNoX11Display(display, argv[0]);
    if (!platform.startsWith("xcb")) qputenv("QT_QPA_PLATFORM", "xcb");
  }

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

  // The program's objects, each handed what it uses.
  QtUserInterface ui;
  app.SetErrorReport([&ui](const QString& message) { ReportError(ui, kApplicationTitle, message); });
  auto input = std::make_unique<PulseWaveIn>(QString(), kApplicationTitle);
  X11WindowSystem windows;
  PosixFileSystem files;
  QtPictureDecoder pictures;
  voxa::MeterSettings settings;
  voxa::SettingsPaths paths;
  voxa::TargetWindow target;
  voxa::SettingsFile file(files, ui, windows, paths);
  voxa::LevelTable table;
  // Outlives the model, whose display bitmap takes its memory from it.
  X11ShmPresenter presenter(app.SharedMemoryRefused() ? nullptr : X11ShmPresenter::ApplicationConnection());
  voxa::TForm1 form1({ui, windows, files, pictures, *input, settings, paths, target, file, table});
  Form1Window window(form1);
  // The display bitmap's pixels in memory shared with the X server.
  form1.Image1.Bitmap.UseMemory(&presenter);
  window.UsePresenter(&presenter);
  form1.Bind(&window);
  windows.SetMainWindow(&window);
  input->OnFirstBlock([&window] { window.NoteFrameShown(); });
  // The dialog's model exists with the main window's and is what the block
  // handler reads; its window is built when the user first opens it.
  LazyForm2 dialog(form1.Form2, &window);

  std::vector<std::u16string> given;
  for (const QString& argument : arguments) given.push_back(U(argument));
  try {
    Translating([&] { form1.FormCreate(given); });
  } catch (const ProgramError& error) {
    ReportError(ui, kApplicationTitle, error.Message());
  } catch (const std::exception& error) {
    ReportError(ui, kApplicationTitle, QString::fromUtf8(error.what()));
  }
  window.show();
  app.exec();
  // The sound client fills the capture's blocks and hands them on until the
  // wave input is gone, so it goes first.
  app.SetErrorReport(nullptr);
  input.reset();
  windows.SetMainWindow(nullptr);
  window.UsePresenter(nullptr);
  form1.Bind(nullptr);
  return 0;
}
