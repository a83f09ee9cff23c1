#pragma once
// The objects main builds, over the desktop's real window system and a
// scripted user interface and wave input: for live tests that drive the
// main window's handlers directly and read the result from the X server.

#include <memory>

#include "core/forms/form1.h"
#include "platform/core_bridge.h"
#include "platform/platform.h"
#include "platform/posix_file_system.h"
#include "platform/qt_picture_decoder.h"
#include "core/platform/scripted_user_interface.h"
#include "platform/scripted_wave_in.h"
#include "platform/wave_input_adapter.h"
#include "platform/window_system.h"
#include "settings/form2.h"
#include "shell/form1_window.h"
#include "shell/meter_window_system.h"

struct DesktopProgram {
  DesktopProgram() {
    InstallPlatform(&wave);
    form1.Bind(&window);
    windows.SetMainWindow(&window);
  }
  ~DesktopProgram() {
    windows.SetMainWindow(nullptr);
    form1.Bind(nullptr);
  }
  DesktopProgram(const DesktopProgram&) = delete;
  DesktopProgram& operator=(const DesktopProgram&) = delete;

  voxa::ScriptedUserInterface ui;
  ScriptedWaveIn wave;
  std::unique_ptr<WindowSystem> desktop = CreateSystemWindows();
  MeterWindowSystem windows{*desktop};
  PosixFileSystem files;
  QtPictureDecoder pictures;
  WaveInputAdapter input{WaveInput, FindMainWindow};
  voxa::MeterSettings settings;
  voxa::SettingsPaths paths;
  voxa::TargetWindow target;
  voxa::SettingsFile file{files, ui, windows, paths};
  voxa::LevelTable table;
  voxa::TForm1 form1{{ui, windows, files, pictures, input, settings, paths, target, file, table}};
  Form1Window window{form1};
  // The main window's first activation fills it. Built at once, where the
  // program builds it at the first opening, so that tests reach its widgets.
  TForm2 dialog{form1.Form2, &window};
};
