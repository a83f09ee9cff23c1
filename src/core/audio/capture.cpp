#include "core/audio/capture.h"

#include <algorithm>
#include <cstdlib>

#include "core/audio/device_names.h"

namespace voxa {

namespace {
constexpr char16_t kLevelCaption[] = u" Peak Level Meter Error";
constexpr char16_t kProgrammeCaption[] = u" Peak Programme Meter Error";
}  // namespace

void Capture::EndWith(const std::u16string& text, const std::u16string& caption) {
  ui_.MessageBox(text, caption);
  ui_.EndProcess();
  std::abort();  // EndProcess does not come back; this only tells the compiler
}

void Capture::Queue(WaveBlock* block, const QueueTexts& texts) {
  switch (input_.Queue(device_, *block)) {
    case QueueResult::Queued: return;
    case QueueResult::NotReadied:
      delete block;
      EndWith(texts.notReadied, texts.caption);
    case QueueResult::NotHandedOver:
      delete block;
      EndWith(texts.notHandedOver, texts.caption);
  }
}

std::vector<std::u16string> Capture::DeviceNames() { return InputDeviceNames(input_); }

void Capture::SelectInputDevice() {
  // A sound server started at login may answer only after the meter has
  // started, and make its devices only after it answers; until then the
  // stored device would look missing. No window is shown yet, so this wait
  // freezes nothing.
  input_.WaitForServer(kLateServerMs, settings_.DeviceName);
  const std::vector<std::u16string> names = DeviceNames();
  if (names.size() < 2) settings_.DeviceIndex = 0;
  const std::u16string& wanted = settings_.DeviceName;
  const int32_t stored = settings_.DeviceIndex;
  // A device whose number has moved is not followed: the stored number must
  // still carry the stored name, or the default device is used.
  if (wanted.empty() || stored < 0 || size_t(stored) >= names.size() || names[size_t(stored)] != wanted) {
    settings_.DeviceIndex = 0;
    return;
  }
  settings_.DeviceIndex = int32_t(std::find(names.rbegin(), names.rend(), wanted).base() - names.begin() - 1);
}

void Capture::Start() {
  const WaveFormat format;
  const auto device = static_cast<unsigned>(settings_.DeviceIndex);
  windows_.NormalizeTopMosts();
  const WaveResult check = input_.CheckFormat(device, format);
  if (check == WaveResult::BadFormat)
    ui_.MessageBox(u"Wave Format Error. Your soundcard may not be suitable for this program or there "
                   u"may be a hardware problem.",
                   kLevelCaption);
  if (check != WaveResult::Ok) {
    file_.ResetStoredDevice();
    ui_.EndProcess();
  }
  WaveDevice opened = 0;
  if (input_.Open(device, format, *this, opened) != WaveResult::Ok) {
    ui_.MessageBox(u"Soundcard not available, or input channel may be in use by another program.",
                   kLevelCaption);
    file_.ResetStoredDevice();
    ui_.EndProcess();
  }
  device_ = opened;
  windows_.RestoreTopMosts();
  for (int i = 0; i < 3; ++i) Queue(new WaveBlock{}, {u"InPrepare error", u"Add buffer error", kLevelCaption});
  if (input_.Start(device_) != WaveResult::Ok) EndWith(u"Start error", kLevelCaption);
}

void Capture::ChooseDevice(int selected, const std::u16string& name) {
  // An empty list selects no device: keep the one in use.
  if (selected < 0) return;
  if (selected != settings_.DeviceIndex) {
    settings_.DeviceIndex = selected;
    const WaveDevice old = device_;
    // The stop hands every block of the old device back; the handler then
    // measures each and requeues it on the new device.
    input_.Stop(old);
    Start();
    // Only once the new device runs: should its start fail without ending
    // the program, the old device stays the one the handler talks to.
    input_.Close(old);
  }
  settings_.DeviceIndex = selected;
  settings_.DeviceName = name;
}

void Capture::BlockDone(WaveDevice, WaveBlock* block) {
  // Whichever device returned the block, it is undone and requeued on the
  // device capture runs on now.
  if (input_.TakeBack(device_, *block) != WaveResult::Ok) EndWith(u"In-UnPrepare error", kLevelCaption);

  // The box changes seldom: the power behind the divisor is taken again
  // only when the calibration does.
  const double calibration = steps_.ReadCalibration();
  if (calibration != calibration_) {
    calibration_ = calibration;
    divisor_ = DivisorForCalibration(calibration);
  }
  const ChannelPeaks peaks = FindPeaks(block->data.data());

  // Released: the same memory goes back zeroed, so a block that a stop
  // returns half recorded measures silence in its unrecorded part, and the
  // handler allocates nothing.
  block->data.fill(0);
  block->bytesRecorded = 0;

  levels_ = CombineLevels(table_.Lookup(peaks.left, divisor_), table_.Lookup(peaks.right, divisor_),
                          settings_.Stereo);
  steps_.DrawLevels(levels_);
  steps_.AttachToTarget();

  Queue(block, {u"In Prepare error 2", u"Add buffer error 2", kProgrammeCaption});
}

void Capture::DeviceNumberChanged(WaveDevice device, int number) {
  // A device left behind by a change in the dialog has no say any more.
  if (device != device_) return;
  // The list position is the device number: the dialog then shows the
  // source that is being metered, and the settings keep its number.
  settings_.DeviceIndex = number;
}

}  // namespace voxa
