#pragma once
// Moving MeterSettings to and from the settings file at IniPath.

#include <QString>

// Fills every field from the file; missing keys and unconvertible values give
// the defaults. Never fails.
void LoadSettings();
// Writes every field. A failing write raises ProgramError("Unable to write to
// <IniPath>"); keys written before it stay in the file.
void SaveSettings();
// Writes "left", "top", "borderless", "size" and "Device". On failure shows
// "Unable to save settings to <SettingsFolder>" under "Corvane Error" and ends
// the process.
void SaveSettingsOnExit();
// Tells the user the configured device is gone and writes "Device" = 0. A
// failing write raises ProgramError.
void ResetStoredDevice();
// Complements every UTF-16 unit; its own inverse.
QString InvertPassword(const QString& text);
