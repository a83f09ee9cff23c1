#include "core/settings/settings_file.h"

#include <algorithm>

#include "core/base/text.h"
#include "core/settings/ini_file.h"

namespace voxa {

namespace {
const std::u16string kInput = u"Input";
const std::u16string kForm = u"Form";
}  // namespace

std::u16string InvertPassword(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& unit : result) unit = char16_t(0xFFFF - unit);
  return result;
}

void SettingsFile::Load(MeterSettings& s) const {
  const TIniFile ini(files_, paths_.iniPath);
  // One pass over each section rather than one per key: a settings file may
  // be large, if only by accident.
  ini.Prefetch(kInput, {u"Device Name", u"Device", u"Short Name"});
  ini.Prefetch(kForm, {u"cal", u"amber", u"borderless", u"password", u"decay", u"OnTop", u"Stereo",
                       u"Locked", u"TopColor", u"BaseColor", u"Blend", u"left", u"top", u"size",
                       u"Blocks", u"Vertical", u"Graphic", u"Hpos", u"Vpos", u"MeterSize"});

  s.DeviceName = ini.ReadString(kInput, u"Device Name", {});
  s.DeviceIndex = ini.ReadInteger(kInput, u"Device", 0);
  s.ShortName = ini.ReadString(kInput, u"Short Name", {});

  s.CalText = ini.ReadString(kForm, u"cal", u"-4");
  s.Amber = ini.ReadBool(kForm, u"amber", false);
  s.Borderless = ini.ReadBool(kForm, u"borderless", false);
  s.Password = ini.ReadString(kForm, u"password", {});
  if (!s.Password.empty()) s.Password = InvertPassword(s.Password);
  s.DecayText = ini.ReadString(kForm, u"decay", u"4");
  s.OnTop = ini.ReadBool(kForm, u"OnTop", false);
  s.Stereo = ini.ReadBool(kForm, u"Stereo", true);
  s.Locked = ini.ReadBool(kForm, u"Locked", false);
  s.TopColor = uint32_t(ini.ReadInteger(kForm, u"TopColor", int32_t(0xFF000000)));
  s.BaseColor = uint32_t(ini.ReadInteger(kForm, u"BaseColor", int32_t(0xFFFF0000)));
  s.Blend = ini.ReadBool(kForm, u"Blend", true);
  s.FormLeft = ini.ReadInteger(kForm, u"left", 200);
  s.FormTop = ini.ReadInteger(kForm, u"top", 200);
  s.WindowSizePercent = std::clamp(ini.ReadInteger(kForm, u"size", 100), 30, 250);
  s.Blocks = ini.ReadBool(kForm, u"Blocks", true);
  s.Vertical = ini.ReadBool(kForm, u"Vertical", true);
  s.GraphicPath = ini.ReadString(kForm, u"Graphic", paths_.exeFolder + paths_.separator + u"graphic.bmp");
  s.Hpos = ini.ReadInteger(kForm, u"Hpos", 0);
  s.Vpos = ini.ReadInteger(kForm, u"Vpos", 0);
  s.MeterSize = ini.ReadInteger(kForm, u"MeterSize", 100);
}

void SettingsFile::Save(MeterSettings& s, bool lockChecked, Point window) const {
  TIniFile ini(files_, paths_.iniPath);

  // Device names from drivers may carry padding and stray control characters.
  ini.WriteString(kInput, u"Device Name", std::u16string(TrimmedRight(s.DeviceName)));
  ini.WriteInteger(kInput, u"Device", s.DeviceIndex);
  // Quoted so that a name with leading or trailing blanks reads back whole.
  ini.WriteString(kInput, u"Short Name", u'"' + s.ShortName + u'"');

  ini.WriteString(kForm, u"cal", s.CalText);
  ini.WriteString(kForm, u"decay", s.DecayText);
  ini.WriteBool(kForm, u"amber", s.Amber);
  ini.WriteBool(kForm, u"borderless", s.Borderless);
  ini.WriteBool(kForm, u"ontop", s.OnTop);
  ini.WriteBool(kForm, u"Stereo", s.Stereo);
  ini.WriteInteger(kForm, u"TopColor", int32_t(s.TopColor));
  ini.WriteInteger(kForm, u"BaseColor", int32_t(s.BaseColor));
  ini.WriteBool(kForm, u"Blend", s.Blend);

  // An unlocked meter keeps no password, not even one loaded at start-up.
  if (!s.Locked) s.Password.clear();
  ini.WriteString(kForm, u"password",
                  s.Locked && !s.Password.empty() ? InvertPassword(s.Password) : std::u16string());
  // The check box, not the field: the lock's own handler may have changed it.
  ini.WriteBool(kForm, u"Locked", lockChecked);

  ini.WriteInteger(kForm, u"left", window.x);
  ini.WriteInteger(kForm, u"top", window.y);
  ini.WriteInteger(kForm, u"size", s.WindowSizePercent);
  ini.WriteBool(kForm, u"Blocks", s.Blocks);
  ini.WriteBool(kForm, u"Vertical", s.Vertical);
  ini.WriteString(kForm, u"Graphic", s.GraphicPath);
  ini.WriteInteger(kForm, u"Hpos", s.Hpos);
  ini.WriteInteger(kForm, u"Vpos", s.Vpos);
  ini.WriteInteger(kForm, u"MeterSize", s.MeterSize);
}

void SettingsFile::SaveOnExit(const MeterSettings& s, Point window) const {
  try {
    TIniFile ini(files_, paths_.iniPath);
    ini.WriteInteger(kForm, u"left", window.x);
    ini.WriteInteger(kForm, u"top", window.y);
    ini.WriteBool(kForm, u"borderless", s.Borderless);
    ini.WriteInteger(kForm, u"size", s.WindowSizePercent);
    ini.WriteInteger(kInput, u"Device", s.DeviceIndex);
  } catch (const ProgramError&) {
    ui_.MessageBox(u"Unable to save settings to " + paths_.settingsFolder, u"Corvane Error");
    ui_.EndProcess();
  }
}

void SettingsFile::ResetStoredDevice() const {
  TIniFile ini(files_, paths_.iniPath);
  // An always-on-top meter would otherwise hide the box.
  windows_.NormalizeTopMosts();
  ui_.MessageBox(u"The configured Input Device is not available and will be reset to the default.",
                 u" Peak Level Meter Error");
  windows_.RestoreTopMosts();
  // Only the file changes: this run goes on with the device it was given.
  ini.WriteInteger(kInput, u"Device", 0);
}

}  // namespace voxa
