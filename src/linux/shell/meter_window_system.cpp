/*
 * Splits the core's window calls in two: lookups and stacking go to the desktop, with titles and
 * handles converted, while calls about the meter's own window need the one given to SetMainWindow.
 * Until that is set, moves, drags and repaints do nothing. Only a raw pointer is kept, so it must
 * be cleared before the window is destroyed.
 */
#include "shell/meter_window_system.h"

#include "platform/core_bridge.h"
#include "shell/form1_window.h"

voxa::WindowId MeterWindowSystem::FindWindow(const std::u16string& title) { return desktop_.FindWindow(Q(title)); }

voxa::WindowId MeterWindowSystem::FindOtherWindow(const std::u16string& title) {
  return desktop_.FindOtherWindow(Q(title));
}

// A failed lookup gives nullopt, so the unfilled rect never reaches the caller.
std::optional<voxa::Rect> MeterWindowSystem::OuterRect(voxa::WindowId window) {
  ScreenRect rect;
  if (!desktop_.GetWindowRect(NativeWindow(window), rect)) return std::nullopt;
  return voxa::Rect{rect.left, rect.top, rect.right, rect.bottom};
}

void MeterWindowSystem::SetTopmost(voxa::WindowId window, bool topmost) {
  desktop_.SetTopmost(NativeWindow(window), topmost);
}

void MeterWindowSystem::NormalizeTopMosts() { desktop_.NormalizeTopMosts(); }

void MeterWindowSystem::RestoreTopMosts() { desktop_.RestoreTopMosts(); }

// Without a main window the caller gets a default Point, not an error.
voxa::Point MeterWindowSystem::MainWindowPosition() { return window_ ? window_->Corner() : voxa::Point{}; }

void MeterWindowSystem::MoveMainWindow(voxa::Point outerCorner) {
  if (window_) window_->MoveCorner(outerCorner);
}

void MeterWindowSystem::DragMainWindow() {
  if (window_) desktop_.DragMove(window_);
}

void MeterWindowSystem::SetSeeThrough(bool on, uint32_t) {
  // The key colour is the core's one constant, which the mask reads itself.
  if (window_) window_->SetSeeThrough(on);
}

void MeterWindowSystem::ShowChangedArea(const voxa::Bitmap32&, const voxa::Rect& area) {
  // The display bitmap is the main window's own picture.
  if (window_) window_->ShowArea(area);
}
