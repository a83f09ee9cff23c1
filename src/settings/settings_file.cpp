// The settings file: MeterSettings to and from voxa.ini, through the core's
// settings routines.
#include "settings/settings_file.h"

#include "core/settings/settings_file.h"
#include "platform/core_bridge.h"
#include "platform/user_interface.h"
#include "settings/form2.h"
#include "settings/meter_settings.h"
#include "shell/form1.h"
#include "shell/globals.h"

// Moves the settings between the global struct the handlers use and the core's own settings type,
// whose routines read and write the file. Each operation builds a fresh voxa::SettingsFile from
// the platform services and the current folders, so no file object outlives a call. Loading copies
// core to global, saving copies out and back again, and the save on exit copies out only. Paths()
// reads SettingsFolder, ExeFolder and IniPath at each call, so those must be set before the first
// one.
TMeterSettings MeterSettings;

namespace {

// Must list the same fields as FromCore. A field left out here would reach the core with its
// default, and the write-back in SaveSettings would then put that default into the global.
voxa::MeterSettings ToCore(const TMeterSettings& s) {
  voxa::MeterSettings c;
  c.DeviceName = U(s.DeviceName);
  c.DeviceIndex = s.DeviceIndex;
  c.ShortName = U(s.ShortName);
  c.CalText = U(s.CalText);
  c.DecayText = U(s.DecayText);
  c.Amber = s.Amber;
  c.Borderless = s.Borderless;
  c.OnTop = s.OnTop;
  c.Stereo = s.Stereo;
  c.TopColor = s.TopColor;
  c.BaseColor = s.BaseColor;
  c.Blend = s.Blend;
  c.Password = U(s.Password);
  c.Locked = s.Locked;
  c.FormLeft = s.FormLeft;
  c.FormTop = s.FormTop;
  c.WindowSizePercent = s.WindowSizePercent;
  c.Blocks = s.Blocks;
  c.Vertical = s.Vertical;
  c.GraphicPath = U(s.GraphicPath);
  c.Hpos = s.Hpos;
  c.Vpos = s.Vpos;
  c.MeterSize = s.MeterSize;
  return c;
}

void FromCore(const voxa::MeterSettings& c, TMeterSettings& s) {
  s.DeviceName = Q(c.DeviceName);
  s.DeviceIndex = c.DeviceIndex;
  s.ShortName = Q(c.ShortName);
  s.CalText = Q(c.CalText);
  s.DecayText = Q(c.DecayText);
  s.Amber = c.Amber;
  s.Borderless = c.Borderless;
  s.OnTop = c.OnTop;
  s.Stereo = c.Stereo;
  s.TopColor = c.TopColor;
  s.BaseColor = c.BaseColor;
  s.Blend = c.Blend;
  s.Password = Q(c.Password);
  s.Locked = c.Locked;
  s.FormLeft = c.FormLeft;
  s.FormTop = c.FormTop;
  s.WindowSizePercent = c.WindowSizePercent;
  s.Blocks = c.Blocks;
  s.Vertical = c.Vertical;
  s.GraphicPath = Q(c.GraphicPath);
  s.Hpos = c.Hpos;
  s.Vpos = c.Vpos;
  s.MeterSize = c.MeterSize;
}

// The core raises its own error type; the handlers above still catch Qt's.
template <typename Run>
void Translating(Run run) {
  // Only voxa::ProgramError is converted; other exceptions pass through unchanged.
  try {
    run();
  } catch (const voxa::ProgramError& error) {
    throw ProgramError(Q(error.Message()));
  }
}

voxa::SettingsPaths Paths() { return {U(SettingsFolder), U(ExeFolder), U(IniPath), u"/"}; }

voxa::Point WindowCorner() { return {Form1->x(), Form1->y()}; }

}  // namespace

void LoadSettings() {
  const voxa::SettingsPaths paths = Paths();
  voxa::MeterSettings settings;
  voxa::SettingsFile(Files(), CoreUI(), CoreWindows(), paths).Load(settings);
  // Reached only when Load returns, so an exception leaves the global settings as they were.
  FromCore(settings, MeterSettings);
}

void SaveSettings() {
  const voxa::SettingsPaths paths = Paths();
  voxa::MeterSettings settings = ToCore(MeterSettings);
  // Whatever the save got through before a failure stays, the cleared
  // password included.
  struct WriteBack {
    voxa::MeterSettings& settings;
    // Runs on a normal return and while an exception unwinds. It holds a reference, so it must be
    // declared after settings to be destroyed before it.
    ~WriteBack() { FromCore(settings, MeterSettings); }
  } writeBack{settings};
  Translating([&] {
    voxa::SettingsFile(Files(), CoreUI(), CoreWindows(), paths)
        .Save(settings, Form2->LockSet->isChecked(), WindowCorner());
  });
}

void SaveSettingsOnExit() {
  const voxa::SettingsPaths paths = Paths();
  // The core gets a temporary copy, so unlike SaveSettings nothing it changes comes back to
  // MeterSettings.
  voxa::SettingsFile(Files(), CoreUI(), CoreWindows(), paths).SaveOnExit(ToCore(MeterSettings), WindowCorner());
}

void ResetStoredDevice() {
  const voxa::SettingsPaths paths = Paths();
  Translating([&] { voxa::SettingsFile(Files(), CoreUI(), CoreWindows(), paths).ResetStoredDevice(); });
}

QString InvertPassword(const QString& text) { return Q(voxa::InvertPassword(U(text))); }
