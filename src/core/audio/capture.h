#pragma once
// Capture: choosing the device, starting it, and the handler that turns each
// returned block into the meter's next picture, with the program's messages
// for every way the wave input can fail.

#include <limits>
#include <string>
#include <vector>

#include "core/audio/levels.h"
#include "core/platform/user_interface.h"
#include "core/platform/wave_input.h"
#include "core/platform/window_system.h"
#include "core/settings/meter_settings.h"
#include "core/settings/settings_file.h"

namespace voxa {

// How long a sound server that does not answer yet is waited for at start.
inline constexpr int kLateServerMs = 5000;

// What the block handler needs from the layers above it, in its order.
class BlockSteps {
 public:
  virtual ~BlockSteps() = default;
  // Step 2: the calibration in dB from the dialog's calibration box, which
  // also keeps the box's colour and the headroom label in step.
  virtual double ReadCalibration() = 0;
  // Step 5: draws the levels into the frame and shows the changed area.
  virtual void DrawLevels(const DisplayLevels& levels) = 0;
  // Step 6: moves the window onto its target window, if one was named.
  virtual void AttachToTarget() = 0;
};

class Capture : public WaveReceiver {
 public:
  Capture(WaveInput& input, UserInterface& ui, WindowSystem& windows, const SettingsFile& file,
          MeterSettings& settings, const LevelTable& table, BlockSteps& steps)
      : input_(input), ui_(ui), windows_(windows), file_(file), settings_(settings), table_(table),
        steps_(steps) {}

  // The device names by number, cleaned, made afresh on each call.
  std::vector<std::u16string> DeviceNames();
  // Settles DeviceIndex from the stored index and name. Shows nothing.
  void SelectInputDevice();
  // Opens DeviceIndex and starts recording into three blocks. Returns only
  // on success; a failure shows its boxes and ends the program, except that
  // an error raised by the device reset leaves it as a ProgramError.
  void Start();
  // The dialog's list closed on `selected` (-1: nothing chosen) named
  // `name`: capture moves to that device when it differs.
  void ChooseDevice(int selected, const std::u16string& name);

  // The handler of a returned block: undo, measure, release, level, draw,
  // attach, requeue.
  void BlockDone(WaveDevice device, WaveBlock* block) override;
  void DeviceNumberChanged(WaveDevice device, int number) override;

  WaveDevice Device() const { return device_; }
  // The last block's display levels and divisor.
  const DisplayLevels& Levels() const { return levels_; }
  double Divisor() const { return divisor_; }

 private:
  struct QueueTexts {
    const char16_t* notReadied;
    const char16_t* notHandedOver;
    const char16_t* caption;
  };
  void Queue(WaveBlock* block, const QueueTexts& texts);
  [[noreturn]] void EndWith(const std::u16string& text, const std::u16string& caption);

  WaveInput& input_;
  UserInterface& ui_;
  WindowSystem& windows_;
  const SettingsFile& file_;
  MeterSettings& settings_;
  const LevelTable& table_;
  BlockSteps& steps_;
  WaveDevice device_ = 0;
  DisplayLevels levels_{0, 0, 0};
  double divisor_ = 10.0;
  // The calibration the divisor was made from; none yet.
  double calibration_ = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace voxa
