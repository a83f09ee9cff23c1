#include "windows/lasting_wave_in.h"

#include "windows/win32.h"

#include <algorithm>
#include <cstring>

namespace win {

namespace {

constexpr unsigned kDeviceChange = 0x0219;  // WM_DEVICECHANGE

// Results after which the system device is not there to record any more:
// the driver or its service went away, or took the handle with it.
bool Gone(int code) {
  return code == MMSYSERR_ERROR || code == MMSYSERR_BADDEVICEID || code == MMSYSERR_INVALHANDLE ||
         code == MMSYSERR_NODRIVER;
}

}  // namespace

struct LastingWaveIn::Buffer {
  WaveHeader header;
  std::unique_ptr<uint8_t[]> data;
  WaveHandle handle = 0;      // the system device it is prepared on
  LastingDevice device = 0;   // whose block it records; 0: given up
};

LastingWaveIn::LastingWaveIn(WaveInCalls& system, HWND window, std::function<uint64_t()> now)
    : system_(system), window_(window), now_(now ? std::move(now) : [] { return GetTickCount64(); }),
      timer_([this] { Check(); }) {}

LastingWaveIn::~LastingWaveIn() {
  StopAll();
  // Buffers that a system device still holds and never gave back stay where
  // they are: the driver may yet write into them.
  for (const Abandoned& a : abandoned_)
    for (auto& owned : buffers_)
      if (owned.get() == a.buffer) (void)owned.release();
}

LastingWaveIn::Device* LastingWaveIn::Find(LastingDevice id) {
  auto it = devices_.find(id);
  return it == devices_.end() ? nullptr : it->second.get();
}

std::vector<std::wstring> LastingWaveIn::Names(unsigned count) {
  std::vector<std::wstring> names;
  for (unsigned id = 0; id < count; ++id) names.push_back(system_.GetDevName(id));
  return names;
}

int LastingWaveIn::Numbered(const std::vector<std::wstring>& names, const std::wstring& name) {
  for (size_t i = names.size(); i-- > 0;)
    if (names[i] == name) return int(i);
  return -1;
}

unsigned LastingWaveIn::Target(const Device& device, const std::vector<std::wstring>& names) const {
  if (device.wanted.empty()) return 0;
  const int at = Numbered(names, device.wanted);
  // While the chosen device is missing, the default one stands in.
  return at < 0 ? 0 : unsigned(at);
}

LastingWaveIn::Buffer* LastingWaveIn::NewBuffer(uint32_t length) {
  if (!spare_.empty() && spare_.back()->header.dwBufferLength == length) {
    Buffer* buffer = spare_.back();
    spare_.pop_back();
    return buffer;
  }
  auto owned = std::make_unique<Buffer>();
  owned->data.reset(new uint8_t[length]());
  owned->header.lpData = owned->data.get();
  owned->header.dwBufferLength = length;
  owned->header.dwUser = reinterpret_cast<uintptr_t>(owned.get());
  buffers_.push_back(std::move(owned));
  return buffers_.back().get();
}

void LastingWaveIn::Recycle(Buffer* buffer) {
  buffer->handle = 0;
  buffer->device = 0;
  spare_.push_back(buffer);
}

int LastingWaveIn::Open(unsigned id, const WaveFormat& format, uintptr_t user,
                        LastingDevice& opened) {
  WaveHandle handle = 0;
  const int result = system_.Open(handle, id, format, window_);
  if (result != kNoError) return result;
  auto device = std::make_unique<Device>();
  device->id = nextId_++;
  device->user = user;
  device->format = format;
  device->handle = handle;
  device->recording = system_.GetDevName(id);
  // Number 0 is whatever the default device is, now and later.
  device->wanted = id == 0 ? std::wstring() : device->recording;
  device->number = id;
  device->lastSign = now_();
  opened = device->id;
  devices_.emplace(device->id, std::move(device));
  lastCount_ = system_.GetNumDevs();
  if (!timer_.Running()) timer_.Start(kCheckMs);
  return kNoError;
}

bool LastingWaveIn::Submit(Device& device, Slot& slot, int& code, QueueStep& step) {
  Buffer* buffer = NewBuffer(slot.block->length);
  buffer->header.dwBytesRecorded = 0;
  code = system_.PrepareHeader(device.handle, &buffer->header);
  if (code != kNoError) {
    step = QueueStep::NotPrepared;
    Recycle(buffer);
    return false;
  }
  buffer->handle = device.handle;
  code = system_.AddBuffer(device.handle, &buffer->header);
  if (code != kNoError) {
    step = QueueStep::NotAdded;
    if (system_.UnprepareHeader(device.handle, &buffer->header) == kNoError)
      Recycle(buffer);
    else
      abandoned_.push_back({device.handle, buffer});
    return false;
  }
  buffer->device = device.id;
  slot.buffer = buffer;
  return true;
}

bool LastingWaveIn::SubmitAll(Device& device) {
  for (Slot& slot : device.slots) {
    if (slot.buffer) continue;
    int code = kNoError;
    QueueStep step = QueueStep::Queued;
    if (!Submit(device, slot, code, step)) return false;
  }
  return true;
}

bool LastingWaveIn::StartRecording(Device& device) {
  device.lastSign = now_();
  return !device.started || system_.Start(device.handle) == kNoError;
}

QueueStep LastingWaveIn::Queue(LastingDevice id, ProgramBlock* block) {
  Device* device = Find(id);
  if (!device || device->closed || !block) return QueueStep::NotPrepared;
  if (block->queued) return QueueStep::NotAdded;
  block->recorded = 0;
  block->takenBack = kNoError;
  block->queued = true;
  device->slots.push_back({block, nullptr});
  // Without a system device the block waits for the next one.
  if (!device->handle) return QueueStep::Queued;
  int code = kNoError;
  QueueStep step = QueueStep::Queued;
  if (Submit(*device, device->slots.back(), code, step)) return QueueStep::Queued;
  if (Gone(code)) {
    // The device went away under us: the block comes back as silence with
    // the others, and the next look opens a device again.
    Lose(*device);
    return QueueStep::Queued;
  }
  device->slots.pop_back();
  block->queued = false;
  return step;
}

int LastingWaveIn::Start(LastingDevice id) {
  Device* device = Find(id);
  if (!device || device->closed) return MMSYSERR_INVALHANDLE;
  device->started = true;
  device->lastSign = now_();
  if (!device->handle) return kNoError;  // starts with the next system device
  const int result = system_.Start(device->handle);
  if (result == kNoError) return kNoError;
  if (!Gone(result)) return result;
  Lose(*device);
  return kNoError;
}

int LastingWaveIn::Reset(LastingDevice id) {
  Device* device = Find(id);
  if (!device || device->closed) return MMSYSERR_INVALHANDLE;
  device->started = false;
  // The driver's buffers come back on their own after the reset, or never;
  // the program's blocks come back now, in order, whatever the driver does.
  if (device->handle) system_.Reset(device->handle);
  for (Slot& slot : device->slots) {
    if (slot.buffer) {
      slot.buffer->device = 0;
      abandoned_.push_back({device->handle, slot.buffer});
    }
    HandBack(*device, slot.block);
  }
  device->slots.clear();
  return kNoError;
}

int LastingWaveIn::Close(LastingDevice id) {
  Device* device = Find(id);
  if (!device || device->closed) return MMSYSERR_INVALHANDLE;
  if (!device->slots.empty()) return kStillRecording;
  if (device->handle) {
    const int result = system_.Close(device->handle);
    const bool holding = std::any_of(abandoned_.begin(), abandoned_.end(),
                                     [&](const Abandoned& a) { return a.handle == device->handle; });
    if (result == kNoError) {
      std::vector<Buffer*> freed;
      for (const Abandoned& a : abandoned_)
        if (a.handle == device->handle) freed.push_back(a.buffer);
      std::erase_if(abandoned_, [&](const Abandoned& a) { return a.handle == device->handle; });
      for (Buffer* buffer : freed) Recycle(buffer);
    } else if (result == kStillRecording && holding) {
      // Windows keeps a device open while the driver holds buffers of ours:
      // it closes when the last of them is back.
      closing_.insert(device->handle);
    } else {
      return result;
    }
    device->handle = 0;
  }
  device->closed = true;
  Forget(*device);
  return kNoError;
}

void LastingWaveIn::Forget(Device& device) {
  if (device.closed && device.returning.empty()) devices_.erase(device.id);
  const bool anyOpen = std::any_of(devices_.begin(), devices_.end(),
                                   [](const auto& d) { return !d.second->closed; });
  if (!anyOpen) timer_.Stop();
}

void LastingWaveIn::StopAll() {
  timer_.Stop();
  for (auto& [id, device] : devices_) {
    if (!device->handle) continue;
    std::vector<Buffer*> held;
    for (Slot& slot : device->slots) {
      if (slot.buffer) held.push_back(slot.buffer);
      slot.buffer = nullptr;
    }
    LetGo(device->handle, held);
    device->handle = 0;
  }
}

void LastingWaveIn::HandBack(Device& device, ProgramBlock* block) {
  block->recorded = 0;
  device.returning.push_back(block);
  PostMessageW(window_, kBlockBack, device.id, reinterpret_cast<LPARAM>(block));
}

void LastingWaveIn::LetGo(WaveHandle handle, std::vector<Buffer*> buffers) {
  // A device that went away may refuse the reset (wine's does) and still
  // close; then it never returns the buffers, and no longer holds them.
  system_.Reset(handle);
  for (Buffer* buffer : buffers) {
    buffer->device = 0;
    abandoned_.push_back({handle, buffer});
  }
  if (system_.Close(handle) != kNoError) {
    closing_.insert(handle);
    return;
  }
  std::vector<Buffer*> freed;
  for (const Abandoned& a : abandoned_)
    if (a.handle == handle) freed.push_back(a.buffer);
  std::erase_if(abandoned_, [&](const Abandoned& a) { return a.handle == handle; });
  for (Buffer* buffer : freed) Recycle(buffer);
}

void LastingWaveIn::Lose(Device& device) {
  std::vector<Buffer*> held;
  for (Slot& slot : device.slots) {
    if (slot.buffer) held.push_back(slot.buffer);
    slot.buffer = nullptr;
  }
  if (device.handle) LetGo(device.handle, held);
  device.handle = 0;
  device.recording.clear();
  // Back as silence, so the meter falls instead of standing on its last
  // picture; requeued, they wait for the next system device.
  for (Slot& slot : device.slots) {
    std::memset(slot.block->data, 0, slot.block->length);
    HandBack(device, slot.block);
  }
  device.slots.clear();
  device.nextMove = 0;
}

bool LastingWaveIn::MoveTo(Device& device, unsigned id, const std::wstring& name) {
  WaveHandle handle = 0;
  if (system_.Open(handle, id, device.format, window_) != kNoError) {
    device.nextMove = now_() + kMoveRetryMs;
    return false;
  }
  if (device.handle) {
    // The blocks stay queued and go to the new device; what the old one
    // recorded of them is dropped.
    std::vector<Buffer*> held;
    for (Slot& slot : device.slots) {
      if (slot.buffer) held.push_back(slot.buffer);
      slot.buffer = nullptr;
    }
    LetGo(device.handle, held);
  }
  device.handle = handle;
  device.recording = name;
  if (!SubmitAll(device) || !StartRecording(device)) {
    Lose(device);
    device.nextMove = now_() + kMoveRetryMs;
    return false;
  }
  Tell(device, id);
  return true;
}

void LastingWaveIn::Reopen(Device& device, const std::vector<std::wstring>& names) {
  if (names.empty()) return;
  const unsigned target = Target(device, names);
  if (MoveTo(device, target, names[target]) || target == 0) return;
  // The chosen device is listed but will not open: the default one stands
  // in, and the chosen one is tried again now and then.
  MoveTo(device, 0, names[0]);
  device.nextMove = now_() + kMoveRetryMs;
}

void LastingWaveIn::Tell(Device& device, unsigned number) {
  if (number == device.number) return;
  device.number = number;
  if (onNumber) onNumber(device.user, device.id, number);
}

void LastingWaveIn::Check() {
  if (checking_) return;
  checking_ = true;
  const uint64_t now = now_();
  const unsigned count = system_.GetNumDevs();
  const bool changed = listChanged_ || count != lastCount_;
  listChanged_ = false;
  lastCount_ = count;
  std::vector<std::wstring> names;
  bool listed = false;
  std::vector<LastingDevice> ids;
  for (const auto& [id, device] : devices_)
    if (!device->closed) ids.push_back(id);
  for (LastingDevice id : ids) {
    Device* device = Find(id);
    if (!device || device->closed) continue;
    // Started, with blocks queued, and none back for so long: the system
    // device went away without a word.
    if (device->handle && device->started && !device->slots.empty() &&
        now - device->lastSign >= kStallMs)
      Lose(*device);
    // A device recording the one it was opened on needs no list unless the
    // list changed; one that follows the default or stands in does.
    const bool look = !device->handle || changed || device->wanted.empty() ||
                      device->recording != device->wanted;
    if (!look) continue;
    if (!listed) {
      names = Names(count);
      listed = true;
    }
    if (!device->handle) {
      Reopen(*device, names);
      continue;
    }
    const unsigned target = Target(*device, names);
    if (target >= names.size()) continue;
    if (names[target] == device->recording)
      Tell(*device, target);
    else if (now >= device->nextMove)
      MoveTo(*device, target, names[target]);
  }
  checking_ = false;
}

void LastingWaveIn::Returned(WaveHeader* header, WaveHandle from) {
  auto* buffer = reinterpret_cast<Buffer*>(header->dwUser);
  // A message from before the buffer's current round in the driver (its
  // device was closed and the buffer handed out again) tells nothing.
  if ((header->dwFlags & kHeaderInQueue) || buffer->handle != from) return;
  if (buffer->device == 0) {
    // Given up: only ours again once undone.
    if (system_.UnprepareHeader(from, header) != kNoError) return;
    std::erase_if(abandoned_, [&](const Abandoned& a) { return a.buffer == buffer; });
    Recycle(buffer);
    const bool holding = std::any_of(abandoned_.begin(), abandoned_.end(),
                                     [&](const Abandoned& a) { return a.handle == from; });
    if (!holding && closing_.count(from) && system_.Close(from) == kNoError) closing_.erase(from);
    return;
  }
  Device* device = Find(buffer->device);
  if (!device) return;
  auto slot = std::find_if(device->slots.begin(), device->slots.end(),
                           [&](const Slot& s) { return s.buffer == buffer; });
  if (slot == device->slots.end()) return;
  ProgramBlock* block = slot->block;
  const uint32_t recorded = std::min({header->dwBytesRecorded, block->length, header->dwBufferLength});
  std::memcpy(block->data, buffer->data.get(), recorded);
  block->recorded = recorded;
  block->takenBack = system_.UnprepareHeader(from, header);
  if (block->takenBack == kNoError) {
    Recycle(buffer);
  } else {
    buffer->device = 0;
    abandoned_.push_back({from, buffer});
  }
  device->slots.erase(slot);
  block->queued = false;
  device->lastSign = now_();
  // A block cut short without a reset of ours: the device stopped recording.
  const bool cutShort = recorded < block->length && device->started;
  const LastingDevice id = device->id;
  const uintptr_t user = device->user;
  if (onBlock) onBlock(user, id, block);
  if (!cutShort) return;
  if (Device* still = Find(id); still && still->handle == from) Lose(*still);
}

bool LastingWaveIn::HandleMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kWimData: {
      WaveHeader* header = system_.Returned(lParam);
      if (!header) return false;
      Returned(header, WaveHandle(wParam));
      return true;
    }
    case kBlockBack: {
      Device* device = Find(LastingDevice(wParam));
      auto* block = reinterpret_cast<ProgramBlock*>(lParam);
      if (!device || device->returning.empty() || device->returning.front() != block) return false;
      device->returning.pop_front();
      block->queued = false;
      const LastingDevice id = device->id;
      const uintptr_t user = device->user;
      Forget(*device);
      if (onBlock) onBlock(user, id, block);
      return true;
    }
    case kDeviceChange:
      // A device came or went: looked at soon, not at the next tick, and not
      // inside the system's broadcast, which waits for every window's answer
      // while the sound system may still be busy with the change.
      listChanged_ = true;
      PostMessageW(window_, kLookAgain, 0, 0);
      return false;
    case kLookAgain:
      Check();
      return true;
    default:
      return false;
  }
}

}  // namespace win
