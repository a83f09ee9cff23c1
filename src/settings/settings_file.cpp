// Placeholder; the settings file replaces this file.
#include "settings/settings_file.h"

#include "settings/meter_settings.h"
#include "shell/globals.h"

TMeterSettings MeterSettings;

void LoadSettings() {
  MeterSettings = TMeterSettings{};
  MeterSettings.GraphicPath = ExeFolder + QStringLiteral("/graphic.bmp");
}
void SaveSettings() {}
void SaveSettingsOnExit() {}
void ResetStoredDevice() {}
QString InvertPassword(const QString& text) {
  QString result = text;
  for (auto& c : result) c = QChar(char16_t(0xFFFF - c.unicode()));
  return result;
}
