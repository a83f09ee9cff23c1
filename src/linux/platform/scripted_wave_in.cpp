/*
 * Plays a recording device without hardware: added blocks wait in their handle's queue until Fill
 * writes samples into the oldest or Reset hands all of them back. Either way the block returns as
 * a posted WimDataEvent, so the receiver sees it when the event loop runs and not during the call.
 * The operations from Query to Close are logged in `calls` before their result is chosen. A closed
 * device keeps its entry in `open`, marked closed, so its state can still be examined.
 */
#include "platform/scripted_wave_in.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>

unsigned ScriptedWaveIn::GetNumDevs() { return static_cast<unsigned>(devices.size()); }

QString ScriptedWaveIn::GetDevName(unsigned id) {
  return id < static_cast<unsigned>(devices.size()) ? devices[id] : QString();
}

int ScriptedWaveIn::Query(unsigned id, const WaveFormat&) {
  calls.push_back(QStringLiteral("query %1").arg(id));
  if (queryResult) return queryResult;
  // With two devices, ids 0 and 1 pass and id 2 gets code 2, MMSYSERR_BADDEVICEID.
  return id < static_cast<unsigned>(devices.size()) ? MMSYSERR_NOERROR : 2;
}

int ScriptedWaveIn::Open(WaveHandle& handle, unsigned id, const WaveFormat&, QObject* receiver) {
  calls.push_back(QStringLiteral("open %1").arg(id));
  if (openResult) return openResult;
  // Handles count up from 100, so a later open does not overwrite a closed device's entry.
  handle = next_++;
  open[handle] = Device{id, receiver, {}};
  lastOpened = handle;
  return MMSYSERR_NOERROR;
}

int ScriptedWaveIn::PrepareHeader(WaveHandle, WaveHeader*) {
  calls.push_back(QStringLiteral("prepare"));
  ++prepareCount;
  // With failPrepareAt at 3 the third call alone fails, with prepareResult or, if that is 0,
  // MMSYSERR_ERROR. With failPrepareAt at 0, a nonzero prepareResult fails every call.
  if (failPrepareAt ? prepareCount == failPrepareAt : prepareResult != 0)
    return prepareResult ? prepareResult : MMSYSERR_ERROR;
  return MMSYSERR_NOERROR;
}

int ScriptedWaveIn::AddBuffer(WaveHandle handle, WaveHeader* header) {
  calls.push_back(QStringLiteral("add"));
  ++addCount;
  if (failAddAt ? addCount == failAddAt : addResult != 0)
    return addResult ? addResult : MMSYSERR_ERROR;
  // Reached only when no failure is scripted; a refused header is not queued and so never comes
  // back as an event.
  auto it = open.find(handle);
  if (it == open.end() || it->second.closed) return MMSYSERR_INVALHANDLE;
  it->second.queued.push_back(header);
  return MMSYSERR_NOERROR;
}

int ScriptedWaveIn::Start(WaveHandle handle) {
  calls.push_back(QStringLiteral("start"));
  if (startResult) return startResult;
  open[handle].started = true;
  return MMSYSERR_NOERROR;
}

int ScriptedWaveIn::UnprepareHeader(WaveHandle, WaveHeader*) {
  calls.push_back(QStringLiteral("unprepare"));
  return unprepareResult;
}

int ScriptedWaveIn::Reset(WaveHandle handle) {
  calls.push_back(QStringLiteral("reset"));
  auto it = open.find(handle);
  if (it == open.end()) return MMSYSERR_INVALHANDLE;
  it->second.reset = true;
  // Oldest first, with dwBytesRecorded left as it was. The emptied queue is what lets a following
  // Close succeed.
  while (!it->second.queued.empty()) {
    WaveHeader* header = it->second.queued.front();
    it->second.queued.pop_front();
    Return(handle, header);
  }
  return MMSYSERR_NOERROR;
}

int ScriptedWaveIn::Close(WaveHandle handle) {
  calls.push_back(QStringLiteral("close"));
  auto it = open.find(handle);
  if (it == open.end() || it->second.closed) return MMSYSERR_INVALHANDLE;
  if (!it->second.queued.empty()) return WAVERR_STILLPLAYING;
  it->second.closed = true;
  return MMSYSERR_NOERROR;
}

bool ScriptedWaveIn::WaitForServer(int timeoutMs) {
  serverWaitMs = timeoutMs;
  if (devicesOnceServerAnswers) {
    devices = *devicesOnceServerAnswers;
    devicesOnceServerAnswers.reset();
  }
  return true;
}

size_t ScriptedWaveIn::Queued(WaveHandle handle) const {
  auto it = open.find(handle ? handle : lastOpened);
  return it == open.end() ? 0 : it->second.queued.size();
}

bool ScriptedWaveIn::Fill(const std::vector<int16_t>& samples, WaveHandle handle) {
  if (handle == 0) handle = lastOpened;
  auto it = open.find(handle);
  if (it == open.end() || it->second.closed || it->second.queued.empty()) return false;
  WaveHeader* header = it->second.queued.front();
  it->second.queued.pop_front();
  // Samples take two bytes each: 10 samples offer 20 bytes, of which a 16-byte buffer takes the
  // first 16 and the rest is dropped.
  const size_t bytes = std::min<size_t>(samples.size() * 2, header->dwBufferLength);
  std::memcpy(header->lpData, samples.data(), bytes);
  header->dwBytesRecorded = static_cast<uint32_t>(bytes);
  Return(handle, header);
  return true;
}

void ScriptedWaveIn::Return(WaveHandle handle, WaveHeader* header) {
  // Qt owns the posted event and deletes it after delivery; the header is passed by address and
  // must live until then.
  QCoreApplication::postEvent(open[handle].receiver, new WimDataEvent(handle, header));
}
