// Placeholder; the capture replaces this file.
#include "audio/capture.h"

#include "shell/form1.h"

WaveHandle WaveInHandle = 0;

void SelectInputDevice() {}
void StartCapture() {}
void TForm1::MMWimData(WaveHandle, WaveHeader*) {}
