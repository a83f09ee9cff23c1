// The client's main loop as libpulse uses it: descriptors, timers on either
// clock, deferred events, and events freed while a pass runs.
#include "platform/pulse_loop.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Drives a PulseLoop by hand through the pa_mainloop_api table it hands out, with no sound server
// involved. The tests register timers, descriptors and deferred events whose callbacks append
// words to a log or count their runs. They then make passes with Iterate or Dispatch and compare
// the number of callbacks run, and mostly their order too. The descriptors are eventfd counters,
// so the tests alone decide when one is readable.
struct Log {
  std::vector<std::string> entries;
};

// Carries whole seconds out of the microseconds, because tv_usec must stay below 1000000: 990000
// plus 40 ms is 1030000, which becomes one second more and 30000.
timeval WallIn(int ms) {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  const int64_t us = int64_t(tv.tv_usec) + int64_t(ms) * 1000;
  tv.tv_sec += time_t(us / 1000000);
  tv.tv_usec = suseconds_t(us % 1000000);
  return tv;
}

// The monotonic clock, marked as libpulse marks it.
timeval MonotonicIn(int ms) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t us = int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000 + int64_t(ms) * 1000;
  timeval tv{};
  tv.tv_sec = time_t(us / 1000000);
  // A microsecond count stays below 1000000 and needs only 20 bits, so bit 30 can mark the clock
  // without changing the value.
  tv.tv_usec = suseconds_t(us % 1000000) | suseconds_t(1L << 30);
  return tv;
}

void Note(void* data, const char* what) { static_cast<Log*>(data)->entries.push_back(what); }

// Reading an eventfd takes its whole counter and resets it to zero. The descriptors here are
// non-blocking, so a second read fails at once and gives false instead of hanging the test.
bool ReadOne(int fd) {
  uint64_t value = 0;
  return read(fd, &value, sizeof value) == ssize_t(sizeof value);
}

}  // namespace

TEST(PulseLoop, TimersOnEitherClockFireOnceWhenDueAndNotBefore) {
  PulseLoop loop;
  pa_mainloop_api* api = loop.Api();
  Log log;
  const auto wall = [](pa_mainloop_api*, pa_time_event*, const timeval*, void* d) { Note(d, "wall"); };
  const auto mono = [](pa_mainloop_api*, pa_time_event*, const timeval*, void* d) { Note(d, "monotonic"); };
  // The wall timer is created first but is due 20 ms after the monotonic one, so the expected
  // order can only come from comparing due times across the two clocks.
  const timeval wallAt = WallIn(40), monoAt = MonotonicIn(20);
  pa_time_event* w = api->time_new(api, &wallAt, wall, &log);
  pa_time_event* m = api->time_new(api, &monoAt, mono, &log);
  int timeout = -2;
  // The timeout must be the wait for the nearest timer, 20 ms at most. The lower bound of 10
  // allows for time spent since the timers were set, and the -2 shows whether Prepare wrote
  // anything.
  EXPECT_FALSE(loop.Prepare(&timeout));
  EXPECT_GT(timeout, 10);
  EXPECT_LE(timeout, 20);
  EXPECT_EQ(loop.Dispatch(), 0) << "nothing is due yet";
  while (log.entries.size() < 2) loop.Iterate(1000);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"monotonic", "wall"}));
  EXPECT_FALSE(loop.Prepare(&timeout));
  EXPECT_EQ(timeout, -1) << "a timer that fired stays off until restarted";
  // A time of now is already due when the pass looks, so Iterate runs the timer without waiting.
  const timeval again = MonotonicIn(0);
  api->time_restart(m, &again);
  EXPECT_EQ(loop.Iterate(0), 1);
  api->time_free(w);
  api->time_free(m);
}

TEST(PulseLoop, DeferredEventsRunFirstAndHoldBackTimersAndDescriptors) {
  PulseLoop loop;
  pa_mainloop_api* api = loop.Api();
  Log log;
  const int fd = eventfd(1, EFD_NONBLOCK);  // readable from the start
  ASSERT_GE(fd, 0);
  pa_io_event* io = api->io_new(
      api, fd, PA_IO_EVENT_INPUT,
      [](pa_mainloop_api*, pa_io_event*, int f, pa_io_event_flags_t flags, void* d) {
        EXPECT_TRUE(ReadOne(f));
        EXPECT_TRUE(flags & PA_IO_EVENT_INPUT);
        Note(d, "io");
      },
      &log);
  // The timer is due and the descriptor readable from the first pass on, so only the deferred
  // event can hold them back.
  const timeval now = MonotonicIn(0);
  pa_time_event* t = api->time_new(
      api, &now, [](pa_mainloop_api*, pa_time_event*, const timeval*, void* d) { Note(d, "timer"); }, &log);
  pa_defer_event* defer = api->defer_new(
      api,
      [](pa_mainloop_api* a, pa_defer_event* e, void* d) {
        Note(d, "defer");
        // A deferred event stays enabled until told otherwise. Without this it would run again in
        // the second pass and keep holding back the other two.
        a->defer_enable(e, 0);
      },
      &log);
  EXPECT_EQ(loop.Iterate(0), 1);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"defer"}));
  EXPECT_EQ(loop.Iterate(0), 2);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"defer", "timer", "io"}));
  EXPECT_EQ(loop.Iterate(0), 0) << "the descriptor was read empty";
  api->defer_free(defer);
  api->time_free(t);
  api->io_free(io);
  close(fd);
}

TEST(PulseLoop, AnEventFreedDuringAPassDoesNotRunAndIsDestroyedAfterIt) {
  PulseLoop loop;
  pa_mainloop_api* api = loop.Api();
  struct State {
    pa_mainloop_api* api;
    pa_defer_event* second = nullptr;
    Log log;
  } state{api};
  pa_defer_event* first = api->defer_new(
      api,
      [](pa_mainloop_api* a, pa_defer_event* e, void* d) {
        auto* s = static_cast<State*>(d);
        Note(&s->log, "first");
        // The second event is enabled and waiting in this same pass, so only this call keeps it
        // from running. The log must show "freed" before "destroyed": the destroy callback may not
        // run inside defer_free.
        a->defer_free(s->second);
        a->defer_enable(e, 0);
        Note(&s->log, "freed");
      },
      &state);
  state.second = api->defer_new(
      api, [](pa_mainloop_api*, pa_defer_event*, void* d) { Note(&static_cast<State*>(d)->log, "second"); },
      &state);
  api->defer_set_destroy(state.second, [](pa_mainloop_api*, pa_defer_event*, void* d) {
    Note(&static_cast<State*>(d)->log, "destroyed");
  });
  EXPECT_EQ(loop.Dispatch(), 1);
  EXPECT_EQ(state.log.entries, (std::vector<std::string>{"first", "freed", "destroyed"}));
  int timeout = 0;
  // The first event disabled itself and the second is gone, so nothing is left that must run at
  // once.
  EXPECT_FALSE(loop.Prepare(&timeout));
  api->defer_free(first);
}

TEST(PulseLoop, NothingRunsInsideACallbackAndThePassGoesOnAfterIt) {
  // A handler that opens a message box runs a nested event loop from inside
  // a callback; libpulse must not be entered again there.
  PulseLoop loop;
  pa_mainloop_api* api = loop.Api();
  // Both counters start at 1, so both descriptors are ready for the same pass.
  const int a = eventfd(1, EFD_NONBLOCK), b = eventfd(1, EFD_NONBLOCK);
  struct State {
    PulseLoop* loop;
    int nestedRan = -1;
    int bRuns = 0;
  } state{&loop};
  pa_io_event* ea = api->io_new(
      api, a, PA_IO_EVENT_INPUT,
      [](pa_mainloop_api* m, pa_io_event* e, int f, pa_io_event_flags_t, void* d) {
        auto* s = static_cast<State*>(d);
        EXPECT_TRUE(ReadOne(f));
        m->io_free(e);
        // As the event loop's own poll would report b meanwhile.
        for (pollfd& p : s->loop->Polls()) p.revents = POLLIN;
        // Both nested calls must return 0 although b is marked readable. The field starts at -1,
        // so a 0 also proves that this callback ran.
        s->nestedRan = s->loop->Dispatch() + s->loop->Iterate(0);
      },
      &state);
  (void)ea;
  pa_io_event* eb = api->io_new(
      api, b, PA_IO_EVENT_INPUT,
      [](pa_mainloop_api*, pa_io_event*, int f, pa_io_event_flags_t, void* d) {
        EXPECT_TRUE(ReadOne(f)) << "called only when readable";
        ++static_cast<State*>(d)->bRuns;
      },
      &state);
  // The outer pass counts a and b, so the nested calls neither used up b's turn nor ended the
  // pass.
  EXPECT_EQ(loop.Iterate(0), 2);
  EXPECT_EQ(state.nestedRan, 0);
  EXPECT_EQ(state.bRuns, 1);
  EXPECT_EQ(loop.Iterate(0), 0) << "a, freed in its own callback, is gone";
  api->io_free(eb);
  close(a);
  close(b);
}
