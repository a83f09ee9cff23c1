#include "windows/window_list_watch.h"

#include "windows/win32.h"

#include <unordered_map>

namespace win {

namespace {

// A window-event procedure carries no pointer of ours: its hook finds the
// watch.
std::unordered_map<HWINEVENTHOOK, WindowListWatch*>& Watches() {
  static thread_local std::unordered_map<HWINEVENTHOOK, WindowListWatch*> watches;
  return watches;
}

// A program often titles its window just after making it, and wine reports
// the making of a window but not a later change of its title: for this long
// after a window was made, the list counts as changing at every look.
constexpr ULONGLONG kTitleSettleMs = 1000;

bool OtherProgramsTopLevel(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return GetAncestor(window, GA_PARENT) == GetDesktopWindow() && process != GetCurrentProcessId();
}

}  // namespace

void __stdcall WindowListWatch::OnEvent(HWINEVENTHOOK hook, unsigned long event, HWND window, long object,
                                        long child, unsigned long, unsigned long) {
  // The events of a window itself, not of its caret, cursor or parts.
  if (!window || object != OBJID_WINDOW || child != CHILDID_SELF) return;
  // A window made or renamed counts when it is another program's top-level
  // window (wine reports our own too); a destroyed one can no longer tell.
  if (event != EVENT_OBJECT_DESTROY && event != EVENT_OBJECT_PARENTCHANGE && !OtherProgramsTopLevel(window))
    return;
  auto it = Watches().find(hook);
  if (it == Watches().end()) return;
  WindowListWatch& watch = *it->second;
  ++watch.version_;
  if (event == EVENT_OBJECT_CREATE) watch.madeAt_ = GetTickCount64();
}

bool WindowListWatch::Start() {
  if (!hooks_.empty()) return true;
  // Three narrow ranges rather than one wide one: the events between them
  // (the pointer's and the caret's moves, focus, values) come many times a
  // second, and each would wake the meter.
  const DWORD ranges[][2] = {{EVENT_OBJECT_CREATE, EVENT_OBJECT_DESTROY},
                             {EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE},
                             {EVENT_OBJECT_PARENTCHANGE, EVENT_OBJECT_PARENTCHANGE}};
  for (const auto& range : ranges) {
    // Out of context: called in this process, from this thread's message
    // loop; our own windows are never a target.
    HWINEVENTHOOK hook = SetWinEventHook(range[0], range[1], nullptr, &WindowListWatch::OnEvent, 0, 0,
                                         WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (!hook) {
      Stop();
      return false;
    }
    hooks_.push_back(hook);
    Watches()[hook] = this;
  }
  return true;
}

uint64_t WindowListWatch::Version() {
  if (madeAt_ != 0 && GetTickCount64() - madeAt_ < kTitleSettleMs) ++version_;
  return version_;
}

void WindowListWatch::Stop() {
  for (HWINEVENTHOOK hook : hooks_) {
    UnhookWinEvent(hook);
    Watches().erase(hook);
  }
  hooks_.clear();
}

}  // namespace win
