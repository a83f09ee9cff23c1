// Start-up, activation, keys and closing of the main window.
#include "shell/startup.h"

#include <QCloseEvent>
#include <QDateTime>
#include <cstdio>
#include <QCoreApplication>
#include <QKeyEvent>

#include "audio/capture.h"
#include "audio/levels.h"
#include "display/background.h"
#include "settings/form2.h"
#include "settings/meter_settings.h"
#include "settings/settings_file.h"
#include "shell/command_line.h"
#include "shell/form1.h"
#include "shell/globals.h"
#include "shell/placement.h"

namespace {
// Brings the main window up, routes its key releases and ends the program when it closes.
// FormCreate works in dependency order: folders, command line, settings, then the frame, device
// and background, with capture near the end. Closing runs from closeEvent through FormCloseQuery
// to FormClose, which saves, and then quits the event loop.
QString DefaultExecutableFolder() { return QCoreApplication::applicationDirPath() + u'/'; }
}  // namespace

// FormCreate calls through this pointer, so a replacement must be in place before it runs.
QString (*ExecutableFolderSource)() = DefaultExecutableFolder;

void NoteFrameShown() {
  static bool done = false;
  if (done) return;
  // Set before the environment is looked at, so the lookup happens once and later frames cost one
  // test.
  done = true;
  if (qEnvironmentVariableIsSet("VOXA_REPORT_FIRST_FRAME"))
    std::fprintf(stderr, "voxa: first frame at %lld\n",
                 static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
}

QString GetCommonAppDataFolder() {
  const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!config.isEmpty()) return config;
  const QString home = qEnvironmentVariable("HOME");
  if (!home.isEmpty()) return home + QStringLiteral("/.config");
  return QString();
}

void TForm1::FormCreate(const QStringList& arguments) {
  // Both bitmaps start empty; the picture and the window geometry size them.
  FrameBitmap = TBitmap32();
  BackgroundBitmap = TBitmap32();
  SettingsFolder = GetCommonAppDataFolder() + QStringLiteral("/Fernhollow/Corvane/");
  ExeFolder = ExecutableFolderSource();
  IniPath = SettingsFolder + QStringLiteral("/voxa.ini");
  ImageWidth = 240;
  ImageHeight = 600;
  ReadCommandLine(arguments);
  // Needs the paths set above. The steps below read what it loads, such as CalText and FormLeft.
  LoadSettings();
  ApplyFrame();
  SelectInputDevice();
  ReloadBackground();
  // A text that is empty after loading becomes " 0" here and "2" below, not the struct's initial
  // "-4" and "4".
  if (MeterSettings.CalText.isEmpty()) MeterSettings.CalText = QStringLiteral(" 0");
  if (MeterSettings.DecayText.isEmpty()) MeterSettings.DecayText = QStringLiteral("2");
  move(MeterSettings.FormLeft, y());
  move(x(), MeterSettings.FormTop);
  // Cleared before capture starts, so the reset cannot wipe a peak that capture has measured.
  peakL = peakR = peakM = peakS = 0;
  StartCapture();
  BuildLevelTable();
}

void TForm1::FormActivate() {
  Form2->Edit1->setText(MeterSettings.CalText);
  Form2->Edit2->setText(MeterSettings.DecayText);
}

void TForm1::FormCloseQuery(bool& canClose) { canClose = true; }

void TForm1::FormClose() { SaveSettingsOnExit(); }

void TForm1::FormKeyUp(int key) {
  if (key == Qt::Key_F1) Form2->Button3Click();
}

void TForm1::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  FormCloseQuery(canClose);
  if (!canClose) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
  // Needed because main turns off quitting on the last closed window; without it the loop would
  // run on with no window.
  QCoreApplication::quit();
}

void TForm1::keyReleaseEvent(QKeyEvent* event) {
  // A held key repeats as release and press pairs; only the real release counts.
  if (!event->isAutoRepeat()) FormKeyUp(event->key());
  QWidget::keyReleaseEvent(event);
}
