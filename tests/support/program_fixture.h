#pragma once
// A whole program in a test: scripted platform, a settings folder and an
// executable folder of its own, the two windows, and helpers to start it.

#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include <QStringList>
#include <QTemporaryDir>

#include "platform/scripted_user_interface.h"
#include "platform/scripted_wave_in.h"
#include "platform/scripted_window_system.h"

class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Folders: <root>/config is $XDG_CONFIG_HOME; SettingsFolder is
  // <root>/config/Fernhollow/Corvane/ (made unless `makeSettingsFolder` is
  // false; then a file named Fernhollow keeps the program from making it,
  // unless `settingsFolderCanBeMade` is true); <root>/exe is the executable's folder, with the default picture
  // copied in unless `copyDefaultPicture` is false.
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

  bool makeSettingsFolder = true;
  bool settingsFolderCanBeMade = false;
  bool copyDefaultPicture = true;

  ScriptedUserInterface ui;
  ScriptedWaveIn waveIn;
  ScriptedWindowSystem windows;

 private:
  QTemporaryDir root_;
  QByteArray oldConfigHome_;
};
