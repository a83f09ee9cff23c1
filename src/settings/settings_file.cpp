// The settings file: MeterSettings to and from voxa.ini.
#include "settings/settings_file.h"

#include <algorithm>

#include "platform/platform.h"
#include "platform/user_interface.h"
#include "settings/form2.h"
#include "settings/ini_file.h"
#include "settings/meter_settings.h"
#include "shell/form1.h"
#include "shell/globals.h"
#include "shell/placement.h"

TMeterSettings MeterSettings;

namespace {
const QString kInput = QStringLiteral("Input");
const QString kForm = QStringLiteral("Form");

// Device names from drivers may carry padding and stray control characters.
QString WithoutTrailingControls(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].unicode() <= u' ') --end;
  return text.left(end);
}
}  // namespace

void LoadSettings() {
  const TIniFile ini(IniPath);
  TMeterSettings& s = MeterSettings;
  // One pass over each section rather than one per key: a settings file may
  // be large, if only by accident.
  ini.Prefetch(kInput, {QStringLiteral("Device Name"), QStringLiteral("Device"),
                        QStringLiteral("Short Name")});
  ini.Prefetch(kForm, {QStringLiteral("cal"), QStringLiteral("amber"), QStringLiteral("borderless"),
                       QStringLiteral("password"), QStringLiteral("decay"), QStringLiteral("OnTop"),
                       QStringLiteral("Stereo"), QStringLiteral("Locked"), QStringLiteral("TopColor"),
                       QStringLiteral("BaseColor"), QStringLiteral("Blend"), QStringLiteral("left"),
                       QStringLiteral("top"), QStringLiteral("size"), QStringLiteral("Blocks"),
                       QStringLiteral("Vertical"), QStringLiteral("Graphic"), QStringLiteral("Hpos"),
                       QStringLiteral("Vpos"), QStringLiteral("MeterSize")});

  s.DeviceName = ini.ReadString(kInput, QStringLiteral("Device Name"), QString());
  s.DeviceIndex = ini.ReadInteger(kInput, QStringLiteral("Device"), 0);
  s.ShortName = ini.ReadString(kInput, QStringLiteral("Short Name"), QString());

  s.CalText = ini.ReadString(kForm, QStringLiteral("cal"), QStringLiteral("-4"));
  s.Amber = ini.ReadBool(kForm, QStringLiteral("amber"), false);
  s.Borderless = ini.ReadBool(kForm, QStringLiteral("borderless"), false);
  s.Password = ini.ReadString(kForm, QStringLiteral("password"), QString());
  if (!s.Password.isEmpty()) s.Password = InvertPassword(s.Password);
  s.DecayText = ini.ReadString(kForm, QStringLiteral("decay"), QStringLiteral("4"));
  s.OnTop = ini.ReadBool(kForm, QStringLiteral("OnTop"), false);
  s.Stereo = ini.ReadBool(kForm, QStringLiteral("Stereo"), true);
  s.Locked = ini.ReadBool(kForm, QStringLiteral("Locked"), false);
  s.TopColor = uint32_t(ini.ReadInteger(kForm, QStringLiteral("TopColor"), int32_t(0xFF000000)));
  s.BaseColor = uint32_t(ini.ReadInteger(kForm, QStringLiteral("BaseColor"), int32_t(0xFFFF0000)));
  s.Blend = ini.ReadBool(kForm, QStringLiteral("Blend"), true);
  s.FormLeft = ini.ReadInteger(kForm, QStringLiteral("left"), 200);
  s.FormTop = ini.ReadInteger(kForm, QStringLiteral("top"), 200);
  s.WindowSizePercent = std::clamp(ini.ReadInteger(kForm, QStringLiteral("size"), 100), 30, 250);
  s.Blocks = ini.ReadBool(kForm, QStringLiteral("Blocks"), true);
  s.Vertical = ini.ReadBool(kForm, QStringLiteral("Vertical"), true);
  s.GraphicPath =
      ini.ReadString(kForm, QStringLiteral("Graphic"), ExeFolder + QStringLiteral("/graphic.bmp"));
  s.Hpos = ini.ReadInteger(kForm, QStringLiteral("Hpos"), 0);
  s.Vpos = ini.ReadInteger(kForm, QStringLiteral("Vpos"), 0);
  s.MeterSize = ini.ReadInteger(kForm, QStringLiteral("MeterSize"), 100);
}

void SaveSettings() {
  TIniFile ini(IniPath);
  TMeterSettings& s = MeterSettings;

  ini.WriteString(kInput, QStringLiteral("Device Name"), WithoutTrailingControls(s.DeviceName));
  ini.WriteInteger(kInput, QStringLiteral("Device"), s.DeviceIndex);
  // Quoted so that a name with leading or trailing blanks reads back whole.
  ini.WriteString(kInput, QStringLiteral("Short Name"), u'"' + s.ShortName + u'"');

  ini.WriteString(kForm, QStringLiteral("cal"), s.CalText);
  ini.WriteString(kForm, QStringLiteral("decay"), s.DecayText);
  ini.WriteBool(kForm, QStringLiteral("amber"), s.Amber);
  ini.WriteBool(kForm, QStringLiteral("borderless"), s.Borderless);
  ini.WriteBool(kForm, QStringLiteral("ontop"), s.OnTop);
  ini.WriteBool(kForm, QStringLiteral("Stereo"), s.Stereo);
  ini.WriteInteger(kForm, QStringLiteral("TopColor"), int32_t(s.TopColor));
  ini.WriteInteger(kForm, QStringLiteral("BaseColor"), int32_t(s.BaseColor));
  ini.WriteBool(kForm, QStringLiteral("Blend"), s.Blend);

  // An unlocked meter keeps no password, not even one loaded at start-up.
  if (!s.Locked) s.Password.clear();
  ini.WriteString(kForm, QStringLiteral("password"),
                  s.Locked && !s.Password.isEmpty() ? InvertPassword(s.Password) : QString());
  // The check box, not the field: the lock's own handler may have changed it.
  ini.WriteBool(kForm, QStringLiteral("Locked"), Form2->LockSet->isChecked());

  ini.WriteInteger(kForm, QStringLiteral("left"), Form1->x());
  ini.WriteInteger(kForm, QStringLiteral("top"), Form1->y());
  ini.WriteInteger(kForm, QStringLiteral("size"), s.WindowSizePercent);
  ini.WriteBool(kForm, QStringLiteral("Blocks"), s.Blocks);
  ini.WriteBool(kForm, QStringLiteral("Vertical"), s.Vertical);
  ini.WriteString(kForm, QStringLiteral("Graphic"), s.GraphicPath);
  ini.WriteInteger(kForm, QStringLiteral("Hpos"), s.Hpos);
  ini.WriteInteger(kForm, QStringLiteral("Vpos"), s.Vpos);
  ini.WriteInteger(kForm, QStringLiteral("MeterSize"), s.MeterSize);
}

void SaveSettingsOnExit() {
  try {
    TIniFile ini(IniPath);
    ini.WriteInteger(kForm, QStringLiteral("left"), Form1->x());
    ini.WriteInteger(kForm, QStringLiteral("top"), Form1->y());
    ini.WriteBool(kForm, QStringLiteral("borderless"), MeterSettings.Borderless);
    ini.WriteInteger(kForm, QStringLiteral("size"), MeterSettings.WindowSizePercent);
    ini.WriteInteger(kInput, QStringLiteral("Device"), MeterSettings.DeviceIndex);
  } catch (const ProgramError&) {
    UI().MessageBox(QStringLiteral("Unable to save settings to ") + SettingsFolder,
                    QStringLiteral("Corvane Error"));
    UI().EndProcess();
  }
}

void ResetStoredDevice() {
  TIniFile ini(IniPath);
  // An always-on-top meter would otherwise hide the box.
  NormalizeTopMosts();
  UI().MessageBox(
      QStringLiteral("The configured Input Device is not available and will be reset to the default."),
      QStringLiteral(" Peak Level Meter Error"));
  RestoreTopMosts();
  // Only the file changes: this run goes on with the device it was given.
  ini.WriteInteger(kInput, QStringLiteral("Device"), 0);
}

QString InvertPassword(const QString& text) {
  QString result = text;
  for (QChar& unit : result) unit = QChar(char16_t(0xFFFF - unit.unicode()));
  return result;
}
