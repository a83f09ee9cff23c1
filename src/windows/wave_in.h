#pragma once
// Wave input over winmm. The capture hands us its own plain headers; each one
// gets a system WAVEHDR of ours for as long as it is prepared, because the
// driver needs the header at a fixed place with fields of its own. The
// driver posts MM_WIM_DATA to the window given to Open for every filled
// block; the window's procedure turns the message back into the capture's
// header with Returned.

#include <cstdint>
#include <string>
#include <unordered_map>

struct HWND__;
typedef HWND__* HWND;
struct wavehdr_tag;

namespace win {

// Result codes as winmm gives them.
constexpr int kNoError = 0;             // MMSYSERR_NOERROR
constexpr int kBadFormat = 32;          // WAVERR_BADFORMAT
constexpr int kUnprepared = 34;         // WAVERR_UNPREPARED
constexpr int kInvalidParameter = 11;   // MMSYSERR_INVALPARAM
constexpr int kStillRecording = 33;     // WAVERR_STILLPLAYING
constexpr unsigned kWimData = 0x3C0;    // MM_WIM_DATA
// WaveHeader::dwFlags
constexpr uint32_t kHeaderDone = 0x01;     // WHDR_DONE
constexpr uint32_t kHeaderInQueue = 0x10;  // WHDR_INQUEUE

struct WaveFormat {
  uint16_t wFormatTag = 1;  // PCM
  uint16_t nChannels = 2;
  uint32_t nSamplesPerSec = 44100;
  uint32_t nAvgBytesPerSec = 176400;
  uint16_t nBlockAlign = 4;
  uint16_t wBitsPerSample = 16;
  uint16_t cbSize = 0;
};

struct WaveHeader {
  uint8_t* lpData = nullptr;
  uint32_t dwBufferLength = 0;
  uint32_t dwBytesRecorded = 0;
  uintptr_t dwUser = 0;
  uint32_t dwFlags = 0;  // the driver's WHDR_* flags, copied back after each call
  uint32_t dwLoops = 0;
};

using WaveHandle = uintptr_t;  // an HWAVEIN; 0: no device

// A device's szPname as the program lists it: up to the first NUL within
// `length` characters, with trailing blanks and control characters removed.
std::wstring CleanDeviceName(const wchar_t* name, size_t length);

// The calls of winmm's wave input that a recording makes, as WaveIn gives
// them, so that what is built on them can also run over a scripted system.
class WaveInCalls {
 public:
  virtual ~WaveInCalls() = default;
  virtual unsigned GetNumDevs() = 0;
  virtual std::wstring GetDevName(unsigned id) = 0;
  // Opens with CALLBACK_WINDOW: every filled block comes back as MM_WIM_DATA
  // to `receiver`, handled on that window's thread.
  virtual int Open(WaveHandle& handle, unsigned id, const WaveFormat& format, HWND receiver) = 0;
  virtual int PrepareHeader(WaveHandle handle, WaveHeader* header) = 0;
  virtual int AddBuffer(WaveHandle handle, WaveHeader* header) = 0;
  virtual int Start(WaveHandle handle) = 0;
  virtual int UnprepareHeader(WaveHandle handle, WaveHeader* header) = 0;
  // Stops recording; every queued block comes back with its own MM_WIM_DATA.
  virtual int Reset(WaveHandle handle) = 0;
  // A device that closes holds none of the headers prepared on it any more,
  // so they need no undoing.
  virtual int Close(WaveHandle handle) = 0;
  // The capture's header for the MM_WIM_DATA whose lParam is `lParam`, with
  // the recorded length and flags the driver set; null when the message does
  // not carry a header of ours.
  virtual WaveHeader* Returned(intptr_t lParam) = 0;
};

class WaveIn : public WaveInCalls {
 public:
  WaveIn() = default;
  WaveIn(const WaveIn&) = delete;
  WaveIn& operator=(const WaveIn&) = delete;
  ~WaveIn() override;

  unsigned GetNumDevs() override;
  std::wstring GetDevName(unsigned id) override;
  // WAVE_FORMAT_QUERY: 0 when the device records the format, 32 when it
  // cannot, anything else a device error.
  int Query(unsigned id, const WaveFormat& format);
  int Open(WaveHandle& handle, unsigned id, const WaveFormat& format, HWND receiver) override;
  int PrepareHeader(WaveHandle handle, WaveHeader* header) override;
  int AddBuffer(WaveHandle handle, WaveHeader* header) override;
  int Start(WaveHandle handle) override;
  int UnprepareHeader(WaveHandle handle, WaveHeader* header) override;
  int Reset(WaveHandle handle) override;
  int Close(WaveHandle handle) override;
  WaveHeader* Returned(intptr_t lParam) override;

 private:
  struct Prepared {
    wavehdr_tag* system;
    WaveHandle handle;  // the device it is prepared on
  };
  void Forget(WaveHeader* header);
  // The capture's header → our system header while it is prepared.
  std::unordered_map<WaveHeader*, Prepared> prepared_;
  // And back, so that a message's header is checked before it is read.
  std::unordered_map<wavehdr_tag*, WaveHeader*> owners_;
};

}  // namespace win
