// Closing the setup dialog moves capture to the device chosen in its list.
#include "audio/capture.h"
#include "platform/platform.h"
#include "settings/form2.h"
#include "settings/meter_settings.h"

void TForm2::FormClose() {
  const int selected = ComboBox1->currentIndex();
  // An empty list selects no device: keep the one in use.
  if (selected < 0) return;
  if (selected != MeterSettings.DeviceIndex) {
    MeterSettings.DeviceIndex = selected;
    const WaveHandle old = WaveInHandle;
    // The reset hands every block of the old device back; the handler then
    // measures each and requeues it on the new device.
    WaveInput().Reset(old);
    StartCapture();
    // Only once the new device runs: should its start fail without ending the
    // program, the old handle stays the one the handler talks to.
    WaveInput().Close(old);
  }
  MeterSettings.DeviceIndex = selected;
  MeterSettings.DeviceName = ComboBox1->itemText(selected);
}
