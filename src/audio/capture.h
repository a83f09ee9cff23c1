#pragma once
// Device selection and capture.

#include <QStringList>

#include "platform/wave_in.h"

// The device capture runs on; every start of capture replaces it.
extern WaveHandle WaveInHandle;

// Bytes in one capture block: 1452 stereo frames of 16-bit samples.
constexpr uint32_t kBlockBytes = 5808;

// The product names of the wave-input devices by id, made afresh on each call.
QStringList InputDeviceNames();
// Settles MeterSettings.DeviceIndex from the stored index and name. Shows nothing.
void SelectInputDevice();
// Opens MeterSettings.DeviceIndex and starts recording into three blocks.
// Returns only on success; a failure shows its boxes and ends the program,
// except that an error raised by ResetStoredDevice leaves it unhandled.
void StartCapture();
