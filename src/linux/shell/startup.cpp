// Start-up, activation, keys and closing of the main window.
#include "shell/startup.h"

#include <QCloseEvent>
#include <QDateTime>
#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>


#include "audio/capture.h"
#include "audio/levels.h"
#include "platform/core_bridge.h"
#include "platform/posix_file_system.h"
#include "display/background.h"
#include "settings/form2.h"
#include "settings/meter_settings.h"
#include "settings/settings_file.h"
#include "shell/command_line.h"
#include "shell/form1.h"
#include "shell/globals.h"
#include "shell/placement.h"

namespace {

// The preset pictures that lie beside the program; the picture chooser starts
// in the settings folder, so a new user finds them there.
const char* const kPresetPictures[] = {"Basic.bmp", "VOXA.bmp", "VOXA RADIO.jpg"};

}  // namespace

void CreateSettingsFolder(const QString& commonFolder) {
  // With no known configuration folder the settings folder would lie at the
  // root of the file system, which is no place for a program to create.
  if (commonFolder.isEmpty() || QFileInfo(SettingsFolder).exists()) return;
  if (!PosixFileSystem().MakeFolders(U(SettingsFolder))) return;
  // A folder the program made itself gets the presets, as an installer's
  // per-user step would give them.
  for (const char* name : kPresetPictures) {
    const QString source = ExeFolder + QString::fromUtf8(name);
    if (QFileInfo(source).isFile()) QFile::copy(source, SettingsFolder + QString::fromUtf8(name));
  }
}


void NoteFrameShown() {
  if (Form1->firstFrameNoted) return;
  Form1->firstFrameNoted = true;
  if (qEnvironmentVariableIsSet("VOXA_REPORT_FIRST_FRAME"))
    std::fprintf(stderr, "voxa: first frame at %lld\n",
                 static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
}


void TForm1::FormCreate(const QStringList& arguments) {
  // Both bitmaps start empty; the picture and the window geometry size them.
  FrameBitmap = TBitmap32();
  BackgroundBitmap = TBitmap32();
  const QString commonFolder = GetCommonAppDataFolder();
  SettingsFolder = commonFolder + QStringLiteral("/Fernhollow/Corvane/");
  ExeFolder = ExecutableFolderSource();
  IniPath = SettingsFolder + QStringLiteral("/voxa.ini");
  CreateSettingsFolder(commonFolder);
  ImageWidth = 240;
  ImageHeight = 600;
  ReadCommandLine(arguments);
  LoadSettings();
  ApplyFrame();
  SelectInputDevice();
  ReloadBackground();
  if (MeterSettings.CalText.empty()) MeterSettings.CalText = u" 0";
  if (MeterSettings.DecayText.empty()) MeterSettings.DecayText = u"2";
  move(MeterSettings.FormLeft, y());
  move(x(), MeterSettings.FormTop);
  peakL = peakR = peakM = 0;
  StartCapture();
  BuildLevelTable();
}

void TForm1::FormActivate() {
  Form2->Model().Edit1.SetText(MeterSettings.CalText);
  Form2->Model().Edit2.SetText(MeterSettings.DecayText);
}

void TForm1::FormCloseQuery(bool& canClose) { canClose = true; }

void TForm1::FormClose() { SaveSettingsOnExit(); }

void TForm1::FormKeyUp(int key) {
  if (key == Qt::Key_F1) Form2->Model().Button3Click();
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
  QCoreApplication::quit();
}

void TForm1::keyReleaseEvent(QKeyEvent* event) {
  // A held key repeats as release and press pairs; only the real release counts.
  if (!event->isAutoRepeat()) FormKeyUp(event->key());
  QWidget::keyReleaseEvent(event);
}
