#pragma once
// Every persisted setting, one field per key of the settings file.

#include <cstdint>
#include <string>

namespace voxa {

struct MeterSettings {
  // [Input]
  std::u16string DeviceName;
  int32_t DeviceIndex = 0;
  std::u16string ShortName;
  // [Form]
  std::u16string CalText = u"-4";
  std::u16string DecayText = u"4";
  bool Amber = false;
  bool Borderless = false;
  bool OnTop = false;
  bool Stereo = true;
  uint32_t TopColor = 0xFF000000;   // 0xAARRGGBB
  uint32_t BaseColor = 0xFFFF0000;  // 0xAARRGGBB
  bool Blend = true;
  std::u16string Password;  // as typed; the file holds InvertPassword of it
  bool Locked = false;
  int32_t FormLeft = 200;
  int32_t FormTop = 200;
  int32_t WindowSizePercent = 100;
  bool Blocks = true;
  bool Vertical = true;
  std::u16string GraphicPath;
  int32_t Hpos = 0;
  int32_t Vpos = 0;
  int32_t MeterSize = 100;
  bool operator==(const MeterSettings&) const = default;
};

}  // namespace voxa
