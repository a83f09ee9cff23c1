/*
 * Answers window searches from the `windows` table and applies topmost changes to it, while
 * DragMove shifts a real widget by a preset distance. Requests pass through Record, which logs
 * them as text; GetWindowRect alone among these overrides leaves no entry.
 */
#include "platform/scripted_window_system.h"

#include <QWidget>

NativeWindow ScriptedWindowSystem::FindWindow(const QString& title) {
  Record(QStringLiteral("find ") + title);
  // The map runs in id order, so of two windows with the same title the lower id wins.
  for (const auto& [id, w] : windows)
    if (w.title == title) return id;
  return 0;
}

NativeWindow ScriptedWindowSystem::FindOtherWindow(const QString& title) {
  Record(QStringLiteral("find other ") + title);
  for (const auto& [id, w] : windows)
    if (!w.own && w.title == title) return id;
  return 0;
}

bool ScriptedWindowSystem::GetWindowRect(NativeWindow window, ScreenRect& rect) {
  auto it = windows.find(window);
  if (it == windows.end() || !it->second.rectReadable) return false;
  rect = it->second.rect;
  return true;
}

void ScriptedWindowSystem::SetTopmost(NativeWindow window, bool topmost) {
  // Logged even when the id is not in the table.
  Record(QStringLiteral("topmost %1 %2").arg(window).arg(topmost ? 1 : 0));
  auto it = windows.find(window);
  if (it != windows.end()) it->second.topmost = topmost;
}

// Only logged: the `topmost` flags in the table stay as they are.
void ScriptedWindowSystem::NormalizeTopMosts() { Record(QStringLiteral("normalize")); }
void ScriptedWindowSystem::RestoreTopMosts() { Record(QStringLiteral("restore")); }

void ScriptedWindowSystem::DragMove(QWidget* window) {
  Record(QStringLiteral("drag"));
  if (window) window->move(window->x() + dragDx, window->y() + dragDy);
}

NativeWindow ScriptedWindowSystem::Add(const QString& title, ScreenRect rect) {
  const NativeWindow id = next_++;
  windows[id] = Window{title, rect};
  return id;
}

void ScriptedWindowSystem::Record(const QString& entry) {
  log.push_back(entry);
  if (onLog) onLog(entry);
}
