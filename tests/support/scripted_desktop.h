#pragma once
// The core's scripted window system with the program's real main window
// behind it: other programs' windows and the stacking are scripted and
// logged, while the main window's moves, drags, see-through and changed
// areas are logged and also reach the Qt window, as on a desktop.

#include "core/platform/scripted_window_system.h"
#include "platform/main_window.h"

class ScriptedDesktop : public voxa::ScriptedWindowSystem {
 public:
  // Until a main window is set, the calls only go into the log.
  void SetMainWindow(MainWindow* window) { main_ = window; }

  voxa::Point MainWindowPosition() override { return main_ ? main_->Corner() : mainWindow; }
  void MoveMainWindow(voxa::Point outerCorner) override {
    ScriptedWindowSystem::MoveMainWindow(outerCorner);
    if (main_) main_->MoveCorner(outerCorner);
  }
  // The window moves by dragDx, dragDy, as if the user had dragged it.
  void DragMainWindow() override {
    const voxa::Point from = MainWindowPosition();
    ScriptedWindowSystem::DragMainWindow();
    if (main_) main_->MoveCorner({from.x + dragDx, from.y + dragDy});
  }
  void SetSeeThrough(bool on, uint32_t keyColour) override {
    ScriptedWindowSystem::SetSeeThrough(on, keyColour);
    if (main_) main_->SetSeeThrough(on);
  }
  void ShowChangedArea(const voxa::Bitmap32& display, const voxa::Rect& area) override {
    ScriptedWindowSystem::ShowChangedArea(display, area);
    if (main_) main_->ShowArea(area);
  }

 private:
  MainWindow* main_ = nullptr;
};
