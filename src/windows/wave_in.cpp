#include "windows/wave_in.h"

#include "windows/win32.h"

namespace win {

namespace {

WAVEFORMATEX ToSystem(const WaveFormat& f) {
  WAVEFORMATEX w{};
  w.wFormatTag = f.wFormatTag;
  w.nChannels = f.nChannels;
  w.nSamplesPerSec = f.nSamplesPerSec;
  w.nAvgBytesPerSec = f.nAvgBytesPerSec;
  w.nBlockAlign = f.nBlockAlign;
  w.wBitsPerSample = f.wBitsPerSample;
  w.cbSize = f.cbSize;
  return w;
}

HWAVEIN Handle(WaveHandle h) { return reinterpret_cast<HWAVEIN>(h); }

void CopyBack(const WAVEHDR& from, WaveHeader& to) {
  to.dwBytesRecorded = from.dwBytesRecorded;
  to.dwFlags = from.dwFlags;
}

}  // namespace

std::wstring CleanDeviceName(const wchar_t* name, size_t length) {
  size_t n = 0;
  while (n < length && name[n] != L'\0') ++n;
  while (n > 0 && (name[n - 1] == L' ' || name[n - 1] < 0x20 || name[n - 1] == 0x7F)) --n;
  return std::wstring(name, n);
}

WaveIn::~WaveIn() {
  // Headers still prepared belong to a device the process leaves open; their
  // system headers go with the process like the device does. Only the memory
  // we own is freed, and only when the driver no longer holds it.
  for (auto& [header, system] : prepared_)
    if (!(system->dwFlags & WHDR_INQUEUE)) delete system;
}

unsigned WaveIn::GetNumDevs() { return waveInGetNumDevs(); }

std::wstring WaveIn::GetDevName(unsigned id) {
  WAVEINCAPSW caps{};
  if (waveInGetDevCapsW(id, &caps, sizeof caps) != MMSYSERR_NOERROR) return {};
  return CleanDeviceName(caps.szPname, MAXPNAMELEN);
}

int WaveIn::Query(unsigned id, const WaveFormat& format) {
  WAVEFORMATEX f = ToSystem(format);
  return int(waveInOpen(nullptr, id, &f, 0, 0, WAVE_FORMAT_QUERY));
}

int WaveIn::Open(WaveHandle& handle, unsigned id, const WaveFormat& format, HWND receiver) {
  WAVEFORMATEX f = ToSystem(format);
  HWAVEIN h = nullptr;
  MMRESULT r = waveInOpen(&h, id, &f, reinterpret_cast<DWORD_PTR>(receiver), 0, CALLBACK_WINDOW);
  if (r == MMSYSERR_NOERROR) handle = reinterpret_cast<WaveHandle>(h);
  return int(r);
}

int WaveIn::PrepareHeader(WaveHandle handle, WaveHeader* header) {
  if (!header) return kInvalidParameter;
  auto it = prepared_.find(header);
  // Preparing twice keeps the one system header the driver may already hold.
  if (it != prepared_.end()) return kNoError;
  auto* system = new WAVEHDR{};
  system->lpData = reinterpret_cast<LPSTR>(header->lpData);
  system->dwBufferLength = header->dwBufferLength;
  system->dwUser = reinterpret_cast<DWORD_PTR>(header);
  MMRESULT r = waveInPrepareHeader(Handle(handle), system, sizeof(WAVEHDR));
  if (r != MMSYSERR_NOERROR) {
    delete system;
    return int(r);
  }
  CopyBack(*system, *header);
  prepared_.emplace(header, system);
  owners_.emplace(system, header);
  return kNoError;
}

int WaveIn::AddBuffer(WaveHandle handle, WaveHeader* header) {
  auto it = prepared_.find(header);
  if (it == prepared_.end()) return kUnprepared;
  MMRESULT r = waveInAddBuffer(Handle(handle), it->second, sizeof(WAVEHDR));
  CopyBack(*it->second, *header);
  return int(r);
}

int WaveIn::Start(WaveHandle handle) { return int(waveInStart(Handle(handle))); }

int WaveIn::UnprepareHeader(WaveHandle handle, WaveHeader* header) {
  auto it = prepared_.find(header);
  if (it == prepared_.end()) return kNoError;  // never prepared: nothing to undo
  MMRESULT r = waveInUnprepareHeader(Handle(handle), it->second, sizeof(WAVEHDR));
  CopyBack(*it->second, *header);
  if (r == MMSYSERR_NOERROR) {
    owners_.erase(it->second);
    delete it->second;
    prepared_.erase(it);
  }
  return int(r);
}

int WaveIn::Reset(WaveHandle handle) { return int(waveInReset(Handle(handle))); }

int WaveIn::Close(WaveHandle handle) { return int(waveInClose(Handle(handle))); }

WaveHeader* WaveIn::Returned(intptr_t lParam) {
  // Only a header we handed out, still prepared, is trusted and read.
  auto it = owners_.find(reinterpret_cast<WAVEHDR*>(lParam));
  if (it == owners_.end()) return nullptr;
  CopyBack(*it->first, *it->second);
  return it->second;
}

}  // namespace win
