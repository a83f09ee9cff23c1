#pragma once
// The inside of PulseWaveIn, shared by the files that each keep one of its
// roles:
//   pulse_wave_in.cpp        the calls from the program, and waiting for the
//                            server inside them;
//   pulse_server_link.cpp    reaching the server, and reaching it again after
//                            it went away;
//   pulse_device_list.cpp    the server's sources as the program's devices;
//   pulse_record_streams.cpp each open device's record stream: made, started,
//                            stopped, lost and placed again;
//   pulse_block_flow.cpp     the blocks: the pump that looks at the client on
//                            the user-interface thread's event loop, taking
//                            what the server sent into the queued blocks, and
//                            when to look next (with block_clock.h).

#include <glib.h>
#include <pulse/pulseaudio.h>

#include <QEvent>
#include <QObject>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/wave_input.h"
#include "platform/block_clock.h"
#include "platform/pulse_loop.h"
#include "platform/pulse_wave_in.h"

namespace pulse_wave {

using voxa::QueueResult;
using voxa::WaveBlock;
using voxa::WaveDevice;
using voxa::WaveResult;

// No call from the user-interface thread waits on the server for longer
// than this: a server that hangs must not freeze the window.
constexpr int kCallWaitMs = 1000;
// A stream that failed is placed again when the server's list, a moment
// later, shows where; the pause also keeps a source that keeps failing from
// being retried in a tight loop.
constexpr int kSettleMs = 250;
constexpr uint32_t kFragmentBytes = 5808;
// The client's descriptors: its socket and libpulse's own; room to spare.
constexpr int kMaxPolls = 8;
// WaveBlock::frontEnd while the block waits in a device's queue.
constexpr uintptr_t kInQueue = 0x10;

// The blocks queued on a device, in order. A ring that only grows, so that
// queueing and returning blocks in steady running allocates nothing.
class BlockQueue {
 public:
  bool empty() const { return count_ == 0; }
  // Bytes the queued blocks can still take.
  size_t Room() const {
    size_t room = 0;
    for (size_t i = 0; i < count_; ++i) room += voxa::kBlockBytes - ring_[(head_ + i) % ring_.size()]->bytesRecorded;
    return room;
  }
  WaveBlock* front() const { return ring_[head_]; }
  void pop_front() {
    head_ = (head_ + 1) % ring_.size();
    --count_;
  }
  void push_back(WaveBlock* block) {
    if (count_ == ring_.size()) {
      std::vector<WaveBlock*> grown(std::max<size_t>(8, ring_.size() * 2));
      for (size_t i = 0; i < count_; ++i) grown[i] = ring_[(head_ + i) % ring_.size()];
      ring_.swap(grown);
      head_ = 0;
    }
    ring_[(head_ + count_) % ring_.size()] = block;
    ++count_;
  }

 private:
  std::vector<WaveBlock*> ring_;
  size_t head_ = 0, count_ = 0;
};

// What the receiver is told later, through the event queue, in the order it
// happened: a block that came back, a device's new number, or an error that
// a handler raised where no event handler ran it.
struct Posted : QEvent {
  enum Kind { Block, Number, Error };
  static QEvent::Type Type() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  Posted(Kind kind, voxa::WaveReceiver* receiver, WaveDevice device)
      : QEvent(Type()), kind(kind), receiver(receiver), device(device) {}
  Kind kind;
  voxa::WaveReceiver* receiver;
  WaveDevice device;
  WaveBlock* block = nullptr;
  int number = 0;
  std::exception_ptr error;
};

}  // namespace pulse_wave

struct PulseWaveIn::Impl {
  using WaveBlock = pulse_wave::WaveBlock;
  using WaveDevice = pulse_wave::WaveDevice;
  using WaveResult = pulse_wave::WaveResult;
  using BlockQueue = pulse_wave::BlockQueue;
  using Posted = pulse_wave::Posted;

  struct Source {
    std::string name;
    std::u16string product;
  };
  // One open device. Its record stream comes and goes with the server and
  // the source; the handle, the receiver and the queued blocks stay.
  struct Stream {
    Impl* owner = nullptr;
    WaveDevice handle = 0;
    pa_stream* stream = nullptr;  // none while the server or every source is away
    std::string wanted;           // the source chosen; empty: the default source
    std::string target;           // what `stream` records from; empty: the default source
    int number = 0;               // the device number the receiver was last told
    voxa::WaveReceiver* receiver = nullptr;
    BlockQueue queued;
    bool started = false;
    BlockClock clock;
    uint64_t taken = 0;  // bytes taken from the server, dropped ones too
    int chunks = 0;      // chunks come since data was last taken
    bool dataWaiting = false;
  };
  // A block returned later, through the event queue; counted, so that no
  // block is handed over directly while an earlier one still waits there.
  struct PostedData : Posted {
    PostedData(int& waiting, voxa::WaveReceiver* receiver, WaveDevice device, WaveBlock* block)
        : Posted(Block, receiver, device), waiting(waiting) {
      this->block = block;
      ++waiting;
    }
    ~PostedData() override { --waiting; }
    int& waiting;
  };
  // Takes what was posted and hands it to the receiver, inside the
  // application's event handling, where an error that escapes a handler is
  // reported as any other.
  class Poster : public QObject {
   public:
    explicit Poster(Impl* owner) : owner_(owner) {}
    bool event(QEvent* e) override {
      if (e->type() != Posted::Type()) return QObject::event(e);
      auto* posted = static_cast<Posted*>(e);
      switch (posted->kind) {
        case Posted::Block:
          posted->receiver->BlockDone(posted->device, posted->block);
          owner_->NoteFirstBlock();
          break;
        case Posted::Number:
          posted->receiver->DeviceNumberChanged(posted->device, posted->number);
          break;
        case Posted::Error:
          std::rethrow_exception(posted->error);
      }
      return true;
    }

   private:
    Impl* owner_;
  };
  // The source on the user-interface thread's context that runs the client's.
  struct Pump {
    GSource source;
    Impl* owner;
  };
  enum class Link { Connecting, Ready, Down };

  std::unique_ptr<PulseLoop> loop;  // the client's own
  Pump* pump = nullptr;
  std::array<GPollFD, pulse_wave::kMaxPolls> polls{};  // the client's descriptors, as the pump has them polled
  int pollCount = 0;
  bool waiting = false;   // the pump waits for a block; the client's loop is left alone
  int64_t nextLook = 0;   // when, while waiting
  bool dataWaiting = false;  // some stream has data waiting to be taken
  int calls = 0;          // calls from the program under way
  // PostedData events not yet delivered; the poster, and with it every event
  // still waiting, goes before the count.
  int postedData = 0;
  std::unique_ptr<Poster> poster;
  std::function<void()> firstBlock;
  std::string server;
  std::string clientName;
  pa_context* context = nullptr;
  Link link = Link::Down;
  pa_time_event* reconnect = nullptr;  // the next try to reach a server that is away
  std::string socketPath;              // where the server last answered, if on this machine
  int knocks = 0;
  pa_time_event* settle = nullptr;     // a look at the sources after a stream failed
  // The sources as the server last listed them, the default first.
  std::vector<Source> sources;
  bool listed = false;                 // `sources` is a whole listing of this connection
  int64_t listChangedAt = 0;           // when a listing last differed from the one before
  uint64_t listings = 0;               // listings completed, to wait for a fresh one
  bool listing = false, relist = false;
  int pendingParts = 0;
  std::string pendingDefault;
  std::vector<Source> pending;
  // The list the program last asked for: the device numbers it passes in
  // refer to this one, whatever the server has done since.
  std::vector<Source> shown;
  bool shownTaken = false;
  std::map<WaveDevice, std::unique_ptr<Stream>> streams;
  WaveDevice nextHandle = 1;
  uint64_t dropped = 0;
  timeval deadline{};  // when the running call from the program stops waiting

  // A call from the program: blocks finished meanwhile go through the event
  // queue, so that no handler runs in the middle of the call.
  struct Call {
    explicit Call(Impl* self) : self(self) { ++self->calls; }
    ~Call() { --self->calls; }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    Impl* self;
  };


  pa_mainloop_api* api() const { return loop->Api(); }

  // ---- calls from the program (pulse_wave_in.cpp) ----
  void Flush();
  void BeginCall(int waitMs = pulse_wave::kCallWaitMs);
  // Runs the client's own loop until `done` or the running call's deadline;
  // no window event runs inside a call.
  template <class Done>
  bool WaitFor(Done done) {
    bool expired = false;
    pa_time_event* alarm = api()->time_new(
        api(), &deadline,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) { *static_cast<bool*>(data) = true; },
        &expired);
    while (!done() && !expired) loop->Iterate(-1);
    api()->time_free(alarm);
    return done();
  }
  bool WaitForOperation(pa_operation* op);

  // ---- the connection (pulse_server_link.cpp) ----
  void Connect();
  void DropContext();
  void LinkLost();
  static const timeval* When(int ms);
  static void OnContextState(pa_context* c, void* data);
  static void OnReconnect(pa_mainloop_api* a, pa_time_event* e, const timeval*, void* data);
  static bool Answers(const std::string& path);
  static std::string SocketOf(pa_context* c);
  static void OnServerEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* data);
  static void OnSettle(pa_mainloop_api* a, pa_time_event* e, const timeval*, void* data);

  // ---- the device list (pulse_device_list.cpp) ----
  void RequestListing();
  void PartListed();
  int NumberOf(const std::string& name) const;
  bool SourceExists(const std::string& name);
  bool WaitReady();
  void TakeList();
  WaveResult CheckDevice(unsigned id);

  // ---- streams (pulse_record_streams.cpp) ----
  Stream* Find(WaveDevice handle);
  bool ConnectStream(Stream* s, const std::string& target);
  static void OnStreamState(pa_stream* stream, void* data);
  static void Cork(Stream* s, bool cork);
  static void Disconnect(pa_stream* stream);
  void Lose(Stream* s);
  void Place(Stream* s);
  static void Complete(Stream* s, WaveBlock* block, bool direct = false);
  void NoteFirstBlock();
  static bool Running(const Stream* s) { return s->stream && pa_stream_get_state(s->stream) == PA_STREAM_READY; }
  // True while the device records into queued blocks.
  static bool Flowing(const Stream* s) { return s->started && !s->queued.empty() && Running(s); }

  // ---- the blocks and the pump (pulse_block_flow.cpp) ----
  static void OnRead(pa_stream*, size_t, void* data);
  void TakeAll(int64_t now);
  void Take(Stream* s, int64_t now);
  static int Deliver(Stream* s, const uint8_t* data, size_t bytes);
  int64_t NextLook(bool& watch) const;
  static GSourceFuncs* PumpFuncs();
  static gboolean PumpPrepare(GSource* source, gint* timeout);
  static gboolean PumpCheck(GSource* source);
  static gboolean PumpDispatch(GSource* source, GSourceFunc, gpointer);
  void DropPolls(GSource* source);
};
