#pragma once
// Wave input over PulseAudio. The devices are the server's sources, its
// default source first; each open device is one record stream whose data is
// copied into the queued blocks on the thread that made the object (the
// user-interface thread), within its event loop. A full block goes back to
// the receiver as a WimDataEvent, sent directly in steady running and posted
// when it finishes during a call from the program.
// An open device outlives its stream: when the server restarts or the source
// goes, the device returns its blocks as silence and its stream comes back
// with the server or the source, telling the receiver its new device number.

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/wave_in.h"

class PulseWaveIn : public WaveIn {
 public:
  // `server` as libpulse takes it ("unix:/path"); empty: the usual server.
  // The server lists the client under `clientName` ("voxa" when empty).
  explicit PulseWaveIn(const QString& server = {}, const QString& clientName = {});
  ~PulseWaveIn() override;
  PulseWaveIn(const PulseWaveIn&) = delete;
  PulseWaveIn& operator=(const PulseWaveIn&) = delete;

  unsigned GetNumDevs() override;
  QString GetDevName(unsigned id) override;
  int Query(unsigned id, const WaveFormat& format) override;
  int Open(WaveHandle& handle, unsigned id, const WaveFormat& format, QObject* receiver) override;
  int PrepareHeader(WaveHandle handle, WaveHeader* header) override;
  int AddBuffer(WaveHandle handle, WaveHeader* header) override;
  int Start(WaveHandle handle) override;
  int UnprepareHeader(WaveHandle handle, WaveHeader* header) override;
  int Reset(WaveHandle handle) override;
  int Close(WaveHandle handle) override;
  bool WaitForServer(int timeoutMs) override;

  // Bytes recorded while a started device had no block queued, and so lost.
  uint64_t DroppedBytes() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> d_;
};
