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

TMeterSettings MeterSettings;

namespace {

// Built afresh from the globals on each call, so a changed folder or path counts from the next
// load or save.
voxa::SettingsPaths Paths() { return {U(SettingsFolder), U(ExeFolder), U(IniPath), u"/"}; }

// Form1 must already exist. For a top-level window x() and y() give the corner of the frame, not
// of the client area.
voxa::Point WindowCorner() { return {Form1->x(), Form1->y()}; }

}  // namespace

void LoadSettings() {
  const voxa::SettingsPaths paths = Paths();
  voxa::SettingsFile(Files(), CoreUI(), CoreWindows(), paths).Load(MeterSettings);
}

void SaveSettings() {
  const voxa::SettingsPaths paths = Paths();
  // The lock state comes from the dialog's model rather than from MeterSettings, so Form2 must
  // exist before saving, as well as Form1.
  Translating([&] {
    voxa::SettingsFile(Files(), CoreUI(), CoreWindows(), paths)
        .Save(MeterSettings, Form2->Model().LockSet.Checked(), WindowCorner());
  });
}

void SaveSettingsOnExit() {
  const voxa::SettingsPaths paths = Paths();
  voxa::SettingsFile(Files(), CoreUI(), CoreWindows(), paths).SaveOnExit(MeterSettings, WindowCorner());
}

void ResetStoredDevice() {
  const voxa::SettingsPaths paths = Paths();
  Translating([&] { voxa::SettingsFile(Files(), CoreUI(), CoreWindows(), paths).ResetStoredDevice(); });
}

QString InvertPassword(const QString& text) { return Q(voxa::InvertPassword(U(text))); }
