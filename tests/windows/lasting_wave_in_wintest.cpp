// Devices that outlast the system device under them, over a scripted winmm
// whose devices go quiet, refuse to open, move in the list or come back
// short, as wine's does when its sound server goes and Windows' does when a
// microphone is unplugged. The scripted driver returns buffers the way winmm
// does: as MM_WIM_DATA posted to the window.
#include "windows/lasting_wave_in.h"

#include <gtest/gtest.h>

#include "windows/win32.h"

#include <deque>
#include <map>
#include <memory>
#include <set>

#include "windows/top_window.h"

using namespace win;

namespace {

constexpr uint32_t kLength = 64;
constexpr uint32_t kPrepared = 0x02;  // WHDR_PREPARED

class ScriptedWaveIn : public WaveInCalls {
 public:
  struct Device {
    unsigned id = 0;
    bool open = true;
    bool started = false;
    std::deque<WaveHeader*> queue;
  };

  HWND window = nullptr;
  std::vector<std::wstring> names{L"Default", L"Mic", L"Line"};
  std::set<unsigned> refused;     // open fails, as for a device whose server is away
  bool resetWorks = true;         // false: refused, nothing comes back (wine without its server)
  bool closeRefusesHeld = false;  // true: no close while buffers are held (Windows)
  int addResult = kNoError;
  std::map<WaveHandle, Device> devices;
  std::vector<unsigned> opened;   // every successful open, by number
  std::map<WaveHeader*, WaveHandle> prepared;  // and the device each is prepared on

  unsigned GetNumDevs() override { return unsigned(names.size()); }
  std::wstring GetDevName(unsigned id) override { return id < names.size() ? names[id] : L""; }
  int Open(WaveHandle& handle, unsigned id, const WaveFormat&, HWND) override {
    if (id >= names.size()) return MMSYSERR_BADDEVICEID;
    if (refused.count(id)) return MMSYSERR_ERROR;
    handle = next_++;
    devices[handle].id = id;
    opened.push_back(id);
    return kNoError;
  }
  int PrepareHeader(WaveHandle handle, WaveHeader* header) override {
    if (!Live(handle)) return MMSYSERR_INVALHANDLE;
    prepared[header] = handle;
    header->dwFlags = kPrepared;
    return kNoError;
  }
  int AddBuffer(WaveHandle handle, WaveHeader* header) override {
    if (!Live(handle)) return MMSYSERR_INVALHANDLE;
    if (addResult != kNoError) return addResult;
    header->dwFlags = kPrepared | kHeaderInQueue;
    header->dwBytesRecorded = 0;
    devices[handle].queue.push_back(header);
    return kNoError;
  }
  int Start(WaveHandle handle) override {
    if (!Live(handle)) return MMSYSERR_INVALHANDLE;
    devices[handle].started = true;
    return kNoError;
  }
  int UnprepareHeader(WaveHandle handle, WaveHeader* header) override {
    if (!Live(handle)) return MMSYSERR_INVALHANDLE;
    if (header->dwFlags & kHeaderInQueue) return kStillRecording;
    prepared.erase(header);
    header->dwFlags = kHeaderDone;
    return kNoError;
  }
  int Reset(WaveHandle handle) override {
    if (!Live(handle)) return MMSYSERR_INVALHANDLE;
    if (!resetWorks) return MMSYSERR_ERROR;
    devices[handle].started = false;
    while (!devices[handle].queue.empty()) Fill(handle, 0, 0);
    return kNoError;
  }
  int Close(WaveHandle handle) override {
    if (!Live(handle)) return MMSYSERR_INVALHANDLE;
    Device& device = devices[handle];
    if (closeRefusesHeld && !device.queue.empty()) return kStillRecording;
    device.open = false;
    device.queue.clear();
    std::erase_if(prepared, [&](const auto& p) { return p.second == handle; });
    return kNoError;
  }
  WaveHeader* Returned(intptr_t lParam) override {
    auto* header = reinterpret_cast<WaveHeader*>(lParam);
    return prepared.count(header) ? header : nullptr;
  }

  // The driver fills the oldest buffer of `handle` with `sample` and hands
  // it back with `bytes` of it recorded.
  void Fill(WaveHandle handle, int16_t sample, uint32_t bytes = kLength) {
    Device& device = devices[handle];
    ASSERT_FALSE(device.queue.empty());
    WaveHeader* header = device.queue.front();
    device.queue.pop_front();
    for (uint32_t i = 0; i + 1 < header->dwBufferLength; i += 2) {
      header->lpData[i] = uint8_t(sample & 0xFF);
      header->lpData[i + 1] = uint8_t(uint16_t(sample) >> 8);
    }
    header->dwBytesRecorded = bytes;
    header->dwFlags = kPrepared | kHeaderDone;
    PostMessageW(window, kWimData, handle, reinterpret_cast<LPARAM>(header));
  }
  void FillAll(WaveHandle handle, int16_t sample) {
    while (!devices[handle].queue.empty()) Fill(handle, sample);
  }
  // The handle of the device open last, and whether any other is open.
  WaveHandle Last() const { return next_ - 1; }
  int OpenCount() const {
    int n = 0;
    for (const auto& [handle, device] : devices) n += device.open;
    return n;
  }
  bool Live(WaveHandle handle) const {
    auto it = devices.find(handle);
    return it != devices.end() && it->second.open;
  }

 private:
  WaveHandle next_ = 0x100;
};

struct Got {
  LastingDevice device;
  ProgramBlock* block;
  uint32_t recorded;
  int16_t sample;
};

struct Block {
  uint8_t data[kLength] = {};
  ProgramBlock program;
  Block() {
    program.data = data;
    program.length = kLength;
  }
};

class Harness {
 public:
  ScriptedWaveIn system;
  uint64_t clock = 10000;
  std::unique_ptr<LastingWaveIn> devices;
  TopWindow window{L"Voxa lasting test", [this](unsigned m, uintptr_t w, intptr_t l, intptr_t&) {
                     return devices && devices->HandleMessage(m, w, l);
                   }};
  std::vector<Got> got;
  std::vector<unsigned> numbers;
  bool requeue = true;
  std::deque<Block> blocks;
  LastingDevice device = 0;

  Harness() {
    system.window = window.Handle();
    devices = std::make_unique<LastingWaveIn>(system, window.Handle(), [this] { return clock; });
    devices->onBlock = [this](uintptr_t, LastingDevice from, ProgramBlock* block) {
      got.push_back({from, block, block->recorded, int16_t(block->data[0] | block->data[1] << 8)});
      // The program measures a block and zeroes it before queueing it again.
      std::fill(block->data, block->data + block->length, 0);
      if (requeue) {
        EXPECT_EQ(devices->Queue(from, block), QueueStep::Queued);
      }
    };
    devices->onNumber = [this](uintptr_t, LastingDevice, unsigned number) { numbers.push_back(number); };
  }
  ~Harness() { devices.reset(); }

  // Opens `id` with three blocks queued and starts it.
  void Run(unsigned id) {
    ASSERT_EQ(devices->Open(id, WaveFormat{}, 0, device), kNoError);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(devices->Queue(device, &blocks.emplace_back().program), QueueStep::Queued);
    ASSERT_EQ(devices->Start(device), kNoError);
  }
  // Every message already posted, and those they post, handled.
  void Settle() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  // The blocks back since the last look.
  std::vector<Got> Take() {
    Settle();
    std::vector<Got> taken;
    taken.swap(got);
    return taken;
  }
  void Later(uint64_t ms) {
    clock += ms;
    devices->Check();
    Settle();
  }
};

}  // namespace

TEST(LastingWaveIn, ADeviceGoneQuietHandsItsBlocksBackAsSilenceAndComesBackByItself) {
  Harness h;
  h.Run(0);
  const WaveHandle first = h.system.Last();
  h.system.FillAll(first, 1000);
  auto back = h.Take();
  ASSERT_EQ(back.size(), 3u);
  for (const Got& g : back) {
    EXPECT_EQ(g.recorded, kLength);
    EXPECT_EQ(g.sample, 1000);
  }

  // The server goes: nothing more comes, the reset is refused, the device
  // still closes (as wine's winmm does), and no device opens meanwhile.
  h.system.resetWorks = false;
  h.system.refused = {0};
  h.Later(LastingWaveIn::kStallMs - 1);
  EXPECT_TRUE(h.Take().empty()) << "not yet gone";
  h.Later(1);
  back = h.Take();
  ASSERT_EQ(back.size(), 3u) << "the queued blocks come back, as silence";
  for (const Got& g : back) {
    EXPECT_EQ(g.recorded, 0u);
    EXPECT_EQ(g.sample, 0);
  }
  EXPECT_EQ(h.system.OpenCount(), 0);
  EXPECT_TRUE(h.system.prepared.empty()) << "the closed device holds nothing of ours";
  h.Later(LastingWaveIn::kCheckMs);
  h.Later(LastingWaveIn::kCheckMs);
  EXPECT_TRUE(h.Take().empty());
  EXPECT_EQ(h.system.opened, (std::vector<unsigned>{0}));

  // The server is back: the blocks requeued meanwhile go to a new device,
  // which records from the start.
  h.system.refused.clear();
  h.Later(LastingWaveIn::kCheckMs);
  const WaveHandle second = h.system.Last();
  ASSERT_NE(second, first);
  EXPECT_TRUE(h.system.devices[second].started);
  EXPECT_EQ(h.system.devices[second].queue.size(), 3u);
  h.system.FillAll(second, -2000);
  back = h.Take();
  ASSERT_EQ(back.size(), 3u);
  for (const Got& g : back) EXPECT_EQ(g.sample, -2000);
  EXPECT_TRUE(h.numbers.empty()) << "still device 0";
}

TEST(LastingWaveIn, TheDefaultStandsInForAMissingChoiceUntilItIsBack) {
  Harness h;
  h.Run(2);  // "Line"
  h.system.refused = {2};
  h.Later(LastingWaveIn::kStallMs);
  EXPECT_EQ(h.system.opened, (std::vector<unsigned>{2, 0}));
  EXPECT_EQ(h.numbers, (std::vector<unsigned>{0}));
  const WaveHandle standIn = h.system.Last();
  EXPECT_EQ(h.Take().size(), 3u);  // the silence of the loss, requeued on the stand-in
  h.system.FillAll(standIn, 300);
  auto back = h.Take();
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].sample, 300);

  // Not tried again at every look; the stand-in records meanwhile.
  h.Later(LastingWaveIn::kMoveRetryMs / 2);
  h.system.FillAll(standIn, 300);
  EXPECT_EQ(h.Take().size(), 3u);
  h.Later(LastingWaveIn::kMoveRetryMs / 2 - 1);
  EXPECT_EQ(h.system.opened.size(), 2u);
  h.system.refused.clear();
  h.Later(1);
  EXPECT_EQ(h.system.opened, (std::vector<unsigned>{2, 0, 2}));
  EXPECT_EQ(h.numbers, (std::vector<unsigned>{0, 2}));
  EXPECT_FALSE(h.system.Live(standIn));
  EXPECT_TRUE(h.Take().empty()) << "a move hands nothing back";
  const WaveHandle chosen = h.system.Last();
  h.system.FillAll(chosen, 700);
  back = h.Take();
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[2].sample, 700);
}

TEST(LastingWaveIn, FollowsTheChosenDeviceToItsNewNumberWithoutReopeningIt) {
  Harness h;
  h.Run(1);  // "Mic"
  // A device plugged in before it: the count changes.
  h.system.names = {L"Default", L"USB Headset", L"Mic", L"Line"};
  h.Later(LastingWaveIn::kCheckMs);
  EXPECT_EQ(h.numbers, (std::vector<unsigned>{2}));
  // The same count in another order, announced by WM_DEVICECHANGE.
  h.system.names = {L"Default", L"Mic", L"USB Headset", L"Line"};
  SendMessageW(h.window.Handle(), 0x0219, 7 /* DBT_DEVNODES_CHANGED */, 0);
  EXPECT_EQ(h.numbers, (std::vector<unsigned>{2})) << "not inside the system's broadcast";
  h.Settle();
  EXPECT_EQ(h.numbers, (std::vector<unsigned>{2, 1}));
  EXPECT_EQ(h.system.opened, (std::vector<unsigned>{1}));
}

TEST(LastingWaveIn, ADeviceOpenedAsTheDefaultFollowsTheDefault) {
  Harness h;
  h.Run(0);
  const WaveHandle before = h.system.Last();
  h.system.names[0] = L"Headset";
  h.Later(LastingWaveIn::kCheckMs);
  EXPECT_EQ(h.system.opened, (std::vector<unsigned>{0, 0}));
  EXPECT_FALSE(h.system.Live(before));
  EXPECT_EQ(h.system.devices[h.system.Last()].queue.size(), 3u);
  EXPECT_TRUE(h.numbers.empty());
}

TEST(LastingWaveIn, AQueueRefusedByADeviceThatWentAwayIsALossOtherRefusalsAreFailures) {
  Harness h;
  h.Run(0);
  Block extra;
  h.system.addResult = MMSYSERR_NOMEM;
  EXPECT_EQ(h.devices->Queue(h.device, &extra.program), QueueStep::NotAdded);
  EXPECT_FALSE(extra.program.queued);
  h.system.addResult = MMSYSERR_NODRIVER;
  EXPECT_EQ(h.devices->Queue(h.device, &extra.program), QueueStep::Queued);
  EXPECT_EQ(h.Take().size(), 4u) << "every queued block comes back as silence";
  EXPECT_EQ(h.system.OpenCount(), 0);
  h.system.addResult = kNoError;
  h.Later(LastingWaveIn::kCheckMs);
  EXPECT_EQ(h.system.devices[h.system.Last()].queue.size(), 4u);
}

TEST(LastingWaveIn, ABlockCutShortEndsTheDevicesRecording) {
  Harness h;
  h.Run(0);
  const WaveHandle first = h.system.Last();
  h.system.Fill(first, 50, kLength / 2);
  auto back = h.Take();
  // The short one as it came, then the three queued after it as silence.
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[0].recorded, kLength / 2);
  EXPECT_EQ(back[0].sample, 50);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(back[i].recorded, 0u);
  EXPECT_FALSE(h.system.Live(first));
  h.Later(LastingWaveIn::kCheckMs);
  EXPECT_EQ(h.system.devices[h.system.Last()].queue.size(), 3u);
}

TEST(LastingWaveIn, AResetHandsEveryBlockBackLaterInOrderAndOnlyOnce) {
  Harness h;
  h.Run(0);
  h.requeue = false;
  std::vector<ProgramBlock*> queued;
  for (Block& b : h.blocks) queued.push_back(&b.program);
  ASSERT_EQ(h.devices->Reset(h.device), kNoError);
  EXPECT_TRUE(h.got.empty()) << "only in a later turn";
  const auto back = h.Take();
  ASSERT_EQ(back.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(back[i].block, queued[i]);
  EXPECT_TRUE(h.system.prepared.empty()) << "the driver's buffers came back and were undone";
  EXPECT_EQ(h.devices->Close(h.device), kNoError);
  EXPECT_EQ(h.system.OpenCount(), 0);
  // Closed, the device takes nothing more.
  EXPECT_EQ(h.devices->Queue(h.device, queued[0]), QueueStep::NotPrepared);
}

TEST(LastingWaveIn, BlocksStillOnTheirWayBackArriveAfterTheClose) {
  Harness h;
  h.Run(0);
  h.requeue = false;
  ASSERT_EQ(h.devices->Reset(h.device), kNoError);
  ASSERT_EQ(h.devices->Close(h.device), kNoError);
  EXPECT_EQ(h.Take().size(), 3u);
}

TEST(LastingWaveIn, ADeviceThatKeepsItsBuffersClosesOnceItGivesThemBack) {
  Harness h;
  h.Run(0);
  const WaveHandle first = h.system.Last();
  h.system.resetWorks = false;
  h.system.closeRefusesHeld = true;
  h.system.refused = {0};
  h.Later(LastingWaveIn::kStallMs);
  EXPECT_EQ(h.Take().size(), 3u);
  EXPECT_TRUE(h.system.Live(first)) << "Windows keeps it open while it holds buffers";
  // It hands them back late, with nothing in them: nothing reaches the program.
  h.system.FillAll(first, 999);
  EXPECT_TRUE(h.Take().empty());
  EXPECT_FALSE(h.system.Live(first));
  EXPECT_TRUE(h.system.prepared.empty());
}
