#pragma once
// Device selection and capture in the Linux program: the core's capture
// handler, fed by the main window's wave-input events.

#include <QStringList>

#include "core/audio/capture.h"
#include "core/settings/settings_file.h"
#include "platform/wave_in.h"
#include "platform/wave_input_adapter.h"

// The capture's steps in this program: the dialog's calibration box, the
// voice box's drawing and the attachment to the target window.
class ProgramSteps : public voxa::BlockSteps {
 public:
  double ReadCalibration() override;
  void DrawLevels(const voxa::DisplayLevels& levels) override;
  void AttachToTarget() override;
};

// The capture and what it is built from; the main window owns them.
struct CaptureObjects {
  CaptureObjects();
  ProgramSteps steps;
  voxa::SettingsPaths paths;
  voxa::SettingsFile file;
  WaveInputAdapter input;
  voxa::Capture capture;
};

// The program's capture (the main window's); its device is the one the
// handler talks to.
voxa::Capture& TheCapture();
inline WaveHandle CaptureDevice() { return TheCapture().Device(); }
// The same, after taking the settings paths as start-up left them: for what
// may write the settings file.
voxa::Capture& CaptureWithCurrentPaths();
// The settings file the capture writes, and its paths as start-up left them.
const voxa::SettingsFile& TheSettingsFile();
const voxa::SettingsPaths& TheSettingsPaths();

// Bytes in one capture block: 1452 stereo frames of 16-bit samples.
using voxa::kBlockBytes;

// The product names of the wave-input devices by id, made afresh on each call.
QStringList InputDeviceNames();
// Settles MeterSettings.DeviceIndex from the stored index and name. Shows nothing.
void SelectInputDevice();
// Opens MeterSettings.DeviceIndex and starts recording into three blocks.
// Returns only on success; a failure shows its boxes and ends the program,
// except that an error raised by ResetStoredDevice leaves it unhandled.
void StartCapture();
