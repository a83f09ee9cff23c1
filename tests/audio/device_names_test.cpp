// Device names from the sound server's descriptions to the setup dialog's
// list, the device chosen there, the name stored and the device found again
// at the next start.
#include <gtest/gtest.h>

#include <QFile>

#include "core/audio/device_names.h"
#include "settings/form2.h"
#include "settings/form2_input.h"
#include "support/program_fixture.h"

namespace {

using namespace form2_input;

// Runs the whole program with its settings file, so a name can be followed from the source's
// description to the file and back.
class DeviceNames : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    ASSERT_TRUE(Start());
    ui.Clear();
  }

  // Reads the name from the file itself, not from the settings in memory. The 12 is the length of
  // "Device Name=", so what follows is the name alone.
  QString StoredName() const {
    for (const QString& line : ReadIni().split(u'\n'))
      if (line.startsWith(QLatin1String("Device Name="))) return line.mid(12);
    return QStringLiteral("(none)");
  }
};

TEST_F(DeviceNames, ListSelectionAndStoredNameAgree) {
  const QString stem = QStringLiteral("Studio Interface Microphone Channel Pair ");
  struct Label {
    QString description, name;
  };
  // Control characters turn into blanks and trailing blanks are cut, so "Front  \x01" becomes
  // "Front". Equality is judged after that: "Mic" and "Mic\t" clash, and both get their source
  // name in brackets. An empty description is replaced by the source name.
  const struct Row {
    const char* what;
    std::vector<Label> sources;
    QStringList entries;
    int chosen;
  } rows[] = {
      {"long names differing after the 40th character",
       {{"Built-in Audio", "alsa_input.pci"}, {stem + "Left", "usb.left"}, {stem + "Right", "usb.right"}},
       {"Built-in Audio", stem + "Left", stem + "Right"},
       2},
      {"equal descriptions",
       {{"USB Microphone", "alsa_input.usb-0a"}, {"USB Microphone", "alsa_input.usb-0b"}, {"Line", "line"}},
       {"USB Microphone (alsa_input.usb-0a)", "USB Microphone (alsa_input.usb-0b)", "Line"},
       1},
      {"control characters",
       {{"Line\tIn\nRear\r", "rear"}, {"Front  \x01", "front"}},
       {"Line In Rear", "Front"},
       0},
      {"descriptions equal once cleaned",
       {{"Mic", "mic.a"}, {"Mic\t", "mic.b"}},
       {"Mic (mic.a)", "Mic (mic.b)"},
       1},
      {"no description", {{"", "alsa_input.hdmi"}, {"Mic", "mic"}}, {"alsa_input.hdmi", "Mic"}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<voxa::SourceLabel> labels;
    for (const Label& label : row.sources) labels.push_back({U(label.description), U(label.name)});
    // The list goes through the same function that makes real names distinct, so the dialog shows
    // its result and not text prepared here.
    waveIn.devices = voxa::DistinctDeviceNames(labels);
    MeterSettings.DeviceIndex = row.chosen == 0 ? 1 : 0;  // the choice is a change
    // The entries are read while the dialog is open, before the choice is made and confirmed with
    // the button.
    ASSERT_TRUE(RightClickAndRun([&] {
      QStringList items;
      for (int i = 0; i < Form2->ComboBox1->count(); ++i) items << Form2->ComboBox1->itemText(i);
      EXPECT_EQ(items, row.entries);
      Form2->ComboBox1->setCurrentIndex(row.chosen);
      Click(Form2->Button1);
    }));
    EXPECT_EQ(MeterSettings.DeviceIndex, row.chosen);
    EXPECT_EQ(Q(MeterSettings.DeviceName), row.entries[row.chosen]);
    EXPECT_EQ(StoredName(), row.entries[row.chosen]);
    // The next start compares the stored name with the list and keeps the device.
    MeterSettings = voxa::MeterSettings{};
    // The settings were emptied just above, so the index and name compared from here on can only
    // come from the file.
    LoadSettings();
    SelectInputDevice();
    EXPECT_EQ(MeterSettings.DeviceIndex, row.chosen);
    EXPECT_EQ(InputDeviceNames(), row.entries);
  }
  // Checked once after all rows: none of the choices or reloads brought up a message box.
  EXPECT_TRUE(ui.Of(voxa::ScriptedUserInterface::Event::Message).empty());
}

}  // namespace
