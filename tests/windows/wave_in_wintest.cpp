// Wave input over winmm under wine, against the test desktop's PulseAudio:
// device 0 is the default source, the null sink's monitor, into which the
// test runner plays a 440 Hz tone of amplitude 16384.
#include "windows/wave_in.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "windows/top_window.h"

using namespace win;

TEST(CleanDeviceName, KeepsTheNameUpToItsFirstNulWithoutTrailingBlanksOrControls) {
  struct Case {
    std::wstring raw;
    std::wstring clean;
  } cases[] = {
      {L"Microphone", L"Microphone"},
      {std::wstring(L"Line In\0junk", 12), L"Line In"},
      {L"Line In  \t\r\n", L"Line In"},
      {L"  Mic\tArray ", L"  Mic\tArray"},  // leading blanks and inner controls stay
      {L"\x7f\x01 ", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanDeviceName(c.raw.c_str(), c.raw.size()), c.clean);
  // Never past the 32 characters of szPname, even without a NUL.
  std::wstring full(40, L'x');
  EXPECT_EQ(CleanDeviceName(full.c_str(), 32), std::wstring(32, L'x'));
}

TEST(WaveInDevices, ListsThePulseAudioSourcesByName) {
  WaveIn in;
  unsigned count = in.GetNumDevs();
  ASSERT_GE(count, 2u);
  std::vector<std::wstring> names;
  for (unsigned id = 0; id < count; ++id) names.push_back(in.GetDevName(id));
  EXPECT_NE(std::find(names.begin(), names.end(), L"Voxa Sine 440 Hz"), names.end());
  EXPECT_EQ(in.GetDevName(count + 3), L"");
}

TEST(WaveInDevices, QueryTellsAFittingDeviceFromAMissingOne) {
  WaveIn in;
  WaveFormat format;
  EXPECT_EQ(in.Query(0, format), kNoError);
  EXPECT_NE(in.Query(in.GetNumDevs() + 5, format), kNoError);
}

namespace {

constexpr uint32_t kBlock = 5808;

struct Block {
  std::unique_ptr<uint8_t[]> data{new uint8_t[kBlock]()};
  WaveHeader header;
  Block() {
    header.lpData = data.get();
    header.dwBufferLength = kBlock;
  }
};

struct Returned {
  uint32_t bytes;
  int peakLeft, peakRight;
  DWORD thread;
  ULONGLONG ms;
};

int Peak(const uint8_t* data, uint32_t bytes, int channel) {
  int peak = 0;
  for (uint32_t i = uint32_t(channel) * 2; i + 1 < bytes; i += 4) {
    int16_t s = int16_t(data[i] | data[i + 1] << 8);
    peak = std::max(peak, std::abs(int(s)));
  }
  return peak;
}

// A capture as the meter runs one: three blocks queued, each returned block
// measured and replaced by a new one from the MM_WIM_DATA handler.
class Capture {
 public:
  WaveIn in;
  WaveHandle handle = 0;
  std::vector<std::unique_ptr<Block>> queued;
  std::vector<Returned> returned;
  int foreign = 0;
  bool requeue = true;
  int failures = 0;
  TopWindow window{L"Voxa capture test", [this](unsigned m, uintptr_t, intptr_t l, intptr_t&) {
                     if (m != kWimData) return false;
                     OnData(l);
                     return true;
                   }};

  bool Queue() {
    auto block = std::make_unique<Block>();
    if (in.PrepareHeader(handle, &block->header) != kNoError) return false;
    if (in.AddBuffer(handle, &block->header) != kNoError) return false;
    queued.push_back(std::move(block));
    return true;
  }

  void OnData(intptr_t lParam) {
    WaveHeader* h = in.Returned(lParam);
    if (!h) {
      ++foreign;
      return;
    }
    if (in.UnprepareHeader(handle, h) != kNoError) ++failures;
    returned.push_back({h->dwBytesRecorded, Peak(h->lpData, h->dwBytesRecorded, 0),
                        Peak(h->lpData, h->dwBytesRecorded, 1), GetCurrentThreadId(),
                        GetTickCount64()});
    std::erase_if(queued, [h](const auto& b) { return &b->header == h; });
    if (requeue && !Queue()) ++failures;
  }
};

}  // namespace

TEST(WaveInCapture, DeliversFullBlocksOnTheWindowsThreadWithThePeakOfThePlayedTone) {
  Capture c;
  ASSERT_EQ(c.in.Open(c.handle, 0, WaveFormat{}, c.window.Handle()), kNoError);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(c.Queue());
  ASSERT_EQ(c.in.Start(c.handle), kNoError);

  // The first blocks may predate the tone; 60 more cover two seconds.
  ULONGLONG deadline = GetTickCount64() + 15000;
  TopWindow::RunUntil([&] { return c.returned.size() >= 120 || GetTickCount64() > deadline; });
  ASSERT_GE(c.returned.size(), 120u);
  EXPECT_EQ(c.failures, 0);
  EXPECT_EQ(c.foreign, 0);
  EXPECT_EQ(c.queued.size(), 3u);

  // A 440 Hz sine sampled at 44.1 kHz reaches its crest only to within half
  // a sample step: any whole period shows at least 16384 * cos(pi * 440 /
  // 44100) = 16376, and most 33 ms blocks hold a sample close enough to the
  // crest to round to 16384 itself. A lost, scaled or converted sample
  // stream shows as peaks outside that narrow band.
  std::vector<Returned> tail(c.returned.end() - 60, c.returned.end());
  int exact = 0;
  for (const Returned& r : tail) {
    EXPECT_EQ(r.bytes, kBlock);
    EXPECT_EQ(r.thread, GetCurrentThreadId());
    EXPECT_GE(r.peakLeft, 16376);
    EXPECT_LE(r.peakLeft, 16384);
    EXPECT_EQ(r.peakRight, r.peakLeft);
    exact += r.peakLeft == 16384;
  }
  EXPECT_GE(exact, 30);
  // 5808 bytes are 32.9 ms of sound: the blocks come at the pace of the sound.
  double perBlock = double(tail.back().ms - tail.front().ms) / double(tail.size() - 1);
  EXPECT_GT(perBlock, 25.0);
  EXPECT_LT(perBlock, 42.0);

  // A reset hands back every queued block, each with its own message.
  c.requeue = false;
  size_t before = c.returned.size();
  c.in.Reset(c.handle);
  deadline = GetTickCount64() + 5000;
  TopWindow::RunUntil([&] { return c.queued.empty() || GetTickCount64() > deadline; });
  EXPECT_TRUE(c.queued.empty());
  EXPECT_EQ(c.returned.size(), before + 3);
  EXPECT_EQ(c.in.Close(c.handle), kNoError);
}

TEST(WaveInCapture, RefusesHeadersItDidNotPrepare) {
  Capture c;
  ASSERT_EQ(c.in.Open(c.handle, 0, WaveFormat{}, c.window.Handle()), kNoError);
  Block stranger;
  EXPECT_EQ(c.in.AddBuffer(c.handle, &stranger.header), kUnprepared);
  WAVEHDR system{};
  EXPECT_EQ(c.in.Returned(reinterpret_cast<intptr_t>(&system)), nullptr);
  EXPECT_EQ(c.in.Returned(0), nullptr);
  EXPECT_EQ(c.in.Close(c.handle), kNoError);
}
