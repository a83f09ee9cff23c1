#pragma once
// Device selection and capture.

#include "platform/wave_in.h"

extern WaveHandle WaveInHandle;

void SelectInputDevice();
void StartCapture();
