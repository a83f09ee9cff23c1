/*
 * Stands in for a window system with an in-memory map of windows that Add fills, and logs finds,
 * topmost changes and drags in call order so that they can be checked afterwards.
 */
#include "platform/scripted_window_system.h"

#include <QWidget>

NativeWindow ScriptedWindowSystem::FindWindow(const QString& title) {
  log.push_back(QStringLiteral("find ") + title);
  for (const auto& [id, w] : windows)
    if (w.title == title) return id;
  return 0;
}

bool ScriptedWindowSystem::GetWindowRect(NativeWindow window, ScreenRect& rect) {
  auto it = windows.find(window);
  // Unknown and unreadable windows both fail, leaving `rect` untouched.
  if (it == windows.end() || !it->second.rectReadable) return false;
  rect = it->second.rect;
  return true;
}

void ScriptedWindowSystem::SetTopmost(NativeWindow window, bool topmost) {
  // Logged even when the window is unknown.
  log.push_back(QStringLiteral("topmost %1 %2").arg(window).arg(topmost ? 1 : 0));
  auto it = windows.find(window);
  if (it != windows.end()) it->second.topmost = topmost;
}

void ScriptedWindowSystem::NormalizeTopMosts() { log.push_back(QStringLiteral("normalize")); }
void ScriptedWindowSystem::RestoreTopMosts() { log.push_back(QStringLiteral("restore")); }

void ScriptedWindowSystem::DragMove(QWidget* window) {
  log.push_back(QStringLiteral("drag"));
  // A drag is simulated as one jump by the preset offsets.
  if (window) window->move(window->x() + dragDx, window->y() + dragDy);
}

NativeWindow ScriptedWindowSystem::Add(const QString& title, ScreenRect rect) {
  const NativeWindow id = next_++;
  windows[id] = Window{title, rect};
  return id;
}
