#pragma once
// A whole program in a test: the objects main builds, with the scripted
// platform, a settings folder and an executable folder of its own, the two
// windows, and helpers to start it.

#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "core/forms/form1.h"
#include "platform/core_bridge.h"
#include "platform/platform.h"
#include "platform/posix_file_system.h"
#include "platform/qt_picture_decoder.h"
#include "core/platform/scripted_user_interface.h"
#include "core/platform/scripted_wave_input.h"
#include "settings/form2.h"
#include "shell/form1_window.h"
#include "support/scripted_desktop.h"

class ProgramFixture : public ::testing::Test {
 protected:
  // The program records through `input`; by default the scripted `waveIn`.
  explicit ProgramFixture(voxa::WaveInput* input = nullptr);
  ~ProgramFixture() override;
  void SetUp() override;
  void TearDown() override;

  // Folders: <root>/config is $XDG_CONFIG_HOME; the settings folder is
  // <root>/config/Fernhollow/Corvane/ (made unless `makeSettingsFolder` is
  // false; then a file named Fernhollow keeps the program from making it,
  // unless `settingsFolderCanBeMade` is true); <root>/exe is the executable's
  // folder, with the default picture copied in unless `copyDefaultPicture` is
  // false.
  QString Root() const { return root_.path(); }
  QString ConfigHome() const { return root_.path() + "/config"; }
  QString SettingsDir() const { return ConfigHome() + "/Fernhollow/Corvane"; }
  QString IniFile() const { return SettingsDir() + "/voxa.ini"; }
  QString ExeDir() const { return root_.path() + "/exe"; }

  // Writes the settings file (UTF-8) before the start.
  void WriteIni(const QString& content);
  QString ReadIni() const;
  // Copies one of the program's pictures (by its name in assets/) to
  // `destination` and returns the destination.
  QString PlacePicture(const QString& asset, const QString& destination) const;

  // Runs FormCreate with these arguments; returns false when the program
  // "ended" (ProcessEnded) during it. Errors that escape are reported as the
  // program entry does.
  bool Start(const QStringList& arguments = {});

  // The paths as start-up settled them.
  QString SettingsFolder() const { return Q(paths.settingsFolder); }
  QString ExeFolder() const { return Q(paths.exeFolder); }
  QString IniPath() const { return Q(paths.iniPath); }

  // The settings file's routines as the program runs them; a failing write
  // raises ProgramError.
  void LoadSettings() { file.Load(MeterSettings); }
  void SaveSettings();
  void SaveSettingsOnExit() { file.SaveOnExit(MeterSettings, windows.MainWindowPosition()); }
  void ResetStoredDevice();
  // The scripted wave input's devices.
  void SetDevices(const QStringList& names) {
    waveIn.devices.clear();
    for (const QString& name : names) waveIn.devices.push_back(U(name));
  }
  // The capture's device list and choice, and its start.
  QStringList InputDeviceNames();
  void SelectInputDevice() { model->TheCapture().SelectInputDevice(); }
  void StartCapture();
  double LevelDivisor() { return model->TheCapture().Divisor(); }

  // Right-clicks the main window's picture and runs `whileOpen` inside the
  // dialog's modal loop; `whileOpen` ends the dialog. Returns whether the
  // dialog was shown at all.
  bool RightClickAndRun(const std::function<void()>& whileOpen);
  voxa::WaveDevice CaptureDevice() { return model->TheCapture().Device(); }

  bool makeSettingsFolder = true;
  bool settingsFolderCanBeMade = false;
  bool copyDefaultPicture = true;

 private:
  QTemporaryDir root_;
  QByteArray oldConfigHome_;

 protected:
  voxa::ScriptedUserInterface ui;
  voxa::ScriptedWaveInput waveIn;
  ScriptedDesktop windows;

  // What main builds, over the scripted platform.
  PosixFileSystem files{ExeDir() + u'/'};
  QtPictureDecoder pictures;
  voxa::MeterSettings MeterSettings;
  voxa::SettingsPaths paths;
  voxa::TargetWindow target;
  voxa::SettingsFile file{files, ui, windows, paths};
  voxa::LevelTable LevelTable;
  std::unique_ptr<voxa::TForm1> model;
  std::unique_ptr<Form1Window> form1;
  std::unique_ptr<TForm2> form2;
  Form1Window* Form1 = nullptr;
  TForm2* Form2 = nullptr;
};
