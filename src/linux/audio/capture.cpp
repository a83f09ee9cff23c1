// Capture in the Linux program: the core's handler with this program's
// calibration box, drawing and attachment as its steps.
#include "audio/capture.h"

#include "audio/levels.h"
#include "display/bars.h"
#include "platform/core_bridge.h"
#include "platform/platform.h"
#include "platform/user_interface.h"
#include "platform/wave_input_adapter.h"
#include "settings/meter_settings.h"
#include "shell/form1.h"
#include "shell/globals.h"
#include "shell/placement.h"
#include "shell/startup.h"

// The leading :: picks the free function; without it the method would call itself without end.
double ProgramSteps::ReadCalibration() { return ::ReadCalibration(); }

void ProgramSteps::DrawLevels(const voxa::DisplayLevels& levels) {
  // The form's peaks are set before DrawMeter runs, so they already match the levels being drawn.
  Form1->peakL = levels.left;
  Form1->peakR = levels.right;
  Form1->peakM = levels.mean;
  DrawMeter(levels.left, levels.right, levels.mean);
  NoteFrameShown();
}

void ProgramSteps::AttachToTarget() { AttachToTargetWindow(); }

namespace {

// Handed over as a function, so Form1 is read when it is called, not while CaptureObjects, a
// member of that form, is still being built.
QObject* MainWindow() { return Form1; }

}  // namespace

// Members are built in the order the struct declares them, not the order written here: steps,
// paths, file, input, then capture, which takes three of the others. Keep capture last there. The
// paths are still unfilled at this point; CaptureWithCurrentPaths sets them.
CaptureObjects::CaptureObjects()
    : file(Files(), CoreUI(), CoreWindows(), paths),
      input(WaveInput, MainWindow),
      capture(input, CoreUI(), CoreWindows(), file, MeterSettings, LevelTable, steps) {}

double LevelDivisor() { return TheCapture().Divisor(); }

// Goes through Form1, so the main window must exist before this or its callers run.
voxa::Capture& TheCapture() { return Form1->captureObjects.capture; }
const voxa::SettingsFile& TheSettingsFile() { return Form1->captureObjects.file; }
const voxa::SettingsPaths& TheSettingsPaths() { return Form1->captureObjects.paths; }

voxa::Capture& CaptureWithCurrentPaths() {
  // The paths are settled at start-up, after the first use.
  Form1->captureObjects.paths = {U(SettingsFolder), U(ExeFolder), U(IniPath), u"/"};
  return Form1->captureObjects.capture;
}

QStringList InputDeviceNames() {
  QStringList names;
  for (const std::u16string& name : TheCapture().DeviceNames()) names << Q(name);
  return names;
}

void SelectInputDevice() { CaptureWithCurrentPaths().SelectInputDevice(); }

// Translating rethrows a core error as the Qt side's ProgramError, the type whose message
// TApplication::notify reports.
void StartCapture() { Translating([] { CaptureWithCurrentPaths().Start(); }); }

void TForm1::MMWimData(WaveHandle device, WaveHeader* header) {
  TheCapture().BlockDone(device, WaveInputAdapter::BlockOf(header));
}

void TForm1::MMWimDevice(WaveHandle device, int number) { TheCapture().DeviceNumberChanged(device, number); }
