#pragma once
// A WaveIn for tests: a scripted device list and result codes, and blocks
// filled with given samples and handed back in queue order.

#include <QObject>
#include <QStringList>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "platform/wave_in.h"

class ScriptedWaveIn : public WaveIn {
 public:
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

  // Fills the oldest queued block of `handle` (0: the newest open device)
  // with these interleaved left/right samples (the rest stays as it was) and
  // posts it back to the receiver. False when nothing is queued.
  bool Fill(const std::vector<int16_t>& samples, WaveHandle handle = 0);

  QStringList devices;
  // A server that answers late: these devices replace `devices` once the
  // program waits for the server. The wait asked for, -1 before any.
  std::optional<QStringList> devicesOnceServerAnswers;
  int serverWaitMs = -1;
  // Result codes of the next calls; 0 when nothing is scripted.
  int queryResult = 0, openResult = 0, prepareResult = 0, addResult = 0, startResult = 0,
      unprepareResult = 0;
  // Fail only the n-th prepare/add (1-based), 0 for every call.
  int failPrepareAt = 0, failAddAt = 0;

  struct Device {
    unsigned id;
    QObject* receiver;
    std::deque<WaveHeader*> queued;
    bool started = false;
    bool reset = false;
    bool closed = false;
  };
  std::map<WaveHandle, Device> open;
  WaveHandle lastOpened = 0;
  // Blocks queued on `handle` (0: the newest open device).
  size_t Queued(WaveHandle handle = 0) const;
  std::vector<QString> calls;  // "query 0", "open 0", "prepare", "add", "start", "unprepare", "reset", "close"
  int prepareCount = 0, addCount = 0;

 private:
  void Return(WaveHandle handle, WaveHeader* header);
  WaveHandle next_ = 100;
};
