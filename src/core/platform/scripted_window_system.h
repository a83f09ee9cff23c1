#pragma once
// A WindowSystem for tests: a table of windows by title, our main window's
// corner, and a record of every stacking, move and showing request.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/platform/window_system.h"

namespace voxa {

class ScriptedWindowSystem : public WindowSystem {
 public:
  struct Window {
    std::u16string title;
    Rect rect;
    bool measurable = true;
    bool topmost = false;
    bool own = false;  // one of the program's own windows
  };

  WindowId FindWindow(const std::u16string& title) override;
  WindowId FindOtherWindow(const std::u16string& title) override;
  std::optional<Rect> OuterRect(WindowId window) override;
  uint64_t WindowListVersion() override { return listVersion; }
  void SetTopmost(WindowId window, bool topmost) override;
  void NormalizeTopMosts() override;
  void RestoreTopMosts() override;
  Point MainWindowPosition() override { return mainWindow; }
  void MoveMainWindow(Point outerCorner) override;
  void DragMainWindow() override;
  void SetSeeThrough(bool on, uint32_t keyColour) override;
  void ShowChangedArea(const Bitmap32& display, const Rect& area) override;

  // Adds a window and returns its id (ids start at 1). Adding, removing and
  // renaming move the window list's version on, as a desktop reports them;
  // a change made straight in `windows` is one the desktop did not report.
  WindowId Add(const std::u16string& title, Rect rect, bool own = false);
  void Remove(WindowId window);
  void Rename(WindowId window, const std::u16string& title);

  std::map<WindowId, Window> windows;
  uint64_t listVersion = 0;
  Point mainWindow;
  int dragDx = 0, dragDy = 0;  // how far DragMainWindow moves the window
  bool seeThrough = false;
  uint32_t keyColour = 0;
  std::vector<Rect> shownAreas;
  // "find <title>", "find other <title>", "topmost <id> <0|1>", "normalize",
  // "restore", "move <x> <y>", "drag", "see-through <0|1>" (UTF-8)
  std::vector<std::string> log;
  // Runs after each entry joins the log.
  std::function<void(const std::string& entry)> onLog;

 private:
  void Record(const std::string& entry);
  WindowId next_ = 1;
};

}  // namespace voxa
