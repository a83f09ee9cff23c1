#include "windows/wave_in.h"

#include "windows/win32.h"

#include <vector>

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
  for (auto& [header, p] : prepared_)
    if (!(p.system->dwFlags & WHDR_INQUEUE)) delete p.system;
}

void WaveIn::Forget(WaveHeader* header) {
  auto it = prepared_.find(header);
  if (it == prepared_.end()) return;
  owners_.erase(it->second.system);
  delete it->second.system;
  prepared_.erase(it);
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
  prepared_.emplace(header, Prepared{system, handle});
  owners_.emplace(system, header);
  return kNoError;
}

int WaveIn::AddBuffer(WaveHandle handle, WaveHeader* header) {
  auto it = prepared_.find(header);
  if (it == prepared_.end()) return kUnprepared;
  MMRESULT r = waveInAddBuffer(Handle(handle), it->second.system, sizeof(WAVEHDR));
  CopyBack(*it->second.system, *header);
  return int(r);
}

int WaveIn::Start(WaveHandle handle) { return int(waveInStart(Handle(handle))); }

int WaveIn::UnprepareHeader(WaveHandle handle, WaveHeader* header) {
  auto it = prepared_.find(header);
  if (it == prepared_.end()) return kNoError;  // never prepared: nothing to undo
  MMRESULT r = waveInUnprepareHeader(Handle(handle), it->second.system, sizeof(WAVEHDR));
  CopyBack(*it->second.system, *header);
  if (r == MMSYSERR_NOERROR) Forget(header);
  return int(r);
}

int WaveIn::Reset(WaveHandle handle) { return int(waveInReset(Handle(handle))); }

int WaveIn::Close(WaveHandle handle) {
  const MMRESULT r = waveInClose(Handle(handle));
  if (r != MMSYSERR_NOERROR) return int(r);
  // Windows refuses to close a device that still holds headers; wine closes
  // one that lost its sound server with its headers still queued, and never
  // hands them back. Either way the driver has let go of every one of them.
  std::vector<WaveHeader*> left;
  for (const auto& [header, p] : prepared_)
    if (p.handle == handle) left.push_back(header);
  for (WaveHeader* header : left) Forget(header);
  return kNoError;
}

WaveHeader* WaveIn::Returned(intptr_t lParam) {
  // Only a header we handed out, still prepared, is trusted and read.
  auto it = owners_.find(reinterpret_cast<WAVEHDR*>(lParam));
  if (it == owners_.end()) return nullptr;
  CopyBack(*it->first, *it->second);
  return it->second;
}

}  // namespace win
