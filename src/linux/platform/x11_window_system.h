#pragma once
// The window system of an X11 desktop run by an EWMH window manager. Other
// programs' windows are only found and measured; stacking and moving touch our
// own windows alone.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/window_system.h"

class X11WindowSystem : public WindowSystem {
 public:
  // Shares the application's own X connection; without one (another Qt
  // platform) only our own windows are found and nothing blocks.
  X11WindowSystem();
  ~X11WindowSystem() override;

  NativeWindow FindWindow(const QString& title) override;
  NativeWindow FindOtherWindow(const QString& title) override;
  bool GetWindowRect(NativeWindow window, ScreenRect& rect) override;
  void SetTopmost(NativeWindow window, bool topmost) override;
  void NormalizeTopMosts() override;
  void RestoreTopMosts() override;
  void DragMove(QWidget* window) override;
  bool PutImage(QWidget* window, const QImage& image, const QRect& area, const QPoint& at) override;

 private:
  NativeWindow SearchTopLevels(const QString& title, bool othersOnly);

  struct Connection;
  std::unique_ptr<Connection> x_;
  int normalizeDepth_ = 0;
  // PutImage's graphics context and the window it was made for, and the
  // buffer its rows are gathered in.
  uint32_t paintWindow_ = 0, paintContext_ = 0;
  bool paintable_ = false;
  std::vector<uint32_t> rows_;
  std::vector<QPointer<QWidget>> normalized_;
};
