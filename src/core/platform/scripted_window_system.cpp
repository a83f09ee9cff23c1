/*
 * Keeps a desktop as a table of windows keyed by id, which lookups search and the test edits
 * through Add, Remove and Rename. Stacking, move and search requests go through Record, which logs
 * them and then runs the test's onLog hook. Setters change state before recording, so the hook
 * sees the result.
 */
#include "core/platform/scripted_window_system.h"

#include "core/base/text.h"

namespace voxa {

void ScriptedWindowSystem::Record(const std::string& entry) {
  log.push_back(entry);
  if (onLog) onLog(entry);
}

WindowId ScriptedWindowSystem::FindWindow(const std::u16string& title) {
  Record("find " + ToUtf8(title));
  // The map runs in id order, so among equal titles the window added first wins. The hook has
  // already run and may have changed the table.
  for (const auto& [id, window] : windows)
    if (window.title == title) return id;
  return 0;
}

WindowId ScriptedWindowSystem::FindOtherWindow(const std::u16string& title) {
  Record("find other " + ToUtf8(title));
  for (const auto& [id, window] : windows)
    if (!window.own && window.title == title) return id;
  return 0;
}

std::optional<Rect> ScriptedWindowSystem::OuterRect(WindowId window) {
  auto it = windows.find(window);
  if (it == windows.end() || !it->second.measurable) return std::nullopt;
  return it->second.rect;
}

void ScriptedWindowSystem::SetTopmost(WindowId window, bool topmost) {
  if (auto it = windows.find(window); it != windows.end()) it->second.topmost = topmost;
  Record("topmost " + std::to_string(window) + (topmost ? " 1" : " 0"));
}

void ScriptedWindowSystem::NormalizeTopMosts() { Record("normalize"); }
void ScriptedWindowSystem::RestoreTopMosts() { Record("restore"); }

void ScriptedWindowSystem::MoveMainWindow(Point outerCorner) {
  mainWindow = outerCorner;
  Record("move " + std::to_string(outerCorner.x) + " " + std::to_string(outerCorner.y));
}

void ScriptedWindowSystem::DragMainWindow() {
  // Stands in for the whole mouse drag: the scripted distance is added at once and the call
  // returns.
  mainWindow.x += dragDx;
  mainWindow.y += dragDy;
  Record("drag");
}

void ScriptedWindowSystem::SetSeeThrough(bool on, uint32_t colour) {
  seeThrough = on;
  keyColour = colour;
  Record(std::string("see-through ") + (on ? "1" : "0"));
}

void ScriptedWindowSystem::ShowChangedArea(const Bitmap32&, const Rect& area) {
  // Kept apart from the log, so repaints don't disturb comparisons of its entries.
  shownAreas.push_back(area);
}

WindowId ScriptedWindowSystem::Add(const std::u16string& title, Rect rect, bool own) {
  const WindowId id = next_++;
  windows[id] = Window{title, rect, true, false, own};
  ++listVersion;
  return id;
}

void ScriptedWindowSystem::Remove(WindowId window) {
  windows.erase(window);
  ++listVersion;
}

void ScriptedWindowSystem::Rename(WindowId window, const std::u16string& title) {
  if (auto it = windows.find(window); it != windows.end()) it->second.title = title;
  // Moves on even for an unknown id; the version only says that titles may have changed.
  ++listVersion;
}

}  // namespace voxa
