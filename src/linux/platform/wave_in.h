#pragma once
// Wave input: the recording operations the capture relies on, with their
// result codes (0 success, 32 format not supported, anything else a device
// error). A filled block comes back to the receiver as a WimDataEvent posted to
// the user-interface thread, in queue order.

#include <QEvent>
#include <QString>
#include <cstdint>

constexpr int MMSYSERR_NOERROR = 0;
constexpr int MMSYSERR_ERROR = 1;
constexpr int MMSYSERR_BADDEVICEID = 2;
constexpr int MMSYSERR_ALLOCATED = 4;
constexpr int MMSYSERR_INVALHANDLE = 5;
constexpr int MMSYSERR_NODRIVER = 6;
constexpr int MMSYSERR_INVALPARAM = 11;
constexpr int WAVERR_BADFORMAT = 32;
constexpr int WAVERR_STILLPLAYING = 33;
constexpr int WAVERR_UNPREPARED = 34;

// WaveHeader::dwFlags as the driver keeps them.
constexpr uint32_t WHDR_DONE = 0x1;
constexpr uint32_t WHDR_PREPARED = 0x2;
constexpr uint32_t WHDR_INQUEUE = 0x10;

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
  uint32_t dwFlags = 0;
  uint32_t dwLoops = 0;
};

using WaveHandle = uintptr_t;  // 0: no device

class WimDataEvent : public QEvent {
 public:
  static QEvent::Type Type();
  WimDataEvent(WaveHandle device, WaveHeader* header)
      : QEvent(Type()), device(device), header(header) {}
  WaveHandle device;
  WaveHeader* header;
};

// The number that an open device now has in the device list, told whenever it
// may have changed: the sound server came back with its sources in another
// order, or the device's source went away and the default source (device 0)
// stands in for it until it returns.
class WimDeviceEvent : public QEvent {
 public:
  static QEvent::Type Type();
  WimDeviceEvent(WaveHandle device, int number) : QEvent(Type()), device(device), number(number) {}
  WaveHandle device;
  int number;
};

class QObject;

class WaveIn {
 public:
  virtual ~WaveIn() = default;
  virtual unsigned GetNumDevs() = 0;
  // The device's name as users know it, whole.
  virtual QString GetDevName(unsigned id) = 0;
  virtual int Query(unsigned id, const WaveFormat& format) = 0;
  virtual int Open(WaveHandle& handle, unsigned id, const WaveFormat& format, QObject* receiver) = 0;
  virtual int PrepareHeader(WaveHandle handle, WaveHeader* header) = 0;
  virtual int AddBuffer(WaveHandle handle, WaveHeader* header) = 0;
  virtual int Start(WaveHandle handle) = 0;
  virtual int UnprepareHeader(WaveHandle handle, WaveHeader* header) = 0;
  // Stops recording and returns every queued block, each with its own event.
  virtual int Reset(WaveHandle handle) = 0;
  // Releases the device; WAVERR_STILLPLAYING while blocks are still queued.
  virtual int Close(WaveHandle) { return MMSYSERR_NOERROR; }
  // Waits up to `timeoutMs` for a sound server that is not answering yet
  // (one being started at login); true once one answers.
  virtual bool WaitForServer(int /*timeoutMs*/) { return true; }
};
