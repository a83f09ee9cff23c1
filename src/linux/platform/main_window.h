#pragma once
// What the window system needs of the program's main window, which the shell
// builds: its outer corner, moving it, its see-through pixels, and showing a
// changed area of its picture.

#include "core/platform/window_system.h"

class QWidget;

class MainWindow {
 public:
  virtual ~MainWindow() = default;
  // The top-level window itself, for the interactive move.
  virtual QWidget* Widget() = 0;
  virtual voxa::Point Corner() const = 0;
  virtual void MoveCorner(voxa::Point at) = 0;
  // Pixels of the key colour show what lies behind the window while `on`.
  virtual void SetSeeThrough(bool on) = 0;
  // `area` of the window's picture has changed: show it on the screen.
  virtual void ShowArea(const voxa::Rect& area) = 0;
};
