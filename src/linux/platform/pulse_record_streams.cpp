// Each open device's record stream: made on its source (or the default
// source), started and stopped, lost with its server or source, and placed
// again when they return; blocks handed back to the receiver.
#include <QCoreApplication>
#include <algorithm>

#include "platform/pulse_wave_in_impl.h"

using Impl = PulseWaveIn::Impl;
using namespace pulse_wave;

Impl::Stream* Impl::Find(WaveDevice handle) {
  auto it = streams.find(handle);
  return it == streams.end() ? nullptr : it->second.get();
}

void Impl::OnStreamState(pa_stream* stream, void* data) {
  auto* s = static_cast<Stream*>(data);
  Impl* self = s->owner;
  switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
      // Started or reset while the stream was being set up.
      Cork(s, !s->started);
      break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
      // Its source went away (or refused it). Which source to use instead
      // shows from the server's list a moment later; the pause also keeps a
      // source that keeps failing from being retried in a tight loop.
      self->Lose(s);
      if (self->link == Link::Ready) self->api()->time_restart(self->settle, When(kSettleMs));
      break;
    default:
      break;
  }
}

// Hands a finished block back. Straight to the receiver when nothing else
// runs (the steady path: no allocation, no event queue); through the event
// queue from inside a call from the program, or where the receiver would
// queue blocks again on a queue being emptied, and after any block still
// waiting there, so that blocks come back in order.
void Impl::Complete(Stream* s, WaveBlock* block, bool direct) {
  block->frontEnd &= ~kInQueue;
  if (!s->receiver) return;
  Impl* self = s->owner;
  if (direct && self->calls == 0 && self->postedData == 0) {
    // Called from the client's callbacks, through C code that no exception
    // may cross: one that a handler raises is raised again where the
    // application's event handling reports it.
    try {
      s->receiver->BlockDone(s->handle, block);
    } catch (...) {
      auto* failed = new Posted(Posted::Error, s->receiver, s->handle);
      failed->error = std::current_exception();
      QCoreApplication::postEvent(self->poster.get(), failed);
    }
    self->NoteFirstBlock();
  } else {
    QCoreApplication::postEvent(self->poster.get(),
                                new PostedData(self->postedData, s->receiver, s->handle, block));
  }
}

void Impl::NoteFirstBlock() {
  if (!firstBlock) return;
  const std::function<void()> note = std::move(firstBlock);
  firstBlock = nullptr;
  note();
}

// The stream is gone. Blocks that wait for it come back as silence, so the
// meter falls instead of standing on its last picture; their replacements
// wait for the next stream, costing nothing meanwhile.
void Impl::Lose(Stream* s) {
  // Lost once is enough: a server that stays away must not keep the meter busy.
  if (!s->stream) return;
  Disconnect(s->stream);
  s->stream = nullptr;
  s->dataWaiting = false;
  s->clock.Restart();
  if (!s->started) return;
  while (!s->queued.empty()) {
    WaveBlock* block = s->queued.front();
    s->queued.pop_front();
    block->data.fill(0);
    block->bytesRecorded = 0;
    Complete(s, block);
  }
}

// Puts the device's stream on its chosen source, or, while that one is
// missing, on the default source, as a desktop program's stream is moved
// when its device goes; and tells the receiver the device number.
void Impl::Place(Stream* s) {
  // With no source at all a stream could only fail, over and over; the
  // first source to appear brings a new listing.
  if (link != Link::Ready || !listed || sources.empty()) return;
  const int wantedNumber = s->wanted.empty() ? 0 : NumberOf(s->wanted);
  const std::string target = wantedNumber < 0 ? std::string() : s->wanted;
  if (!s->stream || s->target != target) {
    if (s->stream) {
      Disconnect(s->stream);
      s->stream = nullptr;
    }
    ConnectStream(s, target);
  }
  const int number = std::max(wantedNumber, 0);
  if (number != s->number && s->receiver) {
    s->number = number;
    auto* renumbered = new Posted(Posted::Number, s->receiver, s->handle);
    renumbered->number = number;
    QCoreApplication::postEvent(poster.get(), renumbered);
  }
}

void Impl::Cork(Stream* s, bool cork) {
  if (!Running(s)) return;
  s->clock.Restart();
  if (pa_operation* op = pa_stream_cork(s->stream, cork ? 1 : 0, nullptr, nullptr))
    pa_operation_unref(op);
  if (!cork) return;
  // What was recorded before the reset must not reach the next start.
  if (pa_operation* op = pa_stream_flush(s->stream, nullptr, nullptr)) pa_operation_unref(op);
}

void Impl::Disconnect(pa_stream* stream) {
  pa_stream_set_read_callback(stream, nullptr, nullptr);
  pa_stream_set_state_callback(stream, nullptr, nullptr);
  if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) pa_stream_disconnect(stream);
  pa_stream_unref(stream);
}

// Starts a record stream on `target` (empty: the default source) without
// waiting for it; false when the server refuses at once.
bool Impl::ConnectStream(Stream* s, const std::string& target) {
  s->target = target;
  s->dataWaiting = false;
  s->chunks = 0;
  s->clock.Restart();
  const pa_sample_spec spec{PA_SAMPLE_S16LE, 44100, 2};
  pa_stream* stream = pa_stream_new(context, "Voice meter input", &spec, nullptr);
  if (!stream) return false;
  pa_stream_set_state_callback(stream, OnStreamState, s);
  pa_stream_set_read_callback(stream, OnRead, s);
  // Only the fragment size is ours: with ADJUST_LATENCY the server then
  // hands over one block's worth at a time instead of bursts.
  pa_buffer_attr attr;
  attr.maxlength = attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
  attr.fragsize = kFragmentBytes;
  int flags = PA_STREAM_ADJUST_LATENCY;
  if (!s->started) flags |= PA_STREAM_START_CORKED;
  // A stream on the default source has no device of its own, so the server
  // moves it along when the user picks another default. A chosen source is
  // kept: when it goes, the stream ends and the device waits for it.
  if (!target.empty()) flags |= PA_STREAM_DONT_MOVE;
  if (pa_stream_connect_record(stream, target.empty() ? nullptr : target.c_str(), &attr,
                               static_cast<pa_stream_flags_t>(flags)) < 0) {
    Disconnect(stream);
    return false;
  }
  s->stream = stream;
  return true;
}
