#pragma once
// A timer whose tick runs on the thread that made it, from its message loop,
// also while a modal box or dialog runs its own loop.

#include <cstdint>
#include <functional>

struct HWND__;
typedef HWND__* HWND;

namespace win {

class Timer {
 public:
  explicit Timer(std::function<void()> onTick) : onTick_(std::move(onTick)) {}
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer() { Stop(); }

  // (Re)starts: a tick every `intervalMs` until Stop.
  void Start(int intervalMs);
  void Stop();
  bool Running() const { return id_ != 0; }

 private:
  static void __stdcall Tick(HWND, unsigned, uintptr_t id, unsigned long);
  std::function<void()> onTick_;
  uintptr_t id_ = 0;
};

}  // namespace win
