// Wave input over PulseAudio, run on the user-interface thread. The client
// lives on a main loop of its own (PulseLoop), which a small source on the
// thread's GLib context pumps: in normal running it is dispatched by the
// program's event loop, and a call that must wait for the server iterates it
// alone, so no window event runs in the middle of a call. While a stream
// records into queued blocks it is looked at about once a block, when
// BlockClock says: each look takes all that is waiting.
#include "platform/pulse_wave_in.h"

#include <QCoreApplication>
#include <algorithm>

#include "core/audio/device_names.h"
#include "platform/pulse_wave_in_impl.h"

using Impl = PulseWaveIn::Impl;
using namespace pulse_wave;

namespace {
// How long a server's device list must stand still before a stored device
// missing from it counts as missing, and how often that is looked at.
constexpr int kSettledListMs = 1500;
constexpr int kSettledListTickMs = 100;

bool SupportedFormat(const voxa::WaveFormat& f) {
  return f.channels == 2 && f.samplesPerSecond == 44100 && f.bitsPerSample == 16;
}
}  // namespace

// Sends what a call asked of the server now, rather than whenever the event
// loop next runs the client: a stream closed is gone when Close returns.
void Impl::Flush() {
  while (loop->Iterate(0) > 0) {
  }
}

// No call from the user-interface thread waits on the server for longer
// than this: a server that hangs must not freeze the window.
void Impl::BeginCall(int waitMs) {
  pa_gettimeofday(&deadline);
  pa_timeval_add(&deadline, pa_usec_t(waitMs) * PA_USEC_PER_MSEC);
}

bool Impl::WaitForOperation(pa_operation* op) {
  if (!op) return false;
  WaitFor([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
  const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
  if (!done) pa_operation_cancel(op);
  pa_operation_unref(op);
  return done;
}

PulseWaveIn::PulseWaveIn(const QString& server, const QString& clientName)
    : d_(std::make_unique<Impl>()) {
  d_->poster = std::make_unique<Impl::Poster>(d_.get());
  d_->server = server.toStdString();
  d_->clientName = (clientName.isEmpty() ? QStringLiteral("voxa") : clientName).toStdString();
  // The client's loop belongs to this thread, the user-interface thread,
  // whose own context the pump joins.
  d_->loop = std::make_unique<PulseLoop>();
  d_->pump = reinterpret_cast<Impl::Pump*>(g_source_new(Impl::PumpFuncs(), sizeof(Impl::Pump)));
  d_->pump->owner = d_.get();
  // GLib takes a source that may not recurse out of the poll while it runs:
  // it removes each of the pump's descriptors and adds it back, and each of
  // those wakes the loop once more, a second pass of the loop for every
  // block. The pump may recurse safely: in a loop nested inside one of the
  // client's callbacks the client's loop runs nothing (see PulseLoop::Dispatch).
  g_source_set_can_recurse(&d_->pump->source, TRUE);
  GMainContext* own = g_main_context_ref_thread_default();
  g_source_attach(&d_->pump->source, own);
  g_main_context_unref(own);
  pa_mainloop_api* api = d_->api();
  d_->reconnect = api->time_new(api, nullptr, Impl::OnReconnect, d_.get());
  d_->settle = api->time_new(api, nullptr, Impl::OnSettle, d_.get());
  // Reaching the server starts at once, while the program sets up its windows.
  d_->Connect();
}

PulseWaveIn::~PulseWaveIn() {
  if (d_->loop) {
    // Blocks still queued belong to the program, which is going away.
    for (auto& [handle, s] : d_->streams)
      if (s->stream) Impl::Disconnect(s->stream);
    d_->streams.clear();
    if (d_->context) d_->DropContext();
    d_->api()->time_free(d_->reconnect);
    d_->api()->time_free(d_->settle);
    g_source_destroy(&d_->pump->source);
    g_source_unref(&d_->pump->source);
    d_->loop.reset();
  }
}


bool PulseWaveIn::WaitForServer(int timeoutMs, const std::u16string& device) {
  if (!d_->loop) return false;
  Impl::Call call(d_.get());
  d_->BeginCall(timeoutMs);
  // The client keeps trying to reach the server; each try wakes this wait,
  // and so does a tick, to see the list stand still.
  pa_time_event* tick = d_->api()->time_new(
      d_->api(), Impl::When(kSettledListTickMs),
      [](pa_mainloop_api* a, pa_time_event* e, const timeval*, void*) { a->time_restart(e, Impl::When(kSettledListTickMs)); },
      nullptr);
  // A server started at login answers before it has made its devices
  // (pipewire-pulse lists none, or only its dummy output, until wireplumber
  // has made them): the list counts once it holds the device asked for, or
  // has not changed for a while.
  d_->WaitFor([&] {
    if (d_->link != Impl::Link::Ready || !d_->listed) return false;
    const bool holds = std::any_of(d_->sources.begin(), d_->sources.end(), [&](const Impl::Source& s) {
      return voxa::CleanDeviceName(s.product) == device;
    });
    if (!d_->sources.empty() && (device.empty() || holds)) return true;
    return g_get_monotonic_time() - d_->listChangedAt >= int64_t(kSettledListMs) * 1000;
  });
  d_->api()->time_free(tick);
  return d_->link == Impl::Link::Ready && d_->listed;
}

std::vector<std::u16string> PulseWaveIn::DeviceNames() {
  std::vector<std::u16string> names;
  if (!d_->loop) return names;
  Impl::Call call(d_.get());
  d_->BeginCall();
  d_->TakeList();
  for (const Impl::Source& source : d_->shown) names.push_back(source.product);
  return names;
}

WaveResult PulseWaveIn::CheckFormat(unsigned device, const voxa::WaveFormat& format) {
  if (!d_->loop) return WaveResult::Failed;
  Impl::Call call(d_.get());
  d_->BeginCall();
  if (const WaveResult result = d_->CheckDevice(device); result != WaveResult::Ok) return result;
  // The server converts any source to this format; nothing else is offered.
  return SupportedFormat(format) ? WaveResult::Ok : WaveResult::BadFormat;
}

WaveResult PulseWaveIn::Open(unsigned device, const voxa::WaveFormat& format, voxa::WaveReceiver& receiver,
                             WaveDevice& opened) {
  if (!d_->loop) return WaveResult::Failed;
  Impl::Call call(d_.get());
  d_->BeginCall();
  if (const WaveResult result = d_->CheckDevice(device); result != WaveResult::Ok) return result;
  if (!SupportedFormat(format)) return WaveResult::BadFormat;
  auto owned = std::make_unique<Impl::Stream>();
  Impl::Stream* s = owned.get();
  s->owner = d_.get();
  s->handle = d_->nextHandle++;
  // Device 0 is whatever the default source is at the time, now and later.
  s->wanted = device == 0 ? std::string() : d_->shown[device].name;
  s->number = static_cast<int>(device);
  s->receiver = &receiver;
  d_->streams.emplace(s->handle, std::move(owned));
  if (d_->ConnectStream(s, s->wanted)) {
    pa_stream* stream = s->stream;
    d_->WaitFor([s, stream] {
      return s->stream != stream || pa_stream_get_state(stream) != PA_STREAM_CREATING;
    });
    // A stream still being set up when the wait ends belongs to a server that
    // is slow to answer: it runs once the server catches up.
    if (s->stream == stream && PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
      opened = s->handle;
      return WaveResult::Ok;
    }
  }
  if (s->stream) Impl::Disconnect(s->stream);
  d_->streams.erase(s->handle);
  return WaveResult::InUse;
}

QueueResult PulseWaveIn::Queue(WaveDevice device, WaveBlock& block) {
  if (!d_->loop) return QueueResult::NotReadied;
  Impl::Call call(d_.get());
  Impl::Stream* s = d_->Find(device);
  if (!s) return QueueResult::NotReadied;
  if (block.frontEnd & kInQueue) return QueueResult::NotHandedOver;
  block.frontEnd = kInQueue;
  block.bytesRecorded = 0;
  s->queued.push_back(&block);
  return QueueResult::Queued;
}

WaveResult PulseWaveIn::TakeBack(WaveDevice device, WaveBlock& block) {
  if (!d_->loop) return WaveResult::Failed;
  Impl::Call call(d_.get());
  if (!d_->Find(device)) return WaveResult::Failed;
  if (block.frontEnd & kInQueue) return WaveResult::Failed;
  block.frontEnd = 0;
  return WaveResult::Ok;
}

WaveResult PulseWaveIn::Start(WaveDevice device) {
  if (!d_->loop) return WaveResult::Failed;
  Impl::Call call(d_.get());
  Impl::Stream* s = d_->Find(device);
  if (!s) return WaveResult::Failed;
  // A stream that is not ready yet, or away with its server, starts when it is.
  s->started = true;
  Impl::Cork(s, false);
  d_->Flush();
  return WaveResult::Ok;
}

WaveResult PulseWaveIn::Stop(WaveDevice device) {
  if (!d_->loop) return WaveResult::Failed;
  Impl::Call call(d_.get());
  Impl::Stream* s = d_->Find(device);
  if (!s) return WaveResult::Failed;
  s->started = false;
  Impl::Cork(s, true);
  // Every queued block goes back, partly recorded ones too, in queue order.
  while (!s->queued.empty()) {
    WaveBlock* block = s->queued.front();
    s->queued.pop_front();
    Impl::Complete(s, block);
  }
  d_->Flush();
  return WaveResult::Ok;
}

WaveResult PulseWaveIn::Close(WaveDevice device) {
  if (!d_->loop) return WaveResult::Failed;
  Impl::Call call(d_.get());
  Impl::Stream* s = d_->Find(device);
  if (!s) return WaveResult::Failed;
  // Blocks still queued would be left to a device that is gone.
  if (!s->queued.empty()) return WaveResult::Failed;
  if (s->stream) Impl::Disconnect(s->stream);
  d_->streams.erase(device);
  d_->Flush();
  return WaveResult::Ok;
}

uint64_t PulseWaveIn::DroppedBytes() const { return d_->loop ? d_->dropped : 0; }

void PulseWaveIn::OnFirstBlock(std::function<void()> note) { d_->firstBlock = std::move(note); }
