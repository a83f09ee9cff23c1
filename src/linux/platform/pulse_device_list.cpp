// The server's sources as the program's devices: listed when the connection
// is made and whenever the server says they changed, the default source
// first, each under a name that tells it apart.
#include <QString>
#include <algorithm>

#include "core/audio/device_names.h"
#include "platform/pulse_wave_in_impl.h"

using Impl = PulseWaveIn::Impl;

namespace {
constexpr int kFreshListWaitMs = 500;
}  // namespace

void Impl::RequestListing() {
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

void Impl::PartListed() {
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
  const auto same = [](const Source& a, const Source& b) { return a.name == b.name && a.product == b.product; };
  if (!listed || !std::equal(sources.begin(), sources.end(), pending.begin(), pending.end(), same))
    listChangedAt = g_get_monotonic_time();
  sources = std::move(pending);
  pending.clear();
  listed = true;
  listing = false;
  ++listings;
  for (auto& [handle, s] : streams) Place(s.get());
  if (relist) RequestListing();
}

int Impl::NumberOf(const std::string& name) const {
  for (size_t i = 0; i < sources.size(); ++i)
    if (sources[i].name == name) return static_cast<int>(i);
  return -1;
}

bool Impl::SourceExists(const std::string& name) {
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
bool Impl::WaitReady() {
  WaitFor([this] { return link != Link::Connecting && (link != Link::Ready || listed); });
  return link == Link::Ready && listed;
}

// The program's device list, taken now; a server that hangs leaves the
// sources known so far.
void Impl::TakeList() {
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
Impl::WaveResult Impl::CheckDevice(unsigned id) {
  if (!WaitReady()) return WaveResult::Failed;
  if (!shownTaken) TakeList();
  if (id >= shown.size() || !SourceExists(shown[id].name)) return WaveResult::NoDevice;
  return WaveResult::Ok;
}
