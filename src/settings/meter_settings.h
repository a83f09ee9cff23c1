#pragma once
// Every persisted setting, one field per key of the settings file. Plain
// global state: the handlers read and write the fields directly.

#include <QString>
#include <cstdint>

struct TMeterSettings {
  // [Input]
  QString DeviceName;
  int32_t DeviceIndex = 0;
  QString ShortName;
  // [Form]
  QString CalText = QStringLiteral("-4");
  QString DecayText = QStringLiteral("4");
  bool Amber = false;
  bool Borderless = false;
  bool OnTop = false;
  bool Stereo = true;
  uint32_t TopColor = 0xFF000000;   // 0xAARRGGBB
  uint32_t BaseColor = 0xFFFF0000;  // 0xAARRGGBB
  bool Blend = true;
  QString Password;  // as typed; the file holds InvertPassword of it
  bool Locked = false;
  int32_t FormLeft = 200;
  int32_t FormTop = 200;
  int32_t WindowSizePercent = 100;
  bool Blocks = true;
  bool Vertical = true;
  QString GraphicPath;
  int32_t Hpos = 0;
  int32_t Vpos = 0;
  int32_t MeterSize = 100;
};

extern TMeterSettings MeterSettings;
