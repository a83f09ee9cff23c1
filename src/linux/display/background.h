#pragma once
// The background picture and the window's size.

#include <QString>
#include <cstdint>

#include "platform/bitmap32.h"

extern TBitmap32 FrameBitmap;       // the meter's working frame, 200 x 290
extern TBitmap32 BackgroundBitmap;  // the picture at its own size
extern int32_t ImageWidth;          // size of the last picture loaded
extern int32_t ImageHeight;

void LoadBackground(const QString& path);
void ReloadBackground();
void ApplyWindowGeometry();
void ShowBackground();
void UseDefaultBackground(const QString& failedPath);
