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
#include "core/platform/scripted_wave_input.h"
#include "platform/x11_shm_presenter.h"
#include "platform/x11_window_system.h"
#include "settings/form2.h"
#include "shell/form1_window.h"

struct DesktopProgram {
  DesktopProgram() {
    form1.Bind(&window);
    windows.SetMainWindow(&window);
    form1.Image1.Bitmap.UseMemory(&presenter);
    window.UsePresenter(&presenter);
  }
  ~DesktopProgram() {
    window.UsePresenter(nullptr);
    windows.SetMainWindow(nullptr);
    form1.Bind(nullptr);
  }
  DesktopProgram(const DesktopProgram&) = delete;
  DesktopProgram& operator=(const DesktopProgram&) = delete;

  voxa::ScriptedUserInterface ui;
  voxa::ScriptedWaveInput wave;
  X11WindowSystem windows;
  PosixFileSystem files;
  QtPictureDecoder pictures;
  voxa::MeterSettings settings;
  voxa::SettingsPaths paths;
  voxa::TargetWindow target;
  voxa::SettingsFile file{files, ui, windows, paths};
  voxa::LevelTable table;
  // Before the model, whose display bitmap takes its memory from it.
  X11ShmPresenter presenter{X11ShmPresenter::ApplicationConnection()};
  voxa::TForm1 form1{{ui, windows, files, pictures, wave, settings, paths, target, file, table}};
  Form1Window window{form1};
  // The main window's first activation fills it. Built at once, where the
  // program builds it at the first opening, so that tests reach its widgets.
  TForm2 dialog{form1.Form2, &window};
};
