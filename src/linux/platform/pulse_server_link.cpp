// Reaching the sound server, and reaching it again after it went away: the
// client context, the knock at the server's socket while it is away, and the
// server's events that keep the device list current.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/pulse_wave_in_impl.h"

using Impl = PulseWaveIn::Impl;

namespace {
// A server that went away is looked for again this often. At its local
// socket a knock does, which is cheaper than a whole client context; each
// knock still wakes the user-interface loop, so twice a second is enough to
// be back well within a second of the server.
constexpr int kReconnectMs = 500;
constexpr int kKnockMs = 500;
constexpr int kKnocksPerTry = 10;
}  // namespace

void Impl::DropContext() {
  pa_context_set_state_callback(context, nullptr, nullptr);
  pa_context_set_subscribe_callback(context, nullptr, nullptr);
  pa_context_disconnect(context);
  pa_context_unref(context);
  context = nullptr;
}

void Impl::Connect() {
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
void Impl::LinkLost() {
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

const timeval* Impl::When(int ms) {
  static thread_local timeval when;
  pa_gettimeofday(&when);
  pa_timeval_add(&when, pa_usec_t(ms) * PA_USEC_PER_MSEC);
  return &when;
}

void Impl::OnContextState(pa_context* c, void* data) {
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

void Impl::OnReconnect(pa_mainloop_api* a, pa_time_event* e, const timeval*, void* data) {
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

bool Impl::Answers(const std::string& path) {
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
std::string Impl::SocketOf(pa_context* c) {
  const char* server = pa_context_get_server(c);
  std::string path = server ? server : "";
  if (path.rfind("unix:", 0) == 0) path.erase(0, 5);
  return path.rfind('/', 0) == 0 ? path : std::string();
}

// Sources added, removed or changed, or another default source.
void Impl::OnServerEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* data) {
  static_cast<Impl*>(data)->RequestListing();
}

void Impl::OnSettle(pa_mainloop_api* a, pa_time_event* e, const timeval*, void* data) {
  a->time_restart(e, nullptr);
  static_cast<Impl*>(data)->RequestListing();
}
