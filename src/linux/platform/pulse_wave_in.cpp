// Wave input over PulseAudio, run on the user-interface thread. The client
// lives on a main loop of its own (PulseLoop), which a small source on the
// thread's GLib context pumps: in normal running it is dispatched by the
// program's event loop, and a call that must wait for the server iterates it
// alone, so no window event runs in the middle of a call. While a stream
// records into queued blocks it is looked at about once a block, when
// BlockClock says: each look takes all that is waiting.
#include "platform/pulse_wave_in.h"

#include <glib.h>
#include <pulse/pulseaudio.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "core/audio/device_names.h"
#include "platform/block_clock.h"
#include "platform/pulse_loop.h"

namespace {
constexpr int kCallWaitMs = 1000;
// A server that went away is looked for again this often. At its local
// socket a knock does, which is cheaper than a whole client context; each
// knock still wakes the user-interface loop, so twice a second is enough to
// be back well within a second of the server.
constexpr int kReconnectMs = 500;
constexpr int kKnockMs = 500;
constexpr int kKnocksPerTry = 10;
constexpr int kSettleMs = 250;
constexpr int kFreshListWaitMs = 500;
constexpr uint32_t kFragmentBytes = 5808;
// A look takes what the socket holds in passes of the client's loop; a
// server sending faster than they take it must not keep the thread there.
constexpr int kMaxDrainPasses = 64;
// The client's descriptors: its socket and libpulse's own; room to spare.
constexpr int kMaxPolls = 8;

using voxa::QueueResult;
using voxa::WaveBlock;
using voxa::WaveDevice;
using voxa::WaveResult;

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

bool SupportedFormat(const voxa::WaveFormat& f) {
  return f.channels == 2 && f.samplesPerSecond == 44100 && f.bitsPerSample == 16;
}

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
}  // namespace

struct PulseWaveIn::Impl {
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
  std::array<GPollFD, kMaxPolls> polls{};  // the client's descriptors, as the pump has them polled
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

  // ---- waiting for the server ----

  // Sends what a call asked of the server now, rather than whenever the event
  // loop next runs the client: a stream closed is gone when Close returns.
  void Flush() {
    while (loop->Iterate(0) > 0) {
    }
  }

  // No call from the user-interface thread waits on the server for longer
  // than this: a server that hangs must not freeze the window.
  void BeginCall(int waitMs = kCallWaitMs) {
    pa_gettimeofday(&deadline);
    pa_timeval_add(&deadline, pa_usec_t(waitMs) * PA_USEC_PER_MSEC);
  }

  template <class Done>
  bool WaitFor(Done done) {
    bool expired = false;
    pa_time_event* alarm = api()->time_new(
        api(), &deadline,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) { *static_cast<bool*>(data) = true; },
        &expired);
    // Only the client's own loop: no window event runs inside a call.
    while (!done() && !expired) loop->Iterate(-1);
    api()->time_free(alarm);
    return done();
  }

  bool WaitForOperation(pa_operation* op) {
    if (!op) return false;
    WaitFor([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
    const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
    if (!done) pa_operation_cancel(op);
    pa_operation_unref(op);
    return done;
  }

  // ---- the connection, kept by the loop thread ----

  void DropContext() {
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
  }

  void Connect() {
    link = Link::Connecting;
    context = pa_context_new(api(), clientName.c_str());
    if (!context) return LinkLost();
    pa_context_set_state_callback(context, OnContextState, this);
    // Never start a server of our own: a missing server is a device error.
    if (pa_context_connect(context, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN,
                           nullptr) < 0)
      LinkLost();
  }

  // The server went away, or never answered. Every stream is gone with it;
  // the meter drops to silence and a new try follows after a pause, so a
  // missing server costs a connection attempt now and then and no more.
  void LinkLost() {
    link = Link::Down;
    if (context) DropContext();
    sources.clear();
    listed = listing = relist = false;
    for (auto& [handle, s] : streams) {
      Lose(s.get());
      // The next server's list decides the number; the program may have
      // taken the empty list meanwhile and moved to device 0.
      s->number = -1;
    }
    api()->time_restart(reconnect, When(socketPath.empty() ? kReconnectMs : kKnockMs));
  }

  pa_mainloop_api* api() const { return loop->Api(); }

  static const timeval* When(int ms) {
    static thread_local timeval when;
    pa_gettimeofday(&when);
    pa_timeval_add(&when, pa_usec_t(ms) * PA_USEC_PER_MSEC);
    return &when;
  }

  static void OnContextState(pa_context* c, void* data) {
    auto* self = static_cast<Impl*>(data);
    switch (pa_context_get_state(c)) {
      case PA_CONTEXT_READY: {
        self->link = Link::Ready;
        self->socketPath = SocketOf(c);
        pa_context_set_subscribe_callback(c, OnServerEvent, self);
        const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE |
                                                              PA_SUBSCRIPTION_MASK_SERVER);
        if (pa_operation* op = pa_context_subscribe(c, mask, nullptr, nullptr)) pa_operation_unref(op);
        self->RequestListing();
        break;
      }
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        self->LinkLost();
        break;
      default:
        break;
    }
  }

  static void OnReconnect(pa_mainloop_api* a, pa_time_event* e, const timeval*, void* data) {
    auto* self = static_cast<Impl*>(data);
    a->time_restart(e, nullptr);
    if (self->link != Link::Down) return;
    // Knocking at the last server's socket costs next to nothing, a whole
    // client context for every try does not; so knock often and connect when
    // someone answers, with a whole try now and then all the same, for a
    // server that comes back elsewhere than it was.
    if (!self->socketPath.empty() && !Answers(self->socketPath) && ++self->knocks % kKnocksPerTry != 0) {
      a->time_restart(e, When(kKnockMs));
      return;
    }
    self->Connect();
  }

  static bool Answers(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path)) return true;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Non-blocking: a listener too busy to take us must not stall the loop.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return true;
    const bool answered = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ||
                          errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return answered;
  }

  // The local socket of the server this context reached, if it is one.
  static std::string SocketOf(pa_context* c) {
    const char* server = pa_context_get_server(c);
    std::string path = server ? server : "";
    if (path.rfind("unix:", 0) == 0) path.erase(0, 5);
    return path.rfind('/', 0) == 0 ? path : std::string();
  }

  // Sources added, removed or changed, or another default source.
  static void OnServerEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* data) {
    static_cast<Impl*>(data)->RequestListing();
  }

  static void OnSettle(pa_mainloop_api* a, pa_time_event* e, const timeval*, void* data) {
    a->time_restart(e, nullptr);
    static_cast<Impl*>(data)->RequestListing();
  }

  // ---- the device list ----

  void RequestListing() {
    if (link != Link::Ready) return;
    if (listing) {
      relist = true;
      return;
    }
    listing = true;
    relist = false;
    pendingParts = 2;
    pendingDefault.clear();
    pending.clear();
    pa_operation* info = pa_context_get_server_info(
        context,
        [](pa_context*, const pa_server_info* i, void* data) {
          auto* self = static_cast<Impl*>(data);
          if (i && i->default_source_name) self->pendingDefault = i->default_source_name;
          self->PartListed();
        },
        this);
    pa_operation* list = pa_context_get_source_info_list(
        context,
        [](pa_context*, const pa_source_info* i, int eol, void* data) {
          auto* self = static_cast<Impl*>(data);
          if (eol == 0 && i)
            self->pending.push_back(
                {i->name, QString::fromUtf8(i->description ? i->description : i->name).toStdU16String()});
          else
            self->PartListed();
        },
        this);
    if (!info || !list) {
      // The connection is failing; its state callback follows.
      if (info) pa_operation_cancel(info), pa_operation_unref(info);
      if (list) pa_operation_cancel(list), pa_operation_unref(list);
      listing = false;
      return;
    }
    pa_operation_unref(info);
    pa_operation_unref(list);
  }

  void PartListed() {
    if (--pendingParts > 0) return;
    // Device 0 is the user's default input, as the program expects.
    std::stable_partition(pending.begin(), pending.end(),
                          [&](const Source& s) { return s.name == pendingDefault; });
    // The whole description names the device; sources that share one are
    // told apart by their own names.
    std::vector<voxa::SourceLabel> labels;
    for (const Source& s : pending) labels.push_back({s.product, QString::fromStdString(s.name).toStdU16String()});
    const std::vector<std::u16string> names = voxa::DistinctDeviceNames(labels);
    for (size_t i = 0; i < pending.size(); ++i) pending[i].product = names[i];
    sources = std::move(pending);
    pending.clear();
    listed = true;
    listing = false;
    ++listings;
    for (auto& [handle, s] : streams) Place(s.get());
    if (relist) RequestListing();
  }

  int NumberOf(const std::string& name) const {
    for (size_t i = 0; i < sources.size(); ++i)
      if (sources[i].name == name) return static_cast<int>(i);
    return -1;
  }

  bool SourceExists(const std::string& name) {
    struct Lookup {
      bool found = false;
    } lookup;
    pa_operation* op = pa_context_get_source_info_by_name(
        context, name.c_str(),
        [](pa_context*, const pa_source_info* i, int eol, void* data) {
          auto* l = static_cast<Lookup*>(data);
          if (eol == 0 && i) l->found = true;
        },
        &lookup);
    WaitForOperation(op);
    return lookup.found;
  }

  // True once a server answers and its sources are known; a server that is
  // away answers at once with false, one still being reached is waited for.
  bool WaitReady() {
    WaitFor([this] { return link != Link::Connecting && (link != Link::Ready || listed); });
    return link == Link::Ready && listed;
  }

  // The program's device list, taken now; a server that hangs leaves the
  // sources known so far.
  void TakeList() {
    if (WaitReady()) {
      // The server's events keep the known list current; asking again only
      // closes the gap of a change still on its way, not worth a long wait.
      timeval soon;
      pa_gettimeofday(&soon);
      pa_timeval_add(&soon, pa_usec_t(kFreshListWaitMs) * PA_USEC_PER_MSEC);
      const timeval callEnd = deadline;
      if (pa_timeval_cmp(&soon, &deadline) < 0) deadline = soon;
      const uint64_t fresh = listings + (listing ? 2 : 1);
      RequestListing();
      WaitFor([&] { return listings >= fresh || link != Link::Ready; });
      deadline = callEnd;
    }
    shown = sources;
    shownTaken = true;
  }

  // Whether device `id` can be opened now.
  WaveResult CheckDevice(unsigned id) {
    if (!WaitReady()) return WaveResult::Failed;
    if (!shownTaken) TakeList();
    if (id >= shown.size() || !SourceExists(shown[id].name)) return WaveResult::NoDevice;
    return WaveResult::Ok;
  }

  // ---- streams ----

  Stream* Find(WaveDevice handle) {
    auto it = streams.find(handle);
    return it == streams.end() ? nullptr : it->second.get();
  }

  static void OnStreamState(pa_stream* stream, void* data) {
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
  static void Complete(Stream* s, WaveBlock* block, bool direct = false) {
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

  void NoteFirstBlock() {
    if (!firstBlock) return;
    const std::function<void()> note = std::move(firstBlock);
    firstBlock = nullptr;
    note();
  }

  // The stream is gone. Blocks that wait for it come back as silence, so the
  // meter falls instead of standing on its last picture; their replacements
  // wait for the next stream, costing nothing meanwhile.
  void Lose(Stream* s) {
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
  void Place(Stream* s) {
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

  // Copies recorded bytes into the queued blocks in order; null data is a
  // hole in the stream and counts as silence. Returns the blocks completed.
  static int Deliver(Stream* s, const uint8_t* data, size_t bytes) {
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
  void Take(Stream* s, int64_t now) {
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
  void TakeAll(int64_t now) {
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
  int64_t NextLook(bool& watch) const {
    watch = false;
    int64_t next = 0;
    for (const auto& [handle, s] : streams) {
      if (!Flowing(s.get())) continue;
      if (s->clock.Watching()) watch = true;
      else if (next == 0 || s->clock.Due() < next) next = s->clock.Due();
    }
    return next;
  }

  // True while the device records into queued blocks.
  static bool Flowing(const Stream* s) { return s->started && !s->queued.empty() && Running(s); }

  // ---- the pump: the client's loop as one source of the thread's context ----

  // While every flowing stream waits for a timed look, the client's loop is
  // left alone: no prepare, its descriptors out of the poll, only a timer
  // for the look. A server that hangs up meanwhile is found at that look,
  // within a block. (Polled with no events asked, each descriptor would
  // still cost the kernel a look at every wake-up; taken out and put back,
  // it costs a wake-up of the loop only when blocks start or stop flowing.)
  // A watched stream keeps the descriptors in the poll, to wake with each
  // packet the server sends.
  static gboolean PumpPrepare(GSource* source, gint* timeout) {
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

  void DropPolls(GSource* source) {
    for (int i = 0; i < pollCount; ++i) g_source_remove_poll(source, &polls[i]);
    pollCount = 0;
  }

  static gboolean PumpCheck(GSource* source) {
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

  static gboolean PumpDispatch(GSource* source, GSourceFunc, gpointer) {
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

  static GSourceFuncs* PumpFuncs() {
    static GSourceFuncs funcs{PumpPrepare, PumpCheck, PumpDispatch, nullptr, nullptr, nullptr};
    return &funcs;
  }

  // Data came. It is taken when the pass of the client's loop is over, all
  // of it at once: only then is it known whether more is waiting than the
  // queued blocks can take.
  static void OnRead(pa_stream*, size_t, void* data) {
    auto* s = static_cast<Stream*>(data);
    ++s->chunks;
    s->dataWaiting = true;
    s->owner->dataWaiting = true;
  }

  static bool Running(const Stream* s) { return s->stream && pa_stream_get_state(s->stream) == PA_STREAM_READY; }

  static void Cork(Stream* s, bool cork) {
    if (!Running(s)) return;
    s->clock.Restart();
    if (pa_operation* op = pa_stream_cork(s->stream, cork ? 1 : 0, nullptr, nullptr))
      pa_operation_unref(op);
    if (!cork) return;
    // What was recorded before the reset must not reach the next start.
    if (pa_operation* op = pa_stream_flush(s->stream, nullptr, nullptr)) pa_operation_unref(op);
  }

  static void Disconnect(pa_stream* stream) {
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) pa_stream_disconnect(stream);
    pa_stream_unref(stream);
  }

  // Starts a record stream on `target` (empty: the default source) without
  // waiting for it; false when the server refuses at once.
  bool ConnectStream(Stream* s, const std::string& target) {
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
};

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


bool PulseWaveIn::WaitForServer(int timeoutMs) {
  if (!d_->loop) return false;
  Impl::Call call(d_.get());
  d_->BeginCall(timeoutMs);
  // The client keeps trying to reach it; each try wakes this wait.
  return d_->WaitFor([this] { return d_->link == Impl::Link::Ready && d_->listed; });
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
