/*
 * Simulates recording devices in memory, with no thread or clock of its own. Open creates an entry
 * in the `open` map that holds the receiver, Queue appends blocks to it, and Fill hands the oldest
 * one back through BlockDone. Stop moves the remaining blocks to a separate list, which reaches
 * the receiver only when the test calls DeliverStopped. Most calls are logged, and scripted
 * results can make them fail.
 */
#include "core/platform/scripted_wave_input.h"

#include <algorithm>
#include <cstring>

namespace voxa {

bool ScriptedWaveInput::WaitForServer(int timeoutMs, const std::u16string& device) {
  serverWaitMs = timeoutMs;
  serverWaitDevice = device;
  if (devicesOnceServerAnswers) {
    devices = *devicesOnceServerAnswers;
    devicesOnceServerAnswers.reset();
  }
  return true;
}

std::vector<std::u16string> ScriptedWaveInput::DeviceNames() { return devices; }

WaveResult ScriptedWaveInput::CheckFormat(unsigned device, const WaveFormat&) {
  calls.push_back("check " + std::to_string(device));
  // A scripted failure wins over the range check. With two devices listed, number 2 gives
  // NoDevice.
  if (checkResult != WaveResult::Ok) return checkResult;
  return device < devices.size() ? WaveResult::Ok : WaveResult::NoDevice;
}

WaveResult ScriptedWaveInput::Open(unsigned device, const WaveFormat&, WaveReceiver& receiver,
                                   WaveDevice& opened) {
  calls.push_back("open " + std::to_string(device));
  if (openResult != WaveResult::Ok) return openResult;
  // Handles count up from 100, so none equals 0, which means no device.
  opened = next_++;
  open[opened] = Device{device, &receiver, {}};
  lastOpened = opened;
  return WaveResult::Ok;
}

QueueResult ScriptedWaveInput::Queue(WaveDevice device, WaveBlock& block) {
  calls.push_back("queue");
  ++queueCount;
  // With failQueueAt 3, calls one, two and four succeed and the third fails, as NotReadied if
  // queueResult was left at Queued. With 0, queueResult decides every call.
  if (failQueueAt ? queueCount == failQueueAt : queueResult != QueueResult::Queued)
    return queueResult == QueueResult::Queued ? QueueResult::NotReadied : queueResult;
  auto it = open.find(device);
  if (it == open.end()) return QueueResult::NotHandedOver;
  it->second.queued.push_back(&block);
  return QueueResult::Queued;
}

WaveResult ScriptedWaveInput::TakeBack(WaveDevice, WaveBlock&) {
  calls.push_back("take back");
  return takeBackResult;
}

WaveResult ScriptedWaveInput::Start(WaveDevice device) {
  calls.push_back("start");
  if (startResult != WaveResult::Ok) return startResult;
  if (auto it = open.find(device); it != open.end()) it->second.started = true;
  return WaveResult::Ok;
}

WaveResult ScriptedWaveInput::Stop(WaveDevice device) {
  calls.push_back("stop");
  auto it = open.find(device);
  if (it == open.end()) return WaveResult::Failed;
  it->second.stopped = true;
  it->second.started = false;
  // The blocks are parked instead of handed back here, since the interface promises BlockDone
  // later, not from inside Stop.
  for (WaveBlock* block : it->second.queued) stopped_.emplace_back(device, block);
  it->second.queued.clear();
  return WaveResult::Ok;
}

WaveResult ScriptedWaveInput::Close(WaveDevice device) {
  calls.push_back("close");
  auto it = open.find(device);
  if (it == open.end()) return WaveResult::Failed;
  if (!it->second.queued.empty()) return WaveResult::Failed;
  // The entry stays in the map, so DeliverStopped can still look up its receiver after closing.
  it->second.closed = true;
  return WaveResult::Ok;
}

bool ScriptedWaveInput::Fill(const std::vector<int16_t>& samples, WaveDevice device) {
  auto it = open.find(Resolve(device));
  if (it == open.end() || it->second.queued.empty()) return false;
  WaveBlock* block = it->second.queued.front();
  // Removed before BlockDone runs, so the receiver may queue the same block again from the
  // callback.
  it->second.queued.pop_front();
  const size_t bytes = std::min(samples.size() * 2, block->data.size());
  for (size_t i = 0; i < bytes / 2; ++i) {
    // Going through unsigned gives the low byte first: -2 becomes 0xFFFE, stored as FE FF.
    const auto v = static_cast<uint16_t>(samples[i]);
    block->data[2 * i] = uint8_t(v & 0xFF);
    block->data[2 * i + 1] = uint8_t(v >> 8);
  }
  block->bytesRecorded = kBlockBytes;
  it->second.receiver->BlockDone(it->first, block);
  return true;
}

void ScriptedWaveInput::DeliverStopped() {
  while (!stopped_.empty()) {
    auto [device, block] = stopped_.front();
    // Taken off before the callback; blocks that a Stop inside it adds are delivered by this same
    // loop.
    stopped_.pop_front();
    open.at(device).receiver->BlockDone(device, block);
  }
}

void ScriptedWaveInput::Renumber(int number, WaveDevice device) {
  auto it = open.find(Resolve(device));
  if (it != open.end()) it->second.receiver->DeviceNumberChanged(it->first, number);
}

size_t ScriptedWaveInput::Queued(WaveDevice device) const {
  auto it = open.find(device ? device : lastOpened);
  return it == open.end() ? 0 : it->second.queued.size();
}

}  // namespace voxa
