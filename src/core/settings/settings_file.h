#pragma once
// Moving MeterSettings to and from the settings file.

#include <string>

#include "core/platform/file_system.h"
#include "core/platform/user_interface.h"
#include "core/platform/window_system.h"
#include "core/settings/meter_settings.h"

namespace voxa {

// Where the settings live, as start-up builds the paths.
struct SettingsPaths {
  std::u16string settingsFolder;  // ends with a separator
  std::u16string exeFolder;       // ends with a separator
  std::u16string iniPath;         // settingsFolder + separator + "voxa.ini"
  // The separator the front end writes into the paths the program builds
  // (its file system reads a doubled one as one).
  std::u16string separator = u"/";
};

// Complements every UTF-16 unit; its own inverse.
std::u16string InvertPassword(std::u16string_view text);

class SettingsFile {
 public:
  SettingsFile(FileSystem& files, UserInterface& ui, WindowSystem& windows, const SettingsPaths& paths)
      : files_(files), ui_(ui), windows_(windows), paths_(paths) {}

  // Fills every field from the file; missing keys and unconvertible values
  // give the defaults. Never fails.
  void Load(MeterSettings& s) const;
  // Writes every field; "Locked" from the lock's check box, "left" and "top"
  // from where the window is. A failing write throws ProgramError("Unable to
  // write to <file>"); keys written before it stay in the file. An unlocked
  // meter keeps no password: the field is cleared.
  void Save(MeterSettings& s, bool lockChecked, Point window) const;
  // Writes "left", "top", "borderless", "size" and "Device". On failure shows
  // "Unable to save settings to <settings folder>" under "Corvane Error" and
  // ends the process.
  void SaveOnExit(const MeterSettings& s, Point window) const;
  // Tells the user the configured device is gone and writes "Device" = 0. A
  // failing write throws ProgramError.
  void ResetStoredDevice() const;

 private:
  FileSystem& files_;
  UserInterface& ui_;
  WindowSystem& windows_;
  const SettingsPaths& paths_;
};

}  // namespace voxa
