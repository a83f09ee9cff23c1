#pragma once
// A WaveInput for tests: a scripted device list and results, blocks filled
// with given samples and handed back in queue order.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/wave_input.h"

namespace voxa {

class ScriptedWaveInput : public WaveInput {
 public:
  bool WaitForServer(int timeoutMs, const std::u16string& device) override;
  std::vector<std::u16string> DeviceNames() override;
  WaveResult CheckFormat(unsigned device, const WaveFormat& format) override;
  WaveResult Open(unsigned device, const WaveFormat& format, WaveReceiver& receiver,
                  WaveDevice& opened) override;
  QueueResult Queue(WaveDevice device, WaveBlock& block) override;
  WaveResult TakeBack(WaveDevice device, WaveBlock& block) override;
  WaveResult Start(WaveDevice device) override;
  WaveResult Stop(WaveDevice device) override;
  WaveResult Close(WaveDevice device) override;

  // Fills the oldest queued block of `device` (0: the newest open device)
  // with these interleaved left/right samples (the rest stays as it was) and
  // hands it back at once. False when nothing is queued.
  bool Fill(const std::vector<int16_t>& samples, WaveDevice device = 0);
  // Hands back the blocks that Stop returned, in order.
  void DeliverStopped();
  // Tells the receiver of `device` its new number.
  void Renumber(int number, WaveDevice device = 0);

  std::vector<std::u16string> devices;
  // A server that answers late: these devices replace `devices` once the
  // program waits for the server. The wait asked for, -1 before any.
  std::optional<std::vector<std::u16string>> devicesOnceServerAnswers;
  int serverWaitMs = -1;
  std::u16string serverWaitDevice;
  // Results of the next calls.
  WaveResult checkResult = WaveResult::Ok, openResult = WaveResult::Ok,
             startResult = WaveResult::Ok, takeBackResult = WaveResult::Ok;
  QueueResult queueResult = QueueResult::Queued;
  // Fail only the n-th queue (1-based) with queueResult; 0: every call.
  int failQueueAt = 0;

  struct Device {
    unsigned number;
    WaveReceiver* receiver;
    std::deque<WaveBlock*> queued;
    bool started = false;
    bool stopped = false;
    bool closed = false;
  };
  std::map<WaveDevice, Device> open;
  WaveDevice lastOpened = 0;
  size_t Queued(WaveDevice device = 0) const;
  // "check 0", "open 0", "queue", "take back", "start", "stop", "close"
  std::vector<std::string> calls;
  int queueCount = 0;

 private:
  WaveDevice Resolve(WaveDevice device) const { return device ? device : lastOpened; }
  std::deque<std::pair<WaveDevice, WaveBlock*>> stopped_;
  WaveDevice next_ = 100;
};

}  // namespace voxa
