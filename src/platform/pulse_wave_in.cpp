// Placeholder; the PulseAudio wave input replaces this file.
#include "platform/platform.h"
#include "platform/wave_in.h"

namespace {
class NoWaveIn : public WaveIn {
 public:
  unsigned GetNumDevs() override { return 0; }
  QString GetDevName(unsigned) override { return {}; }
  int Query(unsigned, const WaveFormat&) override { return MMSYSERR_ERROR; }
  int Open(WaveHandle&, unsigned, const WaveFormat&, QObject*) override { return MMSYSERR_ERROR; }
  int PrepareHeader(WaveHandle, WaveHeader*) override { return 0; }
  int AddBuffer(WaveHandle, WaveHeader*) override { return 0; }
  int Start(WaveHandle) override { return 0; }
  int UnprepareHeader(WaveHandle, WaveHeader*) override { return 0; }
  int Reset(WaveHandle) override { return 0; }
};
}  // namespace

std::unique_ptr<WaveIn> CreateSystemWaveIn() { return std::make_unique<NoWaveIn>(); }
