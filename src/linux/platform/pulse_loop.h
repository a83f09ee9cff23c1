#pragma once
// libpulse's main-loop interface, run by its owner rather than by a loop of
// its own: the wave input's source on the user-interface thread's event loop
// drives it (prepare, poll with the thread's other descriptors, dispatch), and
// a call that waits for the server iterates it alone. Compared with libpulse's
// GLib loop on a context of its own, a block costs no context locking, no
// descriptors taken out of the poll and put back (each a write to the
// context's wake-up descriptor) and no poll of that descriptor.
#include <poll.h>
#include <pulse/mainloop-api.h>

#include <cstdint>
#include <vector>

class PulseLoop {
 public:
  PulseLoop();
  ~PulseLoop();
  PulseLoop(const PulseLoop&) = delete;
  PulseLoop& operator=(const PulseLoop&) = delete;

  pa_mainloop_api* Api() { return &api_; }

  // Before a poll: whether something can run without one (a deferred event,
  // a timer that is due); `timeoutMs` is how long a poll may wait for the
  // next timer, rounded up (-1: no timer).
  bool Prepare(int* timeoutMs);
  // Whether something can run now without a poll.
  bool Ready() const;
  // The descriptors to poll, as the last Prepare left them; a poll sets
  // their revents for Dispatch.
  std::vector<pollfd>& Polls() { return polls_; }
  // Runs what is ready, as libpulse's own loop does: the deferred events
  // while any is enabled, else the timers that are due and the descriptors
  // with revents. Returns how many callbacks ran.
  // libpulse is not written to be entered again from inside one of its
  // callbacks (a handler that opens a message box runs a nested event loop),
  // so while a callback runs, the loop runs nothing and offers nothing to poll.
  int Dispatch();
  bool Dispatching() const { return depth_ > 0; }
  // While one lives, the loop runs nothing, as inside a callback: the
  // program is in the middle of libpulse's data (a chunk peeked and not yet
  // dropped) and hands blocks to handlers that may run a nested event loop.
  class Hold {
   public:
    explicit Hold(PulseLoop& loop) : loop_(loop) { ++loop_.depth_; }
    ~Hold() {
      --loop_.depth_;
      loop_.Collect();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    PulseLoop& loop_;
  };
  // Prepare, a poll of at most `timeoutMs` (-1: until something happens),
  // Dispatch. Inside a callback it returns 0 at once.
  int Iterate(int timeoutMs);

 private:
  static PulseLoop* Of(pa_mainloop_api* api) { return static_cast<PulseLoop*>(api->userdata); }
  void Collect();

  pa_mainloop_api api_{};
  std::vector<pa_io_event*> ios_;
  std::vector<pa_time_event*> times_;
  std::vector<pa_defer_event*> defers_;
  std::vector<pollfd> polls_;
  std::vector<pa_io_event*> pollOwners_;  // the event of each entry of polls_
  bool rebuild_ = true;
  int enabledDefers_ = 0;
  int dead_ = 0;   // events freed and not yet deleted
  int depth_ = 0;  // dispatches under way, nested ones included

  static pa_io_event* IoNew(pa_mainloop_api*, int, pa_io_event_flags_t, pa_io_event_cb_t, void*);
  static void IoEnable(pa_io_event*, pa_io_event_flags_t);
  static void IoFree(pa_io_event*);
  static void IoSetDestroy(pa_io_event*, pa_io_event_destroy_cb_t);
  static pa_time_event* TimeNew(pa_mainloop_api*, const struct timeval*, pa_time_event_cb_t, void*);
  static void TimeRestart(pa_time_event*, const struct timeval*);
  static void TimeFree(pa_time_event*);
  static void TimeSetDestroy(pa_time_event*, pa_time_event_destroy_cb_t);
  static pa_defer_event* DeferNew(pa_mainloop_api*, pa_defer_event_cb_t, void*);
  static void DeferEnable(pa_defer_event*, int);
  static void DeferFree(pa_defer_event*);
  static void DeferSetDestroy(pa_defer_event*, pa_defer_event_destroy_cb_t);
  static void Quit(pa_mainloop_api*, int) {}
};
