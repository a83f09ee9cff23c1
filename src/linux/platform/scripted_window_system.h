#pragma once
// A WindowSystem for tests: a table of "other programs'" windows by title and
// a record of every stacking and move request.

#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "platform/window_system.h"

class ScriptedWindowSystem : public WindowSystem {
 public:
  struct Window {
    QString title;
    ScreenRect rect;
    bool rectReadable = true;
    bool topmost = false;
    bool own = false;  // one of the program's own windows
  };

  NativeWindow FindWindow(const QString& title) override;
  NativeWindow FindOtherWindow(const QString& title) override;
  bool GetWindowRect(NativeWindow window, ScreenRect& rect) override;
  void SetTopmost(NativeWindow window, bool topmost) override;
  void NormalizeTopMosts() override;
  void RestoreTopMosts() override;
  void DragMove(QWidget* window) override;

  // Adds a window and returns its id (ids start at 1).
  NativeWindow Add(const QString& title, ScreenRect rect);
  void Remove(NativeWindow window) { windows.erase(window); }

  std::map<NativeWindow, Window> windows;
  // "find <title>", "find other <title>", "topmost <id> <0|1>", "normalize",
  // "restore", "drag"
  std::vector<QString> log;
  int dragDx = 0, dragDy = 0;  // how far DragMove moves the window
  // Runs after each entry joins the log (for tests that look at the program
  // at that moment).
  std::function<void(const QString& entry)> onLog;

 private:
  void Record(const QString& entry);
  NativeWindow next_ = 1;
};
