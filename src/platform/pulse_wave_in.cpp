// Wave input over PulseAudio with a threaded main loop. Every public call
// takes the loop's lock once and finishes under it; the stream callbacks run
// on the loop's thread with the same lock held, so the queued blocks and their
// flags are only ever touched under that lock.
#include "platform/pulse_wave_in.h"

#include <pulse/pulseaudio.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/device_names.h"
#include "platform/platform.h"

namespace {
// Longest single wait for the server, in milliseconds. A call that waits several times in a row
// can take a multiple of it.
constexpr int kTimeoutMs = 5000;
// At 4 bytes per frame this is 1452 frames, about 33 ms of sound at 44100 Hz.
constexpr uint32_t kFragmentBytes = 5808;

// Holds the loop's lock for one scope, so that every early return releases it. A wait inside the
// scope gives the lock up while it sleeps, which is what lets the callbacks run meanwhile.
class Locked {
 public:
  explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~Locked() { pa_threaded_mainloop_unlock(loop_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

// Accepts one format only, and the derived fields must agree with it: 2 channels of 2 bytes make 4
// bytes per frame, and 44100 frames of 4 bytes make 176400 bytes per second.
bool SupportedFormat(const WaveFormat& f) {
  return f.wFormatTag == 1 && f.nChannels == 2 && f.nSamplesPerSec == 44100 &&
         f.wBitsPerSample == 16 && f.nBlockAlign == 4 && f.nAvgBytesPerSec == 176400;
}
}  // namespace

struct PulseWaveIn::Impl {
  // `name` is what the server is asked for when opening. `product` holds the raw description while
  // Refresh collects, then the distinct name shown to users.
  struct Source {
    std::string name;
    QString product;
  };
  // The callbacks get this object's address as their data, so it must neither move nor be freed
  // while they are set. The queued blocks are borrowed from the caller.
  struct Stream {
    Impl* owner = nullptr;
    WaveHandle handle = 0;
    pa_stream* stream = nullptr;
    QObject* receiver = nullptr;
    std::deque<WaveHeader*> queued;
    bool started = false;
  };

  pa_threaded_mainloop* loop = nullptr;
  std::string server;
  pa_context* context = nullptr;
  std::vector<Source> sources;
  bool listed = false;
  std::map<WaveHandle, std::unique_ptr<Stream>> streams;
  // Counts upwards from 1, so 0 is not handed out and a closed handle's number does not come back
  // for a later stream.
  WaveHandle nextHandle = 1;
  // Bytes lost, over all streams, because they arrived after a start while no block was queued.
  uint64_t dropped = 0;

  // ---- waiting on the loop thread (lock held) ----

  template <class Done>
  bool WaitFor(Done done) {
    // Sleeps until `done` holds or the alarm fires. Any signal on the loop wakes the wait,
    // including one meant for another condition, so the condition is tested again after each
    // wake-up.
    struct Timer {
      pa_threaded_mainloop* loop;
      bool expired = false;
    } timer{loop};
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    timeval when;
    pa_gettimeofday(&when);
    pa_timeval_add(&when, pa_usec_t{kTimeoutMs} * PA_USEC_PER_MSEC);
    // A server that stops answering must not hang the user-interface thread.
    pa_time_event* alarm = api->time_new(
        api, &when,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
          auto* t = static_cast<Timer*>(data);
          t->expired = true;
          pa_threaded_mainloop_signal(t->loop, 0);
        },
        &timer);
    while (!done() && !timer.expired) pa_threaded_mainloop_wait(loop);
    // The alarm points at `timer` on this stack frame, so it has to be freed before the function
    // returns.
    api->time_free(alarm);
    // Asked once more, so a condition met just as the alarm went off still counts as success.
    return done();
  }

  // Needs the operation's own callback to signal the loop, otherwise the wait ends only at the
  // timeout. A null operation, which is a request that could not be sent, counts as failed.
  bool WaitForOperation(pa_operation* op) {
    if (!op) return false;
    WaitFor([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
    const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
    // After a timeout a late answer would write into the caller's local variables; cancelling
    // prevents that callback.
    if (!done) pa_operation_cancel(op);
    pa_operation_unref(op);
    return done;
  }

  // The woken thread goes on only when the loop thread gives up the lock, thus after the callback
  // that signalled has finished.
  static void Signal(Impl* self) { pa_threaded_mainloop_signal(self->loop, 0); }

  // ---- the connection ----

  static void OnContextState(pa_context*, void* data) { Signal(static_cast<Impl*>(data)); }

  void DropContext() {
    // The callback goes first so that disconnecting does not call back into this object.
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
  }

  // Leaves either a ready context or none. A connection that has failed is replaced here, so a
  // server that was restarted is found again by the next call that needs it.
  bool EnsureContext() {
    if (context && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) DropContext();
    if (!context) {
      QString title = ApplicationTitle();
      if (title.isEmpty()) title = QStringLiteral("voxa");
      context = pa_context_new(pa_threaded_mainloop_get_api(loop), title.toUtf8().constData());
      if (!context) return false;
      pa_context_set_state_callback(context, OnContextState, this);
      // Never start a server of our own: a missing server is a device error.
      if (pa_context_connect(context, server.empty() ? nullptr : server.c_str(),
                             PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        DropContext();
        return false;
      }
    }
    // A context that is ready already passes without sleeping. Testing for a bad state as well
    // ends the wait as soon as a connection is refused, not at the timeout.
    WaitFor([this] {
      const pa_context_state_t state = pa_context_get_state(context);
      return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    if (pa_context_get_state(context) == PA_CONTEXT_READY) return true;
    DropContext();
    return false;
  }

  // ---- the device list ----

  void Refresh() {
    // Set before the attempt, so a failed listing is not repeated by each name lookup; GetNumDevs
    // is the call that always asks again.
    listed = true;
    // Cleared up front, so a failed refresh leaves no devices instead of outdated ones.
    sources.clear();
    if (!EnsureContext()) return;
    struct Listing {
      Impl* self;
      std::string defaultSource;
      std::vector<Source> all;
    } listing{this, {}, {}};
    pa_operation* info = pa_context_get_server_info(
        context,
        [](pa_context*, const pa_server_info* i, void* data) {
          auto* l = static_cast<Listing*>(data);
          if (i && i->default_source_name) l->defaultSource = i->default_source_name;
          Signal(l->self);
        },
        &listing);
    // The callback runs once per source with eol 0 and a last time with another value, at the end
    // or on an error. Only that last call signals.
    pa_operation* list = pa_context_get_source_info_list(
        context,
        [](pa_context*, const pa_source_info* i, int eol, void* data) {
          auto* l = static_cast<Listing*>(data);
          if (eol == 0 && i)
            l->all.push_back({i->name, QString::fromUtf8(i->description ? i->description : "")});
          else
            Signal(l->self);
        },
        &listing);
    // Both requests are waited for before any return, because their callbacks write into `listing`
    // on this stack.
    const bool haveInfo = WaitForOperation(info);
    if (!WaitForOperation(list)) return;
    // Device 0 is the user's default input, as the program expects.
    if (haveInfo)
      std::stable_partition(listing.all.begin(), listing.all.end(),
                            [&](const Source& s) { return s.name == listing.defaultSource; });
    // The whole description names the device; sources that share one are
    // told apart by their own names.
    std::vector<SourceLabel> labels;
    // The labels keep the order of `listing.all`, since the names come back by position.
    for (const Source& s : listing.all) labels.push_back({s.product, QString::fromStdString(s.name)});
    const QStringList names = DistinctDeviceNames(labels);
    for (size_t i = 0; i < listing.all.size(); ++i) listing.all[i].product = names[qsizetype(i)];
    sources = std::move(listing.all);
  }

  // Asks the server afresh, which notices a source unplugged since the listing. Needs a ready
  // context, and a request that brings no source counts as absent.
  bool SourceExists(const std::string& name) {
    struct Lookup {
      Impl* self;
      bool found = false;
    } lookup{this};
    pa_operation* op = pa_context_get_source_info_by_name(
        context, name.c_str(),
        [](pa_context*, const pa_source_info* i, int eol, void* data) {
          auto* l = static_cast<Lookup*>(data);
          if (eol == 0 && i) l->found = true;
          else Signal(l->self);
        },
        &lookup);
    WaitForOperation(op);
    return lookup.found;
  }

  // 0 when device `id` can be opened now, else its error code.
  int CheckDevice(unsigned id) {
    // The connection is tested first, so a missing server is reported as such and not as a bad
    // device number.
    if (!EnsureContext()) return MMSYSERR_NODRIVER;
    if (!listed) Refresh();
    if (id >= sources.size() || !SourceExists(sources[id].name)) return MMSYSERR_BADDEVICEID;
    return MMSYSERR_NOERROR;
  }

  // ---- streams ----

  Stream* Find(WaveHandle handle) {
    auto it = streams.find(handle);
    return it == streams.end() ? nullptr : it->second.get();
  }

  static void OnStreamState(pa_stream*, void* data) { Signal(static_cast<Stream*>(data)->owner); }

  // Hands a block back to its owner. Posting is allowed from any thread, so this works on the
  // loop's thread as well as in Reset, and Qt takes ownership of the event.
  static void Complete(Stream* s, WaveHeader* header) {
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    QCoreApplication::postEvent(s->receiver, new WimDataEvent(s->handle, header));
  }

  // Copies recorded bytes into the queued blocks in order; null data is a
  // hole in the stream and counts as silence.
  static void Deliver(Stream* s, const uint8_t* data, size_t bytes) {
    // Sound still arriving after a reset is ignored without counting as dropped.
    if (!s->started) return;
    while (bytes > 0) {
      if (s->queued.empty()) {
        s->owner->dropped += bytes;
        return;
      }
      WaveHeader* header = s->queued.front();
      // A fragment may span blocks: when 5808 bytes arrive and the front block has room for 4356,
      // it is completed and the other 1452 go to the next one.
      const size_t take = std::min<size_t>(bytes, header->dwBufferLength - header->dwBytesRecorded);
      uint8_t* to = header->lpData + header->dwBytesRecorded;
      if (data) {
        std::memcpy(to, data, take);
        data += take;
      } else {
        std::memset(to, 0, take);
      }
      header->dwBytesRecorded += static_cast<uint32_t>(take);
      bytes -= take;
      if (header->dwBytesRecorded == header->dwBufferLength) {
        s->queued.pop_front();
        Complete(s, header);
      }
    }
  }

  static void OnRead(pa_stream* stream, size_t, void* data) {
    auto* s = static_cast<Stream*>(data);
    // Drains everything buffered, as one notification may cover several fragments.
    for (;;) {
      const size_t readable = pa_stream_readable_size(stream);
      if (readable == 0 || readable == static_cast<size_t>(-1)) return;
      const void* bytes = nullptr;
      size_t length = 0;
      if (pa_stream_peek(stream, &bytes, &length) < 0 || length == 0) return;
      Deliver(s, static_cast<const uint8_t*>(bytes), length);
      // Without the drop the next peek would return the same fragment. Holes, with null data but a
      // length, need it too; an empty buffer must not be dropped, hence the return above.
      pa_stream_drop(stream);
    }
  }

  static bool Running(Stream* s) { return pa_stream_get_state(s->stream) == PA_STREAM_READY; }

  static void Cork(Stream* s, bool cork) {
    // A failed stream is left alone, so Reset can still hand its blocks back.
    if (!Running(s)) return;
    // The request is sent without waiting for the answer; the unref gives up our reference and
    // does not cancel it.
    if (pa_operation* op = pa_stream_cork(s->stream, cork ? 1 : 0, nullptr, nullptr))
      pa_operation_unref(op);
    if (!cork) return;
    // What was recorded before the reset must not reach the next start.
    if (pa_operation* op = pa_stream_flush(s->stream, nullptr, nullptr)) pa_operation_unref(op);
  }

  // The callbacks are removed first because callers free the Stream they point to right
  // afterwards. A stream that has failed or ended is only released.
  static void Disconnect(pa_stream* stream) {
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) pa_stream_disconnect(stream);
    pa_stream_unref(stream);
  }

  // Needs the ready context that CheckDevice provides. `handle` is written on success only, and a
  // failed attempt uses up no number.
  int OpenStream(WaveHandle& handle, const std::string& source, QObject* receiver) {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, 44100, 2};
    pa_stream* stream = pa_stream_new(context, "Voice meter input", &spec, nullptr);
    if (!stream) return MMSYSERR_ERROR;
    auto s = std::make_unique<Stream>();
    s->owner = this;
    s->handle = nextHandle;
    s->stream = stream;
    s->receiver = receiver;
    pa_stream_set_state_callback(stream, OnStreamState, s.get());
    pa_stream_set_read_callback(stream, OnRead, s.get());
    // Only the fragment size is ours: with ADJUST_LATENCY the server then
    // hands over one block's worth at a time instead of bursts.
    pa_buffer_attr attr;
    // The value -1 leaves a field to the server's default.
    attr.maxlength = attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = kFragmentBytes;
    // Starting corked means that no sound flows until Start.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    if (pa_stream_connect_record(stream, source.c_str(), &attr, flags) < 0) {
      Disconnect(stream);
      return MMSYSERR_ALLOCATED;
    }
    WaitFor([stream] {
      const pa_stream_state_t state = pa_stream_get_state(stream);
      return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    if (pa_stream_get_state(stream) != PA_STREAM_READY) {
      Disconnect(stream);
      return MMSYSERR_ALLOCATED;
    }
    handle = nextHandle++;
    streams.emplace(handle, std::move(s));
    return MMSYSERR_NOERROR;
  }
};

PulseWaveIn::PulseWaveIn(const QString& server) : d_(std::make_unique<Impl>()) {
  d_->server = server.toStdString();
  d_->loop = pa_threaded_mainloop_new();
  // On failure `loop` stays null, and each public call tests that before it takes the lock.
  if (d_->loop && pa_threaded_mainloop_start(d_->loop) < 0) {
    pa_threaded_mainloop_free(d_->loop);
    d_->loop = nullptr;
  }
}

PulseWaveIn::~PulseWaveIn() {
  if (!d_->loop) return;
  {
    Locked lock(d_->loop);
    // Blocks still queued belong to the program, which is going away.
    for (auto& [handle, s] : d_->streams) Impl::Disconnect(s->stream);
    d_->streams.clear();
    if (d_->context) d_->DropContext();
  }
  // Stopping waits for the loop's thread, which may need the lock to finish, so the lock is
  // released by the end of the block above.
  pa_threaded_mainloop_stop(d_->loop);
  pa_threaded_mainloop_free(d_->loop);
}

// Asks the server each time; device numbers refer to the latest listing.
unsigned PulseWaveIn::GetNumDevs() {
  if (!d_->loop) return 0;
  Locked lock(d_->loop);
  d_->Refresh();
  return static_cast<unsigned>(d_->sources.size());
}

QString PulseWaveIn::GetDevName(unsigned id) {
  if (!d_->loop) return {};
  Locked lock(d_->loop);
  if (!d_->listed) d_->Refresh();
  return id < d_->sources.size() ? d_->sources[id].product : QString();
}

int PulseWaveIn::Query(unsigned id, const WaveFormat& format) {
  if (!d_->loop) return MMSYSERR_NODRIVER;
  Locked lock(d_->loop);
  if (const int error = d_->CheckDevice(id)) return error;
  // The server converts any source to this format; nothing else is offered.
  return SupportedFormat(format) ? MMSYSERR_NOERROR : WAVERR_BADFORMAT;
}

// Checks in the same order as Query, so both give the same error for the same request.
int PulseWaveIn::Open(WaveHandle& handle, unsigned id, const WaveFormat& format, QObject* receiver) {
  if (!d_->loop) return MMSYSERR_NODRIVER;
  Locked lock(d_->loop);
  if (const int error = d_->CheckDevice(id)) return error;
  if (!SupportedFormat(format)) return WAVERR_BADFORMAT;
  return d_->OpenStream(handle, d_->sources[id].name, receiver);
}

int PulseWaveIn::PrepareHeader(WaveHandle handle, WaveHeader* header) {
  if (!d_->loop) return MMSYSERR_NODRIVER;
  Locked lock(d_->loop);
  if (!d_->Find(handle)) return MMSYSERR_INVALHANDLE;
  if (!header || !header->lpData || header->dwBufferLength == 0) return MMSYSERR_INVALPARAM;
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

// Blocks may be queued before Start. The caller keeps ownership and must leave the block in place
// until it comes back marked done.
int PulseWaveIn::AddBuffer(WaveHandle handle, WaveHeader* header) {
  if (!d_->loop) return MMSYSERR_NODRIVER;
  Locked lock(d_->loop);
  Impl::Stream* s = d_->Find(handle);
  if (!s) return MMSYSERR_INVALHANDLE;
  if (!header || !(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  // Queued twice, one block would be filled and completed twice.
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  header->dwBytesRecorded = 0;
  s->queued.push_back(header);
  return MMSYSERR_NOERROR;
}

int PulseWaveIn::Start(WaveHandle handle) {
  if (!d_->loop) return MMSYSERR_NODRIVER;
  Locked lock(d_->loop);
  Impl::Stream* s = d_->Find(handle);
  if (!s) return MMSYSERR_INVALHANDLE;
  // A stream whose connection broke after opening is refused here.
  if (!Impl::Running(s)) return MMSYSERR_ERROR;
  s->started = true;
  Impl::Cork(s, false);
  return MMSYSERR_NOERROR;
}

int PulseWaveIn::UnprepareHeader(WaveHandle handle, WaveHeader* header) {
  if (!d_->loop) return MMSYSERR_NODRIVER;
  Locked lock(d_->loop);
  if (!d_->Find(handle)) return MMSYSERR_INVALHANDLE;
  if (!header) return MMSYSERR_INVALPARAM;
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

int PulseWaveIn::Reset(WaveHandle handle) {
  if (!d_->loop) return MMSYSERR_NODRIVER;
  Locked lock(d_->loop);
  Impl::Stream* s = d_->Find(handle);
  if (!s) return MMSYSERR_INVALHANDLE;
  // The lock held here keeps OnRead out while the blocks are handed back.
  s->started = false;
  Impl::Cork(s, true);
  // Every queued block goes back, partly recorded ones too, in queue order.
  while (!s->queued.empty()) {
    WaveHeader* header = s->queued.front();
    s->queued.pop_front();
    Impl::Complete(s, header);
  }
  return MMSYSERR_NOERROR;
}

int PulseWaveIn::Close(WaveHandle handle) {
  if (!d_->loop) return MMSYSERR_NODRIVER;
  Locked lock(d_->loop);
  Impl::Stream* s = d_->Find(handle);
  if (!s) return MMSYSERR_INVALHANDLE;
  // Blocks still queued would never come back, so Reset has to come before Close.
  if (!s->queued.empty()) return WAVERR_STILLPLAYING;
  Impl::Disconnect(s->stream);
  d_->streams.erase(handle);
  return MMSYSERR_NOERROR;
}

uint64_t PulseWaveIn::DroppedBytes() const {
  if (!d_->loop) return 0;
  Locked lock(d_->loop);
  return d_->dropped;
}

std::unique_ptr<WaveIn> CreateSystemWaveIn() { return std::make_unique<PulseWaveIn>(); }
