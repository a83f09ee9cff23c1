// Capture: choosing the device, starting it, and the handler that turns each
// returned block into the meter's next picture.
#include "audio/capture.h"

#include <cstdlib>
#include <type_traits>

#include "audio/levels.h"
#include "display/bars.h"
#include "platform/device_names.h"
#include "platform/platform.h"
#include "platform/user_interface.h"
#include "settings/meter_settings.h"
#include "settings/settings_file.h"
#include "shell/form1.h"
#include "shell/startup.h"
#include "shell/placement.h"

WaveHandle WaveInHandle = 0;

namespace {

// How long a sound server that does not answer yet is waited for at start.
constexpr int kLateServerMs = 5000;

const QString kLevelCaption = QStringLiteral(" Peak Level Meter Error");
const QString kProgrammeCaption = QStringLiteral(" Peak Programme Meter Error");

// A block and its header in one allocation, so a requeue costs exactly one.
struct CaptureBlock {
  WaveHeader header;
  uint8_t data[kBlockBytes];
};
static_assert(std::is_standard_layout_v<CaptureBlock>);

WaveHeader* MakeBlock() {
  // Zeroed, so a block that a reset returns half recorded measures silence in
  // its unrecorded part instead of stale memory.
  auto* block = new CaptureBlock{};
  block->header.lpData = block->data;
  block->header.dwBufferLength = kBlockBytes;
  return &block->header;
}

void ReleaseBlock(WaveHeader* header) { delete reinterpret_cast<CaptureBlock*>(header); }

[[noreturn]] void EndWith(const QString& text, const QString& caption) {
  UI().MessageBox(text, caption);
  UI().EndProcess();
  std::abort();  // EndProcess does not come back; this only tells the compiler
}

struct QueueErrors {
  const char* prepare;
  const char* add;
  const QString& caption;
};

void QueueBlock(const QueueErrors& errors) {
  WaveHeader* header = MakeBlock();
  if (WaveInput().PrepareHeader(WaveInHandle, header) != MMSYSERR_NOERROR) {
    ReleaseBlock(header);
    EndWith(QString::fromLatin1(errors.prepare), errors.caption);
  }
  if (WaveInput().AddBuffer(WaveInHandle, header) != MMSYSERR_NOERROR) {
    ReleaseBlock(header);
    EndWith(QString::fromLatin1(errors.add), errors.caption);
  }
}

QStringList DeviceNames(unsigned count) {
  QStringList names;
  for (unsigned id = 0; id < count; ++id) names << CleanDeviceName(WaveInput().GetDevName(id));
  return names;
}

}  // namespace

QStringList InputDeviceNames() { return DeviceNames(WaveInput().GetNumDevs()); }

void SelectInputDevice() {
  // A sound server started at login may answer only after the meter has
  // started; until it does, every device would look missing. No window is
  // shown yet, so this wait freezes nothing.
  WaveInput().WaitForServer(kLateServerMs);
  const unsigned count = WaveInput().GetNumDevs();
  if (count < 2) MeterSettings.DeviceIndex = 0;
  const QStringList names = DeviceNames(count);
  const QString& wanted = MeterSettings.DeviceName;
  const int stored = MeterSettings.DeviceIndex;
  // A device whose id has moved is not followed: the stored id must still
  // carry the stored name, or the default device is used.
  if (wanted.isEmpty() || stored < 0 || stored >= names.size() || names[stored] != wanted) {
    MeterSettings.DeviceIndex = 0;
    return;
  }
  MeterSettings.DeviceIndex = static_cast<int32_t>(names.lastIndexOf(wanted));
}

void StartCapture() {
  const WaveFormat format;
  const unsigned device = static_cast<unsigned>(MeterSettings.DeviceIndex);
  NormalizeTopMosts();
  const int query = WaveInput().Query(device, format);
  if (query == WAVERR_BADFORMAT)
    UI().MessageBox(QStringLiteral("Wave Format Error. Your soundcard may not be suitable for this "
                                   "program or there may be a hardware problem."),
                    kLevelCaption);
  if (query != MMSYSERR_NOERROR) {
    ResetStoredDevice();
    UI().EndProcess();
  }
  if (WaveInput().Open(WaveInHandle, device, format, Form1) != MMSYSERR_NOERROR) {
    UI().MessageBox(QStringLiteral("Soundcard not available, or input channel may be in use by "
                                   "another program."),
                    kLevelCaption);
    ResetStoredDevice();
    UI().EndProcess();
  }
  RestoreTopMosts();
  for (int i = 0; i < 3; ++i) QueueBlock({"InPrepare error", "Add buffer error", kLevelCaption});
  if (WaveInput().Start(WaveInHandle) != MMSYSERR_NOERROR) EndWith(QStringLiteral("Start error"), kLevelCaption);
}

void TForm1::MMWimData(WaveHandle, WaveHeader* header) {
  // Whichever device returned the block, it is undone and replaced on the
  // device capture runs on now.
  if (WaveInput().UnprepareHeader(WaveInHandle, header) != MMSYSERR_NOERROR)
    EndWith(QStringLiteral("In-UnPrepare error"), kLevelCaption);

  LevelDivisor = DivisorForCalibration(ReadCalibration());
  const ChannelPeaks peaks = FindPeaks(header->lpData);

  ReleaseBlock(header);

  const DisplayLevels levels = CombineLevels(LookupLevel(peaks.left, LevelDivisor),
                                             LookupLevel(peaks.right, LevelDivisor), MeterSettings.Stereo);
  peakL = levels.left;
  peakR = levels.right;
  peakM = levels.mean;

  DrawMeter(peakL, peakR, peakM);
  NoteFrameShown();

  AttachToTargetWindow();

  QueueBlock({"In Prepare error 2", "Add buffer error 2", kProgrammeCaption});
}

void TForm1::MMWimDevice(WaveHandle device, int number) {
  // A device left behind by a change in the dialog has no say any more.
  if (device != WaveInHandle) return;
  // The list position is the device number: the dialog then shows the source
  // that is being metered, and the settings keep its number.
  MeterSettings.DeviceIndex = number;
}
