#pragma once
// The window system of an X11 desktop run by an EWMH window manager. Other
// programs' windows are only found and measured; stacking and moving touch our
// own windows alone, the main window through what it offers (MainWindow).

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/platform/window_system.h"
#include "platform/main_window.h"
#include "platform/x11_window_list_watch.h"

class QImage;
class QPoint;
class QRect;

class X11WindowSystem : public voxa::WindowSystem {
 public:
  // Shares the application's own X connection; without one (another Qt
  // platform) only our own windows are found and nothing blocks.
  X11WindowSystem();
  ~X11WindowSystem() override;
  X11WindowSystem(const X11WindowSystem&) = delete;
  X11WindowSystem& operator=(const X11WindowSystem&) = delete;

  // The main window is built after the model that uses this; until then the
  // main window's calls find nothing to move or show.
  void SetMainWindow(MainWindow* window) { main_ = window; }

  voxa::WindowId FindWindow(const std::u16string& title) override;
  voxa::WindowId FindOtherWindow(const std::u16string& title) override;
  std::optional<voxa::Rect> OuterRect(voxa::WindowId window) override;
  uint64_t WindowListVersion() override;
  void SetTopmost(voxa::WindowId window, bool topmost) override;
  void NormalizeTopMosts() override;
  void RestoreTopMosts() override;
  voxa::Point MainWindowPosition() override;
  void MoveMainWindow(voxa::Point outerCorner) override;
  void DragMainWindow() override;
  void SetSeeThrough(bool on, uint32_t keyColour) override;
  void ShowChangedArea(const voxa::Bitmap32& display, const voxa::Rect& area) override;

 private:
  voxa::WindowId SearchTopLevels(const QString& title, bool othersOnly);
  void DragMove(QWidget* window);

  struct Connection;
  std::unique_ptr<Connection> x_;
  MainWindow* main_ = nullptr;
  // Started by the first look at the window list's version.
  std::unique_ptr<X11WindowListWatch> watch_;
  bool watchStarted_ = false;
  uint64_t unwatchedVersion_ = 0;
  int normalizeDepth_ = 0;
  std::vector<QPointer<QWidget>> normalized_;
};
