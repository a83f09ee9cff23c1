#pragma once
// The main window as a view of the core's TForm1: a Qt window whose picture
// control paints the model's display bitmap, and which hands the window's
// events (show, close, key release, paint, the user's resize, the first
// activation, mouse presses on the picture) to the model's handlers. What the
// model changes comes back through Form1View and, for moves and changed
// pixels, through the window system (MeterWindowSystem).

#include <QWidget>

#include "core/forms/form1.h"
#include "shell/key_colour_mask.h"

class Form1Picture;

class Form1Window : public QWidget, public voxa::Form1View {
  Q_OBJECT
 public:
  explicit Form1Window(voxa::TForm1& model);
  voxa::TForm1& Model() { return model_; }
  // The picture control, Image1.
  QWidget* Picture() const;

  // Form1View
  void SetBorderless(bool borderless) override;
  void SetCaption(const std::u16string& caption) override;
  void SetClientSize(int width, int height) override;
  void SetPictureSize(int width, int height) override;

  // For the window system: the outer corner, moving it, the see-through
  // pixels, and showing a changed area of the display bitmap.
  voxa::Point Corner() const { return {x(), y()}; }
  void MoveCorner(voxa::Point at);
  void SetSeeThrough(bool on);
  void ShowArea(const voxa::Rect& area);
  const KeyColourMask& KeyMask() const { return keyMask_; }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  voxa::TForm1& model_;
  Form1Picture* picture_;
  KeyColourMask keyMask_;
  // FormActivate runs once, at the first focus after the window is shown.
  bool activated_ = false;
};
