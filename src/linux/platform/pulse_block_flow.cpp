// The blocks: the pump that runs the client on the user-interface thread's
// event loop, each look at a record stream taking all that the server has
// sent into the queued blocks, and (with BlockClock) when to look next.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/pulse_wave_in_impl.h"

using Impl = PulseWaveIn::Impl;
using namespace pulse_wave;

namespace {
// A look takes what the socket holds in passes of the client's loop; a
// server sending faster than they take it must not keep the thread there.
constexpr int kMaxDrainPasses = 64;
}  // namespace

// Copies recorded bytes into the queued blocks in order; null data is a
// hole in the stream and counts as silence. Returns the blocks completed.
int Impl::Deliver(Stream* s, const uint8_t* data, size_t bytes) {
  if (!s->started) return 0;
  Impl* self = s->owner;
  const WaveDevice handle = s->handle;
  int completed = 0;
  while (bytes > 0) {
    if (s->queued.empty()) {
      self->dropped += bytes;
      return completed;
    }
    WaveBlock* block = s->queued.front();
    const size_t take = std::min<size_t>(bytes, voxa::kBlockBytes - block->bytesRecorded);
    uint8_t* to = block->data.data() + block->bytesRecorded;
    if (data) {
      std::memcpy(to, data, take);
      data += take;
    } else {
      std::memset(to, 0, take);
    }
    block->bytesRecorded += static_cast<uint32_t>(take);
    bytes -= take;
    if (block->bytesRecorded == voxa::kBlockBytes) {
      s->queued.pop_front();
      ++completed;
      Complete(s, block, true);
      // The receiver may have closed the device meanwhile.
      if (self->Find(handle) != s || !s->started) return completed;
    }
  }
  return completed;
}

// Takes all the stream has waiting, in order, into the queued blocks, and
// times the next look. When more is waiting than the queued blocks can
// take (after a stall of the program or the server, or a machine that
// slept), the oldest of it is dropped, as a wave-input driver with no free
// block drops what comes: the meter never shows sound older than its
// queue holds.
void Impl::Take(Stream* s, int64_t now) {
  pa_stream* stream = s->stream;
  const WaveDevice handle = s->handle;
  const int chunks = std::exchange(s->chunks, 0);
  s->dataWaiting = false;
  if (!stream) return;
  size_t readable = pa_stream_readable_size(stream);
  if (readable == size_t(-1)) readable = 0;
  const size_t room = s->started ? s->queued.Room() : 0;
  size_t excess = readable > room ? readable - room : 0;
  int completed = 0;
  // Handlers run from here may open a message box, whose nested event
  // loop must not enter the client while a chunk is peeked.
  PulseLoop::Hold hold(*loop);
  while (readable > 0) {
    const void* bytes = nullptr;
    size_t length = 0;
    if (pa_stream_peek(stream, &bytes, &length) < 0 || length == 0) break;
    const size_t skip = std::min(excess, length);
    excess -= skip;
    if (s->started) dropped += skip;
    const auto* data = static_cast<const uint8_t*>(bytes);
    if (length > skip) completed += Deliver(s, data ? data + skip : nullptr, length - skip);
    // The receiver may have closed the device and its stream.
    if (Find(handle) != s || s->stream != stream) return;
    pa_stream_drop(stream);
    readable -= std::min(readable, length);
    s->taken += length;
  }
  if (!s->started) return;
  const uint32_t missing =
      s->queued.empty() ? kFragmentBytes : voxa::kBlockBytes - s->queued.front()->bytesRecorded;
  s->clock.Took(now, s->taken, missing, completed, chunks);
}

// Takes what waits on every stream, and looks at each whose look is due.
void Impl::TakeAll(int64_t now) {
  dataWaiting = false;
  std::vector<WaveDevice> handles;
  for (const auto& [handle, s] : streams) handles.push_back(handle);
  for (WaveDevice handle : handles) {
    Stream* s = Find(handle);
    if (!s) continue;
    const bool due = Flowing(s) && !s->clock.Watching() && s->clock.Due() <= now;
    if (s->dataWaiting || due) Take(s, now);
  }
}

// The next timed look of the flowing streams; `watch` when some flowing
// stream is watched instead.
int64_t Impl::NextLook(bool& watch) const {
  watch = false;
  int64_t next = 0;
  for (const auto& [handle, s] : streams) {
    if (!Flowing(s.get())) continue;
    if (s->clock.Watching()) watch = true;
    else if (next == 0 || s->clock.Due() < next) next = s->clock.Due();
  }
  return next;
}

// While every flowing stream waits for a timed look, the client's loop is
// left alone: no prepare, its descriptors out of the poll, only a timer
// for the look. A server that hangs up meanwhile is found at that look,
// within a block. (Polled with no events asked, each descriptor would
// still cost the kernel a look at every wake-up; taken out and put back,
// it costs a wake-up of the loop only when blocks start or stop flowing.)
// A watched stream keeps the descriptors in the poll, to wake with each
// packet the server sends.
gboolean Impl::PumpPrepare(GSource* source, gint* timeout) {
  Impl* self = reinterpret_cast<Pump*>(source)->owner;
  // Inside one of the client's callbacks, or while blocks are handed on
  // (a nested event loop) nothing of the client runs, so nothing of it is
  // polled either, not even for a hang-up, which poll would report at
  // every pass until the callback returns.
  if (self->loop->Dispatching()) {
    self->waiting = false;
    self->DropPolls(source);
    *timeout = -1;
    return FALSE;
  }
  if (self->dataWaiting) {
    // Taken over in a pass of its own, with a fresh look at the socket.
    self->waiting = true;
    *timeout = 0;
    return TRUE;
  }
  const int64_t now = g_get_monotonic_time();
  bool watch = false;
  self->nextLook = self->NextLook(watch);
  self->waiting = !watch && self->nextLook != 0;
  if (self->waiting) {
    self->DropPolls(source);
    // The wait is rounded up, so the loop wakes once, when the look is due.
    *timeout = gint(std::max<int64_t>(0, (self->nextLook - now + 999) / 1000));
    return self->nextLook <= now;
  }
  int innerTimeout = -1;
  const bool ready = self->loop->Prepare(&innerTimeout);
  const std::vector<pollfd>& wanted = self->loop->Polls();
  const int count = std::min(int(wanted.size()), kMaxPolls);
  bool same = count == self->pollCount;
  for (int i = 0; same && i < count; ++i) same = self->polls[i].fd == wanted[size_t(i)].fd;
  if (!same) {
    self->DropPolls(source);
    for (int i = 0; i < count; ++i) self->polls[i] = {wanted[size_t(i)].fd, 0, 0};
    for (int i = 0; i < count; ++i) g_source_add_poll(source, &self->polls[i]);
    self->pollCount = count;
  }
  // GLib's poll flags are poll(2)'s own on this system.
  for (int i = 0; i < count; ++i) self->polls[i].events = gushort(wanted[size_t(i)].events);
  // The wait for a timer is rounded up, so the loop wakes once, when it is due.
  *timeout = ready ? 0 : innerTimeout;
  // Through check, which takes the poll's results over to the client.
  return FALSE;
}

void Impl::DropPolls(GSource* source) {
  for (int i = 0; i < pollCount; ++i) g_source_remove_poll(source, &polls[i]);
  pollCount = 0;
}

gboolean Impl::PumpCheck(GSource* source) {
  Impl* self = reinterpret_cast<Pump*>(source)->owner;
  if (self->loop->Dispatching()) return FALSE;
  if (self->dataWaiting) return TRUE;
  if (self->waiting) return g_get_monotonic_time() >= self->nextLook;
  std::vector<pollfd>& polled = self->loop->Polls();
  bool any = false;
  for (int i = 0; i < self->pollCount && size_t(i) < polled.size(); ++i) {
    polled[size_t(i)].revents = short(self->polls[i].revents);
    any = any || self->polls[i].revents != 0;
  }
  return any || self->loop->Ready();
}

gboolean Impl::PumpDispatch(GSource* source, GSourceFunc, gpointer) {
  Impl* self = reinterpret_cast<Pump*>(source)->owner;
  PulseLoop& loop = *self->loop;
  // What the poll found, then every pass that finds more: a look takes all
  // the socket holds, whatever size the server's packets are, and what
  // that sets going in the client (its deferred sends, the buffers it
  // gives back) runs too.
  if (!self->waiting) loop.Dispatch();
  for (int pass = 0; pass < kMaxDrainPasses && loop.Iterate(0) > 0; ++pass) {
  }
  self->TakeAll(g_get_monotonic_time());
  return G_SOURCE_CONTINUE;
}

GSourceFuncs* Impl::PumpFuncs() {
  static GSourceFuncs funcs{PumpPrepare, PumpCheck, PumpDispatch, nullptr, nullptr, nullptr};
  return &funcs;
}

// Data came. It is taken when the pass of the client's loop is over, all
// of it at once: only then is it known whether more is waiting than the
// queued blocks can take.
void Impl::OnRead(pa_stream*, size_t, void* data) {
  auto* s = static_cast<Stream*>(data);
  ++s->chunks;
  s->dataWaiting = true;
  s->owner->dataWaiting = true;
}
