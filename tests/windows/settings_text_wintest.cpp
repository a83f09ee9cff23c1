// The settings file's text, whichever way a Windows editor saved it.
#include "windows/settings_text.h"

#include <gtest/gtest.h>

using namespace win;
using namespace std::string_literals;

TEST(SettingsText, ReadsUtf16WithAByteOrderMarkAsTheSameText) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"[Input]\r\nDevice=1\r\n", "[Input]\r\nDevice=1\r\n"},  // the program's own
      {"\xEF\xBB\xBF[Form]\r\n", "[Form]\r\n"},
      {"\xFF\xFE[\0F\0]\0\r\0\n\0"s, "[F]\r\n"},
      {"\xFE\xFF\0[\0F\0]"s, "[F]"},
      // Non-ASCII: "Größe" and a character outside the basic plane.
      {"\xFF\xFEG\0r\0\xF6\0\xDF\0" "e\0=\0\x3D\xD8\x00\xDE"s, "Gr\xC3\xB6\xC3\x9F" "e=\xF0\x9F\x98\x80"},
      {"\xFF\xFEx\0y"s, "x"},                              // a last odd byte
      // Surrogates without partners, as a stored password holds them.
      {"\xFF\xFE\x3D\xD8x\0\x00\xDC"s, "\xED\xA0\xBDx\xED\xB0\x80"},
      {"\xFF\xFE"s, ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsText(c.bytes), c.text);
}
