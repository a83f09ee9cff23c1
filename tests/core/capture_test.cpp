// The capture handler on the scripted wave input: the order of its steps,
// the device choice, and the exact boxes of every failure.
#include <gtest/gtest.h>

#include "core/audio/capture.h"
#include "core/base/text.h"
#include "core/platform/scripted_file_system.h"
#include "core/platform/scripted_user_interface.h"
#include "core/platform/scripted_wave_input.h"
#include "core/platform/scripted_window_system.h"

namespace voxa {
namespace {

using Event = ScriptedUserInterface::Event;
// The blank at the front of both captions is part of the expected value, because events are
// compared whole.
const std::u16string kLevel = u" Peak Level Meter Error";
const std::u16string kProgramme = u" Peak Programme Meter Error";
Event Box(const std::u16string& text, const std::u16string& caption) { return {Event::Message, text, caption, {}}; }
const Event kEnd{Event::End, {}, {}, {}};
const Event kReset = Box(u"The configured Input Device is not available and will be reset to the default.", kLevel);

// Writes its steps into whatever log points to. The fixture points it at the wave input's own call
// list, so one vector shows how the steps fall between the device calls.
struct Steps : BlockSteps {
  std::vector<std::string>* log;
  double cal = -20;
  std::vector<DisplayLevels> drawn;
  double ReadCalibration() override {
    log->push_back("calibration");
    return cal;
  }
  void DrawLevels(const DisplayLevels& levels) override {
    log->push_back("draw");
    drawn.push_back(levels);
  }
  void AttachToTarget() override { log->push_back("attach"); }
};

class CoreCapture : public ::testing::Test {
 protected:
  // The log pointer has no initial value, so it must be set before the first block arrives; the
  // table must be built before expected levels are looked up in it.
  CoreCapture() {
    files.folders.insert(u"/c");
    wave.devices = {u"Default", u"USB Mic"};
    steps.log = &wave.calls;
    table.Build();
  }
  std::vector<int16_t> Frames(int16_t left, int16_t right) {
    std::vector<int16_t> samples;
    for (int i = 0; i < 1452; ++i) samples.insert(samples.end(), {left, right});
    return samples;
  }

  ScriptedFileSystem files;
  ScriptedUserInterface ui;
  ScriptedWindowSystem windows;
  ScriptedWaveInput wave;
  SettingsPaths paths{u"/c/", u"/exe/", u"/c//voxa.ini", u"/"};
  // Members are built in the order of declaration and destroyed in reverse. file and capture take
  // the objects above them, so moving either one up would hand it something not yet built.
  SettingsFile file{files, ui, windows, paths};
  MeterSettings settings;
  LevelTable table;
  Steps steps;
  Capture capture{wave, ui, windows, file, settings, table, steps};
};

TEST_F(CoreCapture, StartQueuesThreeBlocksOverOrdinaryWindowsAndRecords) {
  capture.Start();
  EXPECT_EQ(wave.calls, (std::vector<std::string>{"check 0", "open 0", "queue", "queue", "queue", "start"}));
  EXPECT_EQ(windows.log, (std::vector<std::string>{"normalize", "restore"}));
  EXPECT_EQ(wave.Queued(), 3u);
  EXPECT_EQ(capture.Device(), wave.lastOpened);
  EXPECT_TRUE(ui.events.empty());
}

TEST_F(CoreCapture, ABlockRunsTheSevenStepsInOrderAndComesBackZeroed) {
  capture.Start();
  wave.calls.clear();
  ASSERT_TRUE(wave.Fill(Frames(3277, -1000)));
  EXPECT_EQ(wave.calls, (std::vector<std::string>{"take back", "calibration", "draw", "attach", "queue"}));
  ASSERT_EQ(steps.drawn.size(), 1u);
  // The calibration of -20 gives a divisor of 1.0, so the table is read at the sample's magnitude:
  // -1000 counts as 1000, and 3277 reaches the top value of 510. The third value is the mean of
  // the two levels.
  EXPECT_EQ(steps.drawn[0], (DisplayLevels{510, table[1000], (510 + table[1000]) / 2}));
  EXPECT_EQ(capture.Divisor(), 1.0);
  EXPECT_EQ(wave.Queued(), 3u);
  // The requeued block is the oldest again after two more: all zero.
  wave.Fill({});
  wave.Fill({});
  wave.calls.clear();
  // One frame fills the head of the block that held 3277 and -1000 before. Had it come back with
  // its old samples, 3277 would show as 510 again.
  ASSERT_TRUE(wave.Fill({100, 100}));
  EXPECT_EQ(steps.drawn.back(), (DisplayLevels{30, 30, 30})) << "only what was recorded is measured";
}

TEST_F(CoreCapture, MonoShowsTheMeanInEveryColumn) {
  settings.Stereo = false;
  capture.Start();
  wave.Fill(Frames(3277, 0));
  // The left level is 510 and the right 0, so the mean is 255.
  EXPECT_EQ(steps.drawn.back(), (DisplayLevels{255, 255, 255}));
}

// One failure: script arranges it on the wave input, and events are the boxes that must follow, in
// order. fileReset is read by the start test only.
struct FailureRow {
  const char* name;
  void (*script)(ScriptedWaveInput&);
  std::vector<Event> events;
  bool fileReset;
};

// A failed check or open has the device choice reset and the settings file written. A failure in
// queueing or starting comes after a successful open and leaves the file alone.
TEST_F(CoreCapture, EveryStartFailureShowsItsBoxesAndEnds) {
  const std::vector<FailureRow> rows = {
      {"format", [](ScriptedWaveInput& w) { w.checkResult = WaveResult::BadFormat; },
       {Box(u"Wave Format Error. Your soundcard may not be suitable for this program or there may be a "
            u"hardware problem.", kLevel), kReset, kEnd}, true},
      {"no device", [](ScriptedWaveInput& w) { w.checkResult = WaveResult::NoDevice; }, {kReset, kEnd}, true},
      {"open", [](ScriptedWaveInput& w) { w.openResult = WaveResult::InUse; },
       {Box(u"Soundcard not available, or input channel may be in use by another program.", kLevel), kReset, kEnd},
       true},
      {"ready", [](ScriptedWaveInput& w) { w.failQueueAt = 2, w.queueResult = QueueResult::NotReadied; },
       {Box(u"InPrepare error", kLevel), kEnd}, false},
      {"hand over", [](ScriptedWaveInput& w) { w.failQueueAt = 3, w.queueResult = QueueResult::NotHandedOver; },
       {Box(u"Add buffer error", kLevel), kEnd}, false},
      {"start", [](ScriptedWaveInput& w) { w.startResult = WaveResult::Failed; }, {Box(u"Start error", kLevel), kEnd},
       false},
  };
  for (const FailureRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A new wave input, new boxes and a new disk keep one row's failure out of the next.
    ScriptedWaveInput fresh;
    fresh.devices = wave.devices;
    row.script(fresh);
    ScriptedUserInterface boxes;
    ScriptedFileSystem disk;
    disk.folders.insert(u"/c");
    SettingsFile settingsFile(disk, boxes, windows, paths);
    Capture start(fresh, boxes, windows, settingsFile, settings, table, steps);
    EXPECT_THROW(start.Start(), ProcessEnded);
    EXPECT_EQ(boxes.events, row.events);
    // The disk starts without this file, so finding it proves that the settings were saved during
    // the failed start.
    EXPECT_EQ(disk.files.count(u"/c/voxa.ini") > 0, row.fileReset);
  }
}

TEST_F(CoreCapture, EveryBlockFailureShowsItsBoxAndEnds) {
  const std::vector<FailureRow> rows = {
      {"take back", [](ScriptedWaveInput& w) { w.takeBackResult = WaveResult::Failed; },
       {Box(u"In-UnPrepare error", kLevel), kEnd}, false},
      {"ready", [](ScriptedWaveInput& w) { w.queueResult = QueueResult::NotReadied; },
       {Box(u"In Prepare error 2", kProgramme), kEnd}, false},
      {"hand over", [](ScriptedWaveInput& w) { w.queueResult = QueueResult::NotHandedOver; },
       {Box(u"Add buffer error 2", kProgramme), kEnd}, false},
  };
  capture.Start();
  for (const FailureRow& row : rows) {
    SCOPED_TRACE(row.name);
    ui.Clear();
    row.script(wave);
    EXPECT_THROW(wave.Fill({}), ProcessEnded);
    EXPECT_EQ(ui.events, row.events);
    // The same capture runs through the rows, so both results go back to success; otherwise the
    // next row would also meet this one's failure.
    wave.takeBackResult = WaveResult::Ok;
    wave.queueResult = QueueResult::Queued;
  }
}

TEST_F(CoreCapture, ChoosingAnotherDeviceMovesEveryBlockOntoIt) {
  capture.Start();
  const WaveDevice old = capture.Device();
  capture.ChooseDevice(1, u"USB Mic");
  EXPECT_NE(capture.Device(), old);
  EXPECT_EQ(wave.open[capture.Device()].number, 1u);
  EXPECT_TRUE(wave.open[old].stopped);
  EXPECT_EQ(settings.DeviceIndex, 1);
  EXPECT_EQ(settings.DeviceName, u"USB Mic");
  wave.DeliverStopped();
  // Six is twice the three that Start queued, so the old device's blocks have moved over instead
  // of being lost, and it can then be closed.
  EXPECT_EQ(wave.Queued(capture.Device()), 6u);
  EXPECT_EQ(wave.Close(old), WaveResult::Ok);

  const size_t calls = wave.calls.size();
  capture.ChooseDevice(-1, u"");
  capture.ChooseDevice(1, u"USB Mic");
  EXPECT_EQ(wave.calls.size(), calls) << "no choice, or the same device: nothing reopens";
}

TEST_F(CoreCapture, DeviceNumbersFollowTheRunningDeviceOnly) {
  capture.Start();
  wave.Renumber(1);
  EXPECT_EQ(settings.DeviceIndex, 1);
  // A handle other than the running one: were it not ignored, the index would drop to 0.
  capture.DeviceNumberChanged(capture.Device() + 1, 0);
  EXPECT_EQ(settings.DeviceIndex, 1);
}

TEST_F(CoreCapture, TheStoredDeviceIsKeptOnlyWhereItsNameStillIs) {
  struct Row {
    std::vector<std::u16string> devices;
    std::u16string name;
    int32_t stored, chosen;
  } rows[] = {
      {{u"A", u"B", u"C"}, u"B", 1, 1},   {{u"A", u"C", u"B"}, u"B", 1, 0}, {{u"A", u"B"}, u"", 1, 0},
      {{u"A", u"B"}, u"B", 7, 0},         {{u"B"}, u"B", 0, 0},          {{u"B", u"X", u"B"}, u"B", 2, 2},
      {{u"B", u"B", u"X"}, u"B", 0, 1},
  };
  // In the second row B has moved from 1 to 2, and the choice still falls back to 0. An empty
  // stored name and a stored number past the end of the list, 7 with two devices, fall back as
  // well.
  for (const Row& row : rows) {
    wave.devices = row.devices;
    settings.DeviceName = row.name;
    settings.DeviceIndex = row.stored;
    capture.SelectInputDevice();
    EXPECT_EQ(settings.DeviceIndex, row.chosen) << ToUtf8(row.name) << " at " << row.stored;
  }
  EXPECT_EQ(wave.serverWaitMs, kLateServerMs);
  EXPECT_EQ(wave.serverWaitDevice, u"B");
}

}  // namespace
}  // namespace voxa
