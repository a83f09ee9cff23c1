#pragma once
// The core's WaveInput over this program's device-level wave input (the
// PulseAudio one, or a scripted one in tests): a block is queued as a
// prepared and added header over the block's own memory, and comes back to
// the main window as a WimDataEvent, which hands it to the core.

#include <QObject>
#include <memory>

#include "core/platform/wave_input.h"
#include "platform/wave_in.h"

class WaveInputAdapter : public voxa::WaveInput {
 public:
  // `input()` is asked afresh on every call; `window` receives the events.
  WaveInputAdapter(::WaveIn& (*input)(), QObject* (*window)());
  ~WaveInputAdapter() override;

  bool WaitForServer(int timeoutMs) override;
  std::vector<std::u16string> DeviceNames() override;
  voxa::WaveResult CheckFormat(unsigned device, const voxa::WaveFormat& format) override;
  voxa::WaveResult Open(unsigned device, const voxa::WaveFormat& format, voxa::WaveReceiver& receiver,
                        voxa::WaveDevice& opened) override;
  voxa::QueueResult Queue(voxa::WaveDevice device, voxa::WaveBlock& block) override;
  voxa::WaveResult TakeBack(voxa::WaveDevice device, voxa::WaveBlock& block) override;
  voxa::WaveResult Start(voxa::WaveDevice device) override;
  voxa::WaveResult Stop(voxa::WaveDevice device) override;
  voxa::WaveResult Close(voxa::WaveDevice device) override;

  // The block that `header` carries, as a WimDataEvent names it.
  static voxa::WaveBlock* BlockOf(WaveHeader* header);

 private:
  struct Spares;
  ::WaveIn& (*input_)();
  QObject* (*window_)();
  std::unique_ptr<Spares> spares_;
};
