#include "windows/timer.h"

#include "windows/win32.h"

#include <unordered_map>

namespace win {

namespace {
// Thread timers carry no pointer of ours: their id finds the object.
std::unordered_map<uintptr_t, Timer*>& Timers() {
  static thread_local std::unordered_map<uintptr_t, Timer*> timers;
  return timers;
}
}  // namespace

void Timer::Start(int intervalMs) {
  Stop();
  id_ = SetTimer(nullptr, 0, UINT(intervalMs < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : intervalMs),
                 reinterpret_cast<TIMERPROC>(&Timer::Tick));
  if (id_) Timers()[id_] = this;
}

void Timer::Stop() {
  if (!id_) return;
  KillTimer(nullptr, id_);
  Timers().erase(id_);
  id_ = 0;
}

void __stdcall Timer::Tick(HWND, unsigned, uintptr_t id, unsigned long) {
  auto it = Timers().find(id);
  // A tick already queued when its timer stopped finds nothing and is dropped.
  if (it != Timers().end() && it->second->onTick_) it->second->onTick_();
}

}  // namespace win
