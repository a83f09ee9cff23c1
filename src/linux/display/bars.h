#pragma once
// The voice box: three columns of segments drawn into FrameBitmap, then copied
// at the meter's place onto the display bitmap.

#include <cstdint>

void DrawColumn(int32_t level, int32_t x);
void ShowFrame();

// Draws the centre, left and right columns for these levels, in that order,
// then shows the frame.
void DrawMeter(int32_t peakL, int32_t peakR, int32_t peakM);
