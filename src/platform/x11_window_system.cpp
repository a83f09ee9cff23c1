// Placeholder; the X11 window system replaces this file.
#include "platform/platform.h"
#include "platform/scripted_window_system.h"

std::unique_ptr<WindowSystem> CreateSystemWindows() { return std::make_unique<ScriptedWindowSystem>(); }
