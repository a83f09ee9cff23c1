/*
 * Implements the callback table through which libpulse registers descriptors, timers and deferred
 * callbacks, and runs those events on demand. The static functions only record changes in
 * heap-allocated events and in counters of the owning loop; callbacks run later, from Dispatch. A
 * cycle is Prepare, a poll that fills in revents, then Dispatch, and Iterate does all three. Freed
 * events are merely marked, and Collect deletes them once no dispatch or hold is under way, so
 * everything must stay on one thread: nothing here locks.
 */
#include "platform/pulse_loop.h"

#include <sys/time.h>
#include <time.h>

#include <algorithm>
#include <array>

// The events, under the names libpulse declares for them.
struct pa_io_event {
  PulseLoop* loop;
  int fd;
  pa_io_event_flags_t events;
  pa_io_event_cb_t callback;
  void* userdata;
  pa_io_event_destroy_cb_t destroy = nullptr;
  // Set when freed; the memory stays until Collect, so a pass that is walking the lists never
  // meets a dangling pointer.
  bool dead = false;
};

struct pa_time_event {
  PulseLoop* loop;
  bool enabled;
  int64_t due;  // monotonic microseconds
  pa_time_event_cb_t callback;
  void* userdata;
  pa_time_event_destroy_cb_t destroy = nullptr;
  bool dead = false;
};

struct pa_defer_event {
  PulseLoop* loop;
  bool enabled;
  pa_defer_event_cb_t callback;
  void* userdata;
  pa_defer_event_destroy_cb_t destroy = nullptr;
  bool dead = false;
};

namespace {

int64_t MonotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// libpulse gives a timer's time either on the monotonic clock, marked by
// this bit in the microseconds, or on the wall clock.
constexpr long kMonotonicMark = 1L << 30;

int64_t DueOf(const timeval* tv) {
  if (tv->tv_usec & kMonotonicMark) return int64_t(tv->tv_sec) * 1000000 + (tv->tv_usec & ~kMonotonicMark);
  timeval wall{};
  gettimeofday(&wall, nullptr);
  return MonotonicUs() + (int64_t(tv->tv_sec) - wall.tv_sec) * 1000000 + (int64_t(tv->tv_usec) - wall.tv_usec);
}

short PollEvents(pa_io_event_flags_t flags) {
  return short((flags & PA_IO_EVENT_INPUT ? POLLIN : 0) | (flags & PA_IO_EVENT_OUTPUT ? POLLOUT : 0) |
               (flags & PA_IO_EVENT_HANGUP ? POLLHUP : 0) | (flags & PA_IO_EVENT_ERROR ? POLLERR : 0));
}

// POLLNVAL, a descriptor that is not open, has no flag of its own in libpulse and is reported as
// an error.
pa_io_event_flags_t IoFlags(short revents) {
  return pa_io_event_flags_t((revents & POLLIN ? PA_IO_EVENT_INPUT : 0) |
                             (revents & POLLOUT ? PA_IO_EVENT_OUTPUT : 0) |
                             (revents & POLLHUP ? PA_IO_EVENT_HANGUP : 0) |
                             (revents & (POLLERR | POLLNVAL) ? PA_IO_EVENT_ERROR : 0));
}

}  // namespace

PulseLoop::PulseLoop() {
  api_.userdata = this;
  api_.io_new = IoNew;
  api_.io_enable = IoEnable;
  api_.io_free = IoFree;
  api_.io_set_destroy = IoSetDestroy;
  api_.time_new = TimeNew;
  api_.time_restart = TimeRestart;
  api_.time_free = TimeFree;
  api_.time_set_destroy = TimeSetDestroy;
  api_.defer_new = DeferNew;
  api_.defer_enable = DeferEnable;
  api_.defer_free = DeferFree;
  api_.defer_set_destroy = DeferSetDestroy;
  api_.quit = Quit;
}

PulseLoop::~PulseLoop() {
  // Whatever the client left behind is let go, its destroy callbacks run.
  for (pa_io_event* e : ios_)
    if (!e->dead) IoFree(e);
  for (pa_time_event* e : times_)
    if (!e->dead) TimeFree(e);
  for (pa_defer_event* e : defers_)
    if (!e->dead) DeferFree(e);
  // Freeing only marks the events, and Collect does nothing while the depth is above zero.
  depth_ = 0;
  Collect();
}

// ---- the interface libpulse calls ----

pa_io_event* PulseLoop::IoNew(pa_mainloop_api* api, int fd, pa_io_event_flags_t events, pa_io_event_cb_t cb,
                              void* userdata) {
  PulseLoop* loop = Of(api);
  auto* e = new pa_io_event{loop, fd, events, cb, userdata};
  loop->ios_.push_back(e);
  loop->rebuild_ = true;
  return e;
}

void PulseLoop::IoEnable(pa_io_event* e, pa_io_event_flags_t events) {
  if (e->events == events) return;
  e->events = events;
  // The pollfd array is built from these flags, so the change takes effect at the next Prepare.
  e->loop->rebuild_ = true;
}

void PulseLoop::IoFree(pa_io_event* e) {
  e->dead = true;
  ++e->loop->dead_;
  e->loop->rebuild_ = true;
}

void PulseLoop::IoSetDestroy(pa_io_event* e, pa_io_event_destroy_cb_t cb) { e->destroy = cb; }

pa_time_event* PulseLoop::TimeNew(pa_mainloop_api* api, const timeval* tv, pa_time_event_cb_t cb,
                                  void* userdata) {
  PulseLoop* loop = Of(api);
  auto* e = new pa_time_event{loop, tv != nullptr, tv ? DueOf(tv) : 0, cb, userdata};
  loop->times_.push_back(e);
  return e;
}

void PulseLoop::TimeRestart(pa_time_event* e, const timeval* tv) {
  e->enabled = tv != nullptr;
  if (tv) e->due = DueOf(tv);
}

void PulseLoop::TimeFree(pa_time_event* e) {
  e->dead = true;
  // Ready and Prepare test only this flag for timers, so a freed one must not stay enabled.
  e->enabled = false;
  ++e->loop->dead_;
}

void PulseLoop::TimeSetDestroy(pa_time_event* e, pa_time_event_destroy_cb_t cb) { e->destroy = cb; }

pa_defer_event* PulseLoop::DeferNew(pa_mainloop_api* api, pa_defer_event_cb_t cb, void* userdata) {
  PulseLoop* loop = Of(api);
  auto* e = new pa_defer_event{loop, true, cb, userdata};
  loop->defers_.push_back(e);
  ++loop->enabledDefers_;
  return e;
}

void PulseLoop::DeferEnable(pa_defer_event* e, int b) {
  // Only a real change may reach the counter below; enabling twice would otherwise leave it above
  // zero and keep the loop from ever getting to timers and descriptors.
  if (e->dead || e->enabled == !!b) return;
  e->enabled = !!b;
  e->loop->enabledDefers_ += b ? 1 : -1;
}

void PulseLoop::DeferFree(pa_defer_event* e) {
  // Must come before the mark, since DeferEnable ignores dead events and the count would keep this
  // one.
  DeferEnable(e, 0);
  e->dead = true;
  ++e->loop->dead_;
}

void PulseLoop::DeferSetDestroy(pa_defer_event* e, pa_defer_event_destroy_cb_t cb) { e->destroy = cb; }

// ---- running it ----

void PulseLoop::Collect() {
  if (dead_ == 0 || depth_ > 0) return;
  // Cleared before the sweeps, so that events freed by a destroy callback count towards the next
  // collection.
  dead_ = 0;
  // A destroy callback may free other events; those are collected next time.
  const auto sweep = [this](auto& events) {
    auto kept = std::stable_partition(events.begin(), events.end(), [](auto* e) { return !e->dead; });
    // The dead events leave the list before any destroy callback runs, because a callback may add
    // events and so reallocate the list.
    std::vector<std::remove_reference_t<decltype(*events.begin())>> gone(kept, events.end());
    events.erase(kept, events.end());
    for (auto* e : gone) {
      if (e->destroy) e->destroy(&api_, e, e->userdata);
      delete e;
    }
  };
  sweep(ios_);
  sweep(times_);
  sweep(defers_);
}

bool PulseLoop::Ready() const {
  if (enabledDefers_ > 0) return true;
  const int64_t now = MonotonicUs();
  for (const pa_time_event* e : times_)
    if (e->enabled && e->due <= now) return true;
  return false;
}

bool PulseLoop::Prepare(int* timeoutMs) {
  // Collecting first is fine for pollOwners_: freeing a descriptor event also sets rebuild_, so
  // the array is refilled before it is used again.
  Collect();
  if (rebuild_) {
    rebuild_ = false;
    polls_.clear();
    pollOwners_.clear();
    for (pa_io_event* e : ios_) {
      if (e->dead) continue;
      polls_.push_back({e->fd, PollEvents(e->events), 0});
      pollOwners_.push_back(e);
    }
  }
  if (enabledDefers_ > 0) {
    *timeoutMs = 0;
    return true;
  }
  int64_t next = -1;
  for (const pa_time_event* e : times_)
    if (e->enabled && (next < 0 || e->due < next)) next = e->due;
  if (next < 0) {
    *timeoutMs = -1;
    return false;
  }
  // Rounded up so that the poll does not end just before the timer is due: 1500 microseconds give
  // 2 ms, not 1.
  const int64_t wait = next - MonotonicUs();
  *timeoutMs = wait <= 0 ? 0 : int(std::min<int64_t>((wait + 999) / 1000, 1 << 30));
  return wait <= 0;
}

int PulseLoop::Dispatch() {
  if (depth_ > 0) return 0;
  ++depth_;
  int ran = 0;
  if (enabledDefers_ > 0) {
    // Events made during the pass join it; none is deleted before it ends.
    for (size_t i = 0; i < defers_.size(); ++i) {
      pa_defer_event* e = defers_[i];
      if (e->dead || !e->enabled) continue;
      e->callback(&api_, e, e->userdata);
      ++ran;
    }
  } else {
    // Read once for the pass, so a timer that its callback restarts for a later time waits for
    // another pass.
    const int64_t now = MonotonicUs();
    for (size_t i = 0; i < times_.size(); ++i) {
      pa_time_event* e = times_[i];
      if (e->dead || !e->enabled || e->due > now) continue;
      // Timers fire once. Disabling comes before the callback, which may restart the timer itself.
      e->enabled = false;
      timeval at{};
      gettimeofday(&at, nullptr);
      e->callback(&api_, e, &at, e->userdata);
      ++ran;
    }
    // The descriptors that polled ready, taken before any callback runs: a
    // callback may change the list.
    std::array<std::pair<pa_io_event*, short>, 16> ready{};
    size_t count = 0;
    // At most 16 descriptors are served in a pass; the next poll reports the others again if they
    // are still ready.
    for (size_t i = 0; i < polls_.size() && count < ready.size(); ++i) {
      if (polls_[i].revents == 0) continue;
      ready[count++] = {pollOwners_[i], polls_[i].revents};
      // Cleared so that another Dispatch without a poll in between does not report the same
      // readiness twice.
      polls_[i].revents = 0;
    }
    for (size_t i = 0; i < count; ++i) {
      pa_io_event* e = ready[i].first;
      // A timer or an earlier descriptor callback in this pass may have freed it.
      if (e->dead) continue;
      e->callback(&api_, e, e->fd, IoFlags(ready[i].second), e->userdata);
      ++ran;
    }
  }
  --depth_;
  // Comes after the depth drops, or nothing would be deleted.
  Collect();
  return ran;
}

int PulseLoop::Iterate(int timeoutMs) {
  if (depth_ > 0) return 0;
  int wait = 0;
  const bool ready = Prepare(&wait);
  // The shorter limit wins: a timer 20 ms away and a timeout of 50 wait 20, no timer waits 50, and
  // a timeout of -1 leaves the timer's wait as it is.
  if (ready) wait = 0;
  else if (timeoutMs >= 0 && (wait < 0 || wait > timeoutMs)) wait = timeoutMs;
  if (poll(polls_.data(), nfds_t(polls_.size()), wait) < 0)
    for (pollfd& p : polls_) p.revents = 0;  // interrupted: nothing polled
  return Dispatch();
}
