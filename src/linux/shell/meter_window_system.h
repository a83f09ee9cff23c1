#pragma once
// The core's window system on Linux: other programs' windows and the
// stacking through the desktop's window system (X11, or a scripted one in
// tests), our main window through its Qt window.

#include "core/platform/window_system.h"
#include "platform/window_system.h"

class Form1Window;

class MeterWindowSystem : public voxa::WindowSystem {
 public:
  explicit MeterWindowSystem(::WindowSystem& desktop) : desktop_(desktop) {}
  // The main window is built after the model that uses this; until then
  // the main window's calls find nothing to move or show.
  void SetMainWindow(Form1Window* window) { window_ = window; }

  voxa::WindowId FindWindow(const std::u16string& title) override;
  voxa::WindowId FindOtherWindow(const std::u16string& title) override;
  std::optional<voxa::Rect> OuterRect(voxa::WindowId window) override;
  void SetTopmost(voxa::WindowId window, bool topmost) override;
  void NormalizeTopMosts() override;
  void RestoreTopMosts() override;
  voxa::Point MainWindowPosition() override;
  void MoveMainWindow(voxa::Point outerCorner) override;
  void DragMainWindow() override;
  void SetSeeThrough(bool on, uint32_t keyColour) override;
  void ShowChangedArea(const voxa::Bitmap32& display, const voxa::Rect& area) override;

 private:
  ::WindowSystem& desktop_;
  Form1Window* window_ = nullptr;
};
