// Device names as the program lists, stores and compares them.
#include <gtest/gtest.h>

#include "core/audio/device_names.h"
#include "core/platform/scripted_wave_input.h"

namespace voxa {
namespace {

TEST(CleanDeviceName, StopsAtNulBlanksControlsAndDropsTrailingBlanks) {
  EXPECT_EQ(CleanDeviceName(u"Mic\tArray\r\n  "), u"Mic Array");
  // The length of 8 carries the text past its NUL; without it the string would end at USB before
  // CleanDeviceName saw the rest.
  EXPECT_EQ(CleanDeviceName(std::u16string(u"USB\0junk", 8)), u"USB");
  // The control U+0085 becomes a blank, while the no-break space U+00A0 stays, even at the end.
  EXPECT_EQ(CleanDeviceName(u"  Line\u0085In\u00a0"), u"  Line In\u00a0");
}

// A description that occurs once stays bare, and an empty one gives way to its source's name.
TEST(DistinctDeviceNames, SameDescriptionsTellTheirSourcesApart) {
  const std::vector<SourceLabel> sources = {
      {u"Built-in Audio", u"alsa_input.pci"}, {u"Built-in Audio", u"alsa_input.usb"},
      {u"", u"bare.source"}, {u"Headset\n", u"bt"}};
  EXPECT_EQ(DistinctDeviceNames(sources),
            (std::vector<std::u16string>{u"Built-in Audio (alsa_input.pci)", u"Built-in Audio (alsa_input.usb)",
                                         u"bare.source", u"Headset"}));
}

TEST(InputDeviceNames, CleansWhatTheWaveInputGives) {
  ScriptedWaveInput wave;
  wave.devices = {u"Default \r\n", u"USB"};
  EXPECT_EQ(InputDeviceNames(wave), (std::vector<std::u16string>{u"Default", u"USB"}));
}

}  // namespace
}  // namespace voxa
