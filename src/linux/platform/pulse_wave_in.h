#pragma once
// Wave input over PulseAudio. The devices are the server's sources, its
// default source first; each open device is one record stream whose data is
// copied into the queued blocks on the thread that made the object (the
// user-interface thread), within its event loop. A full block goes back to
// the receiver directly in steady running, and through the event queue when
// it finishes during a call from the program.
// An open device outlives its stream: when the server restarts or the source
// goes, the device returns its blocks as silence and its stream comes back
// with the server or the source, telling the receiver its new device number.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/platform/wave_input.h"

class PulseWaveIn : public voxa::WaveInput {
 public:
  // `server` as libpulse takes it ("unix:/path"); empty: the usual server.
  // The server lists the client under `clientName` ("voxa" when empty).
  explicit PulseWaveIn(const QString& server = {}, const QString& clientName = {});
  ~PulseWaveIn() override;
  PulseWaveIn(const PulseWaveIn&) = delete;
  PulseWaveIn& operator=(const PulseWaveIn&) = delete;

  bool WaitForServer(int timeoutMs, const std::u16string& device) override;
  std::vector<std::u16string> DeviceNames() override;
  voxa::WaveResult CheckFormat(unsigned device, const voxa::WaveFormat& format) override;
  voxa::WaveResult Open(unsigned device, const voxa::WaveFormat& format, voxa::WaveReceiver& receiver,
                        voxa::WaveDevice& opened) override;
  voxa::QueueResult Queue(voxa::WaveDevice device, voxa::WaveBlock& block) override;
  voxa::WaveResult TakeBack(voxa::WaveDevice device, voxa::WaveBlock& block) override;
  voxa::WaveResult Start(voxa::WaveDevice device) override;
  voxa::WaveResult Stop(voxa::WaveDevice device) override;
  voxa::WaveResult Close(voxa::WaveDevice device) override;

  // Bytes recorded while a started device had no block queued, and so lost.
  uint64_t DroppedBytes() const;
  // Runs `note` once, right after the first block has gone to its receiver.
  void OnFirstBlock(std::function<void()> note);

  struct Impl;

 private:
  std::unique_ptr<Impl> d_;
};
