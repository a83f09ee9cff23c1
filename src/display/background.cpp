// Placeholder; the background picture and window scaling replace this file.
#include "display/background.h"

#include <QPaintEvent>
#include <QResizeEvent>

#include "shell/form1.h"

TBitmap32 FrameBitmap;
TBitmap32 BackgroundBitmap;
int32_t ImageWidth = 240;
int32_t ImageHeight = 600;

// Takes any path without touching the bitmaps or the 240 by 600 size above.
void LoadBackground(const QString&) {}
void ReloadBackground() {}
void ApplyWindowGeometry() {}
void ShowBackground() {}
void UseDefaultBackground(const QString&) {}
// Changes none of its reference arguments, so the caller gets the proposed size and the flag back
// as passed.
void TForm1::FormCanResize(int&, int&, bool&) {}
void TForm1::FormPaint() {}
void TForm1::paintEvent(QPaintEvent* event) { QWidget::paintEvent(event); }
void TForm1::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }
