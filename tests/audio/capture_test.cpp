// Device selection, the start of capture with its error boxes and the
// settings file they reset, and moving capture to another device, in the
// whole program. The wave input's failures after the device opened, the
// handler's own failures and the device-number changes are the core's
// tables (tests/core/capture_test.cpp).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <functional>

#include "core/audio/levels.h"
#include "settings/form2.h"
#include "shell/globals.h"
#include "support/program_fixture.h"

namespace {

using Event = voxa::ScriptedUserInterface::Event;
using voxa::ScriptedWaveInput;
using voxa::WaveResult;

std::vector<std::u16string> Names(const QStringList& names) {
  std::vector<std::u16string> devices;
  for (const QString& name : names) devices.push_back(U(name));
  return devices;
}

// The title starts with a blank, and the event comparison is exact, so the blank is part of what
// is checked.
const std::u16string kLevel = u" Peak Level Meter Error";
const Event kFormatBox{Event::Message,
                       u"Wave Format Error. Your soundcard may not be suitable for this "
                       u"program or there may be a hardware problem.",
                       kLevel, {}};
const Event kBusyBox{Event::Message,
                     u"Soundcard not available, or input channel may be in use by "
                     u"another program.",
                     kLevel, {}};
const Event kResetBox{Event::Message,
                      u"The configured Input Device is not available and will be reset "
                      u"to the default.",
                      kLevel, {}};
const Event kEnd{Event::End, {}, {}, {}};

// One way for the wave input to fail, and the boxes it must bring.
struct FailureRow {
  const char* name;
  // Runs after the working defaults are set, so a row changes just the one answer that makes it
  // fail.
  std::function<void(ScriptedWaveInput&)> script;
  std::vector<Event> events;
};

class Capture : public ProgramFixture {
 protected:
  // Hands the blocks that a stop returned to the handler, as the wave input
  // does in later turns of the loop.
  void Dispatch() { waveIn.DeliverStopped(); }
};

// The stored index is kept when the name at that place matches. A name found elsewhere does not
// rescue a wrong index: index 5 with "C" in A, B, C gives 0, not 2. With equal names the last one
// wins, so A, B, A with index 0 and "A" gives 2.
TEST_F(Capture, SelectsTheStoredDeviceOnlyWhenItStillCarriesItsName) {
  struct Case {
    const char* name;
    QStringList devices;
    int32_t index;
    const char* stored;
    int32_t selected;
  };
  const Case cases[] = {
      {"one device", {"Mic"}, 3, "Mic", 0},
      {"index beyond the list", {"A", "B", "C"}, 5, "C", 0},
      {"name differs at the index", {"A", "B", "C"}, 1, "C", 0},
      {"same name twice: highest id", {"A", "B", "A"}, 0, "A", 2},
      {"empty name", {"A", "B"}, 1, "", 0},
      {"name matches", {"A", "B"}, 1, "B", 1},
      {"negative index", {"A", "B"}, -1, "A", 0},
      {"names compare exactly", {"A", "mic"}, 1, "Mic", 0},
      {"trailing blanks and controls are not part of a name", {"A", "Mic \x01 "}, 1, "Mic", 1},
      {"no device", {}, 2, "Mic", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    waveIn.devices = Names(c.devices);
    MeterSettings.DeviceIndex = c.index;
    MeterSettings.DeviceName = U(QString::fromLatin1(c.stored));
    SelectInputDevice();
    EXPECT_EQ(MeterSettings.DeviceIndex, c.selected);
    // The fall back to device 0 changes the index alone; the stored name stays as it was, even
    // where it matches nothing.
    EXPECT_EQ(Q(MeterSettings.DeviceName), QString::fromLatin1(c.stored)) << "the name is kept";
  }
  EXPECT_TRUE(ui.events.empty());
}

TEST_F(Capture, LateServerIsWaitedForBeforeTheStoredDeviceIsChecked) {
  // The list is empty until the server has been waited for. A check made against the empty list
  // would drop the index to 0, as the "no device" case above shows.
  waveIn.devices = {};
  waveIn.devicesOnceServerAnswers = std::vector<std::u16string>{u"Default", u"Mic"};
  MeterSettings.DeviceIndex = 1;
  MeterSettings.DeviceName = U(QStringLiteral("Mic"));
  SelectInputDevice();
  EXPECT_EQ(MeterSettings.DeviceIndex, 1) << "a device that is only not there yet is kept";
  // The bounds leave the exact wait free: long enough for a slow login, and short enough that a
  // machine without a server still starts.
  EXPECT_GE(waveIn.serverWaitMs, 2000) << "a server started at login needs a few seconds";
  EXPECT_LE(waveIn.serverWaitMs, 10000);
}

TEST_F(Capture, DeviceNamesAreWholeUpToANul) {
  // The explicit length of 10 keeps the null and the text behind it in the string; built from the
  // bare literal, it would end at "Line" and the cut would not be exercised.
  waveIn.devices = {u"Monitor of a very long output device name indeed", std::u16string(u"Line\0junk\t", 10)};
  const QStringList names = InputDeviceNames();
  ASSERT_EQ(names.size(), 2);
  EXPECT_EQ(names[0], QStringLiteral("Monitor of a very long output device name indeed"));
  EXPECT_EQ(names[1], QStringLiteral("Line"));
}

TEST_F(Capture, StartQueuesThreeBlocksAndRecords) {
  ASSERT_TRUE(Start());
  EXPECT_TRUE(ui.events.empty());
  // The order matters as much as the calls: the format is checked before the device is opened, and
  // all three blocks are queued before recording starts, so the device has somewhere to put its
  // first samples.
  const std::vector<std::string> calls = {"check 0", "open 0", "queue", "queue", "queue", "start"};
  EXPECT_EQ(waveIn.calls, calls);
  EXPECT_EQ(waveIn.Queued(), 3u);
  EXPECT_EQ(CaptureDevice(), waveIn.lastOpened);
  for (voxa::WaveBlock* block : waveIn.open[CaptureDevice()].queued) {
    // 1452 frames of two channels at two bytes a sample: 1452 * 2 * 2 = 5808.
    EXPECT_EQ(block->data.size(), 5808u);
    EXPECT_EQ(block->bytesRecorded, 0u);
    EXPECT_EQ(block->frontEnd, 0u);
  }
}

TEST_F(Capture, DeviceThatCannotBeUsedIsResetAndTheProgramEnds) {
  // A bad format and a busy device bring a box of their own before the reset box; a missing device
  // and any other query error bring the reset box alone. Each row ends the program.
  const FailureRow cases[] = {
      {"format not supported", [](ScriptedWaveInput& w) { w.checkResult = WaveResult::BadFormat; },
       {kFormatBox, kResetBox, kEnd}},
      {"no input device", [](ScriptedWaveInput& w) { w.devices.clear(); }, {kResetBox, kEnd}},
      {"other query error", [](ScriptedWaveInput& w) { w.checkResult = WaveResult::Failed; }, {kResetBox, kEnd}},
      {"device busy", [](ScriptedWaveInput& w) { w.openResult = WaveResult::InUse; }, {kBusyBox, kResetBox, kEnd}},
  };
  for (const FailureRow& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh input drops the previous row's script and call list, so failures do not add up from
    // row to row.
    waveIn = ScriptedWaveInput{};
    waveIn.devices = {u"Mic", u"Line"};
    ui.Clear();
    // The file starts with device 1, so finding Device=0 afterwards proves that the reset was
    // written and not merely left over.
    WriteIni(QStringLiteral("[Input]\nDevice Name=Line\nDevice=1\n"));
    c.script(waveIn);
    EXPECT_FALSE(Start());
    EXPECT_EQ(ui.events, c.events);
    const QString ini = ReadIni();
    EXPECT_TRUE(ini.contains(QStringLiteral("Device=0"))) << ini.toStdString();
    EXPECT_FALSE(ini.contains(QStringLiteral("Device=1"))) << ini.toStdString();
  }
}

TEST_F(Capture, FailedWriteDuringTheResetLeavesStartWithoutEndingTheProgram) {
  // Without its folder the settings file cannot be written, which makes the reset itself fail
  // after its box was shown.
  makeSettingsFolder = false;
  waveIn.checkResult = WaveResult::BadFormat;
  EXPECT_TRUE(Start()) << "the program goes on";
  // There is no end event here: the write error takes its place, and Start still reports true.
  const std::vector<Event> expected = {
      kFormatBox, kResetBox,
      {Event::Error, U(QStringLiteral("Unable to write to ") + IniPath() + u'.'), U(kApplicationTitle), {}}};
  EXPECT_EQ(ui.events, expected);
  EXPECT_EQ(std::count(waveIn.calls.begin(), waveIn.calls.end(), "open 0"), 0)
      << "nothing after the reset runs";
}

class DeviceChange : public Capture {
 protected:
  // Capture already runs on "Mic" when a test begins, and the start's events are cleared, so the
  // tests see just what the change of device causes.
  void SetUp() override {
    Capture::SetUp();
    waveIn.devices = {u"Mic", u"Line"};
    ASSERT_TRUE(Start());
    // The program fills the list; the user picks from it.
    Form2->Model().ComboBox1.SetItems({u"Mic", u"Line"});
    MeterSettings.DeviceName = U(QStringLiteral("Mic"));
    ui.Clear();
    // At -20 dB the divisor is 1, so a sample's value is its index in the level table.
    Form2->Edit1->setText(QStringLiteral("-20"));
  }
};

TEST_F(DeviceChange, OldBlocksAreMeasuredOnceAndRequeuedOnTheNewDevice) {
  const voxa::WaveDevice old = CaptureDevice();
  // Mark the old device's last block so its measurement shows.
  voxa::WaveBlock* last = waveIn.open[old].queued.back();
  // The data is bytes, so this sets the low byte of the first left sample: a peak of 100, which
  // the table turns into level 30.
  last->data[0] = 100;
  waveIn.calls.clear();

  Form2->ComboBox1->setCurrentIndex(1);
  Form2->Model().FormClose();

  EXPECT_NE(CaptureDevice(), old);
  // Device numbers follow the list, so entry 1, "Line", must be the one opened.
  EXPECT_EQ(waveIn.open[CaptureDevice()].number, 1u);
  EXPECT_EQ(MeterSettings.DeviceIndex, 1);
  EXPECT_EQ(Q(MeterSettings.DeviceName), QStringLiteral("Line"));
  EXPECT_TRUE(waveIn.open[old].stopped);
  EXPECT_TRUE(waveIn.open[old].closed) << "the old device is released once its blocks are back";

  // The stopped blocks reach the handler only now, after the new device is already in place, which
  // is why they are queued there and not on the old one.
  Dispatch();
  EXPECT_EQ(std::count(waveIn.calls.begin(), waveIn.calls.end(), "take back"), 3);
  // The three blocks of the old device join the three that the new one was started with.
  EXPECT_EQ(waveIn.Queued(CaptureDevice()), 6u);
  EXPECT_EQ(Form1->Model().peakL, 30) << "the last old block was measured last";
  EXPECT_TRUE(ui.events.empty());

  // 2904 samples are 1452 stereo frames, one full block. The handler queues it again, so the count
  // below stays at 6.
  ASSERT_TRUE(waveIn.Fill(std::vector<int16_t>(2904, 1000)));
  EXPECT_EQ(Form1->Model().peakL, LevelTable[1000]);
  EXPECT_EQ(waveIn.Queued(CaptureDevice()), 6u);
}

TEST_F(DeviceChange, SameDeviceRestartsNothingButTakesTheEntrysText) {
  Form2->Model().ComboBox1.SetItems({u"Mic (renamed)", u"Line"});
  Form2->ComboBox1->setCurrentIndex(0);
  // Cleared just before the dialog closes, so an empty list afterwards proves that the device was
  // neither stopped nor opened again.
  waveIn.calls.clear();
  Form2->Model().FormClose();
  EXPECT_TRUE(waveIn.calls.empty());
  EXPECT_EQ(MeterSettings.DeviceIndex, 0);
  EXPECT_EQ(Q(MeterSettings.DeviceName), QStringLiteral("Mic (renamed)"));
}

TEST_F(DeviceChange, NoEntrySelectedKeepsTheDevice) {
  // An index of -1 means no selection; it must not be stored as a device number or used to look up
  // a name.
  Form2->ComboBox1->setCurrentIndex(-1);
  waveIn.calls.clear();
  const voxa::WaveDevice before = CaptureDevice();
  Form2->Model().FormClose();
  EXPECT_TRUE(waveIn.calls.empty());
  EXPECT_EQ(CaptureDevice(), before);
  EXPECT_EQ(MeterSettings.DeviceIndex, 0);
  EXPECT_EQ(Q(MeterSettings.DeviceName), QStringLiteral("Mic"));
}

TEST_F(DeviceChange, NewDeviceFailingWithAnUnwritableFileLeavesTheMeterQuiet) {
  // With the folder gone the reset cannot be saved, so the failure leaves FormClose as an
  // exception after both boxes, with no end event.
  QDir(SettingsDir()).removeRecursively();
  const voxa::WaveDevice old = CaptureDevice();
  waveIn.openResult = WaveResult::InUse;
  Form2->ComboBox1->setCurrentIndex(1);
  EXPECT_THROW(Form2->Model().FormClose(), voxa::ProgramError);
  EXPECT_EQ(ui.events, (std::vector<Event>{kBusyBox, kResetBox}));
  // The open failed, so the old handle stays the current one. It is stopped but not closed, and
  // can still take its blocks back.
  EXPECT_EQ(CaptureDevice(), old);
  EXPECT_FALSE(waveIn.open[old].closed);
  // The returned blocks go back to the stopped old device without a box.
  Dispatch();
  EXPECT_EQ(ui.events.size(), 2u);
  EXPECT_EQ(waveIn.Queued(old), 3u);
}

}  // namespace
