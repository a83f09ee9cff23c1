#pragma once
// Tells when the desktop's top-level windows may have changed: another
// program's window made, destroyed, given a new parent or a new title. The
// system reports these through window-event hooks that it calls from this
// thread's message loop (a modal box's loop included), so the count is only
// ever touched by the thread that started the watch.

#include <cstdint>
#include <vector>

struct HWND__;
typedef HWND__* HWND;
struct HWINEVENTHOOK__;
typedef HWINEVENTHOOK__* HWINEVENTHOOK;

namespace win {

class WindowListWatch {
 public:
  WindowListWatch() = default;
  WindowListWatch(const WindowListWatch&) = delete;
  WindowListWatch& operator=(const WindowListWatch&) = delete;
  ~WindowListWatch() { Stop(); }

  // Starts the hooks, on the thread that runs the message loop; false when
  // the system gives none.
  bool Start();
  // Moves on with every change reported since the start, and with every call
  // for a short while after another program made a top-level window.
  uint64_t Version();

 private:
  void Stop();
  static void __stdcall OnEvent(HWINEVENTHOOK hook, unsigned long event, HWND window, long object,
                                long child, unsigned long thread, unsigned long time);

  std::vector<HWINEVENTHOOK> hooks_;
  uint64_t version_ = 0;
  uint64_t madeAt_ = 0;  // tick count of the last window made, 0: none yet
};

}  // namespace win
