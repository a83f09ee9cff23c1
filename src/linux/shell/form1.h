#pragma once
// The main window. Its handlers are defined in the folder of the subsystem
// they belong to: start-up, activation, close and keys in shell/startup.cpp,
// placement in shell/placement.cpp, the buffer handler in audio/capture.cpp,
// painting and resizing in display/, the mouse commands in settings/.

#include <QImage>
#include <QRegion>
#include <QStringList>
#include <QWidget>
#include <cstdint>

#include "audio/capture.h"
#include "core/display/meter_drawing.h"
#include "platform/wave_in.h"
#include "shell/key_colour_mask.h"

class TImage32;

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  TForm1();

  // shell/startup.cpp
  void FormCreate(const QStringList& arguments);
  void FormActivate();
  void FormCloseQuery(bool& canClose);
  void FormClose();
  void FormKeyUp(int key);

  // shell/placement.cpp
  void FormShow();

  // audio/capture.cpp
  void MMWimData(WaveHandle device, WaveHeader* header);
  void MMWimDevice(WaveHandle device, int number);

  // display/background.cpp; `clientHeightBefore` is the client height the
  // window had before the user's resize.
  void FormCanResize(int clientHeightBefore, int& newWidth, int& newHeight, bool& resize);
  void FormPaint();

  // settings/mouse_commands.cpp
  void Image1MouseDown(Qt::MouseButton button);

  // The window's client area; the main window's left and top are pos().
  void SetClientSize(int width, int height);

  TImage32* Image1 = nullptr;
  // The capture, fed by this window's wave-input events.
  CaptureObjects captureObjects;

  // The last block's display levels.
  int32_t peakL = 0, peakR = 0, peakM = 0;
  // The voice box's drawing state: what it drew and showed last.
  voxa::MeterDrawing Drawing;
  // The see-through pixels of a borderless window.
  KeyColourMask keyMask;

  // FormCanResize runs only while attached; the program detaches it around
  // its own resizing.
  bool canResizeAttached = true;
  // FormActivate runs once, at the first focus after the window is shown.
  bool activated = false;
  // The first meter frame has been reported (see NoteFrameShown).
  bool firstFrameNoted = false;

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

extern TForm1* Form1;
