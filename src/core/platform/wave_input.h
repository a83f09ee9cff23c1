#pragma once
// Wave input as the meter needs it: the devices by number, one device opened
// for 44.1 kHz 16-bit stereo, blocks queued on it and handed back filled, on
// the user-interface thread, in queue order. Failures come back as values;
// the core turns them into the program's messages.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace voxa {

// Bytes in one capture block: 1452 stereo frames of 16-bit samples.
inline constexpr uint32_t kBlockBytes = 5808;

struct WaveFormat {
  uint16_t channels = 2;
  uint32_t samplesPerSecond = 44100;
  uint16_t bitsPerSample = 16;
};

// One block of interleaved signed 16-bit little-endian samples. The core
// makes and frees blocks; between a successful Queue and TakeBack the wave
// input owns it and may keep its own bookkeeping in `frontEnd`.
struct WaveBlock {
  std::array<uint8_t, kBlockBytes> data{};
  uint32_t bytesRecorded = 0;
  uintptr_t frontEnd = 0;
};

using WaveDevice = uintptr_t;  // an open device; 0: none

enum class WaveResult {
  Ok,
  BadFormat,     // the device cannot record this format
  NoDevice,      // no device with this number
  InUse,         // the device is there but cannot be opened now
  Failed,        // any other failure
};

// Queueing a block is two steps that fail apart: readying it for the device,
// then handing it over.
enum class QueueResult { Queued, NotReadied, NotHandedOver };

// Told about an open device, always on the user-interface thread.
class WaveReceiver {
 public:
  virtual ~WaveReceiver() = default;
  // A queued block comes back, filled or (after Stop) partly filled.
  virtual void BlockDone(WaveDevice device, WaveBlock* block) = 0;
  // The number that `device` now has in the device list: the sound server
  // came back with its devices in another order, or the device went away and
  // the default device (0) stands in for it until it returns.
  virtual void DeviceNumberChanged(WaveDevice device, int number) = 0;
};

class WaveInput {
 public:
  virtual ~WaveInput() = default;
  // Waits up to `timeoutMs` for a sound server that is not answering yet
  // (one being started at login), and for its devices while it is still
  // making them: until it lists `device` (a name as the core cleans it;
  // empty: any device), or its list has stood still for a moment. True once
  // a server answers.
  virtual bool WaitForServer(int timeoutMs, const std::u16string& device) = 0;
  // The devices' names as the system gives them, whole, by number; the
  // default device is number 0. The core cleans them.
  virtual std::vector<std::u16string> DeviceNames() = 0;
  // Whether `device` can record `format`, without opening it.
  virtual WaveResult CheckFormat(unsigned device, const WaveFormat& format) = 0;
  // Opens `device`; its blocks and number changes go to `receiver`.
  virtual WaveResult Open(unsigned device, const WaveFormat& format, WaveReceiver& receiver,
                          WaveDevice& opened) = 0;
  virtual QueueResult Queue(WaveDevice device, WaveBlock& block) = 0;
  // Undoes what Queue did to a returned block, so the core may free it.
  virtual WaveResult TakeBack(WaveDevice device, WaveBlock& block) = 0;
  virtual WaveResult Start(WaveDevice device) = 0;
  // Stops recording and hands every queued block back through BlockDone,
  // later, each in its own turn of the user-interface loop.
  virtual WaveResult Stop(WaveDevice device) = 0;
  // Releases the device once its blocks are back.
  virtual WaveResult Close(WaveDevice device) = 0;
};

}  // namespace voxa
