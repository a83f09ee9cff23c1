#pragma once
// Wave-input devices that outlast the system device under them. winmm tells
// nobody when a device goes away (a USB microphone unplugged, the audio
// service or, under wine, the sound server restarted): its blocks just stop
// coming, or come back short, or cannot be queued any more. A device opened
// here notices that, hands the blocks it holds back as silence and opens the
// system device again as soon as it can: the one it was opened on, found by
// its name, or, while that one is missing, the default device (number 0),
// until the chosen one is there again. A device opened on number 0 follows
// whichever device is the default.
//
// Blocks belong to the program. The driver records into buffers of ours and
// each filled one is copied over, so that a system device that went away
// with buffers in hand can never write into the program's memory later.
//
// Everything runs on the thread of the window given at construction: the
// driver's MM_WIM_DATA and the blocks handed back without the driver arrive
// there as messages, which that window's procedure passes to HandleMessage;
// a timer of the same thread looks at the devices twice a second.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "windows/timer.h"
#include "windows/wave_in.h"

namespace win {

// A block of the program's to be filled.
struct ProgramBlock {
  uint8_t* data = nullptr;
  uint32_t length = 0;
  uint32_t recorded = 0;
  // What undoing the driver's preparation of the buffer it was recorded in
  // gave (waveInUnprepareHeader).
  int takenBack = kNoError;
  uintptr_t user = 0;
  bool queued = false;  // held by a device, or on its way back
};

using LastingDevice = uintptr_t;  // 0: none

// Queueing fails at preparing the buffer or at handing it to the driver.
enum class QueueStep { Queued, NotPrepared, NotAdded };

class LastingWaveIn {
 public:
  // A block back from `device`, filled (or, after Reset or a loss, not).
  using BlockDone = std::function<void(uintptr_t user, LastingDevice device, ProgramBlock* block)>;
  // The number that `device` now records from in the device list.
  using NumberChanged = std::function<void(uintptr_t user, LastingDevice device, unsigned number)>;

  // The message that hands a block back without the driver.
  static constexpr unsigned kBlockBack = 0x8000 + 0x3C0;  // WM_APP + MM_WIM_DATA
  // The message that has the devices looked at after a device change.
  static constexpr unsigned kLookAgain = kBlockBack + 1;
  // How often the devices are looked at, and how long a started device may
  // go without a block (about 45 of them) before it counts as gone.
  static constexpr int kCheckMs = 500;
  static constexpr uint64_t kStallMs = 1500;
  // How often a device standing in, or following the default, tries to move.
  static constexpr uint64_t kMoveRetryMs = 2000;

  // `now` gives milliseconds (the system's tick count unless a test says).
  LastingWaveIn(WaveInCalls& system, HWND window, std::function<uint64_t()> now = {});
  LastingWaveIn(const LastingWaveIn&) = delete;
  LastingWaveIn& operator=(const LastingWaveIn&) = delete;
  ~LastingWaveIn();

  BlockDone onBlock;
  NumberChanged onNumber;

  // Opens system device `id`; a failure is winmm's result and opens nothing.
  // `user` comes back with every block and number.
  int Open(unsigned id, const WaveFormat& format, uintptr_t user, LastingDevice& opened);
  // A block waits in the device's queue, with a buffer in the driver while
  // the system device is there.
  QueueStep Queue(LastingDevice device, ProgramBlock* block);
  int Start(LastingDevice device);
  // Stops recording: every queued block comes back through onBlock, each in
  // a later turn of the window's loop, in queue order.
  int Reset(LastingDevice device);
  // Once no block is queued. Blocks still on their way back arrive all the same.
  int Close(LastingDevice device);
  // Stops and closes every system device, for a process about to end.
  void StopAll();

  // True when the message was ours (a block, or a buffer of ours the driver
  // returned); a device change is looked at and left to the window too.
  bool HandleMessage(unsigned message, uintptr_t wParam, intptr_t lParam);
  // Looks at every device: gone quiet, to be reopened, moved in the list.
  void Check();

 private:
  struct Buffer;
  struct Slot {
    ProgramBlock* block;
    Buffer* buffer;  // in the driver; null while the block waits for a device
  };
  struct Device {
    LastingDevice id = 0;
    uintptr_t user = 0;
    WaveFormat format;
    std::wstring wanted;     // the device chosen by name; empty: the default device
    unsigned number = 0;     // the number last told
    WaveHandle handle = 0;   // 0 while no system device is open
    std::wstring recording;  // the name of the device `handle` records from
    bool started = false;
    bool closed = false;
    std::deque<Slot> slots;                // queued, in order
    std::deque<ProgramBlock*> returning;   // handed back, on their way through the queue
    uint64_t lastSign = 0;                 // the last block back, or the last start
    uint64_t nextMove = 0;                 // no move to another device before this
  };

  Device* Find(LastingDevice id);
  std::vector<std::wstring> Names(unsigned count);
  bool Submit(Device& device, Slot& slot, int& code, QueueStep& step);
  bool SubmitAll(Device& device);
  bool StartRecording(Device& device);
  // The device whose name is `name`: the highest number carrying it, or -1.
  static int Numbered(const std::vector<std::wstring>& names, const std::wstring& name);
  unsigned Target(const Device& device, const std::vector<std::wstring>& names) const;
  void Reopen(Device& device, const std::vector<std::wstring>& names);
  bool MoveTo(Device& device, unsigned id, const std::wstring& name);
  void Lose(Device& device);
  void LetGo(WaveHandle handle, std::vector<Buffer*> buffers);
  void HandBack(Device& device, ProgramBlock* block);
  void Tell(Device& device, unsigned number);
  void Returned(WaveHeader* header, WaveHandle from);
  void Delivered(LastingDevice id);
  Buffer* NewBuffer(uint32_t length);
  void Recycle(Buffer* buffer);
  void Forget(Device& device);

  WaveInCalls& system_;
  HWND window_;
  std::function<uint64_t()> now_;
  Timer timer_;
  std::map<LastingDevice, std::unique_ptr<Device>> devices_;
  LastingDevice nextId_ = 1;
  // Buffers of system devices given up: back in our hands when the driver
  // returns them or the device closes.
  struct Abandoned {
    WaveHandle handle;
    Buffer* buffer;
  };
  std::vector<Abandoned> abandoned_;
  std::set<WaveHandle> closing_;  // refused to close while holding buffers
  std::vector<std::unique_ptr<Buffer>> buffers_;
  std::vector<Buffer*> spare_;
  unsigned lastCount_ = 0;
  bool listChanged_ = false;
  bool checking_ = false;
};

}  // namespace win
