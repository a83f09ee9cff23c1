/*
 * Checks how integer texts are read and how program arguments become a window title with two
 * offsets, where a refused integer gives no value but a refused offset counts as 0.
 */
#include "core/settings/command_line.h"

#include <gtest/gtest.h>

#include "core/base/integer_text.h"
#include "core/base/text.h"

namespace voxa {
namespace {

// Hexadecimal digits fill the 32 bits as they are, so $FFFFFFFF is -1, while decimal 2147483648 is
// one too large and gives no value. Leading blanks pass; a trailing blank does not.
TEST(ReadInteger, PlatformRules) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"7", 7},          {" 7", 7},          {"   -20", -20},     {"+5", 5},
      {"$10", 16},       {"x1f", 31},        {"X1F", 31},        {"0x64", 100},
      {"0X64", 100},     {"-$10", -16},      {"$FFFFFFFF", -1},  {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},            {"2147483648", {}}, {"$100000000", {}},
      {"7px", {}},       {"abc", {}},        {"", {}},           {"  ", {}},
      {"7 ", {}},        {"-", {}},          {"$", {}},          {"0x", {}},
      {"1.5", {}},       {"\t7", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadInteger(FromUtf8(c.text)), c.value) << '"' << c.text << '"';
}

TEST(ReadCommandLine, TitleAndOffsets) {
  struct Case {
    std::vector<std::u16string> arguments;
    std::u16string title;
    int32_t x, y;
  } cases[] = {
      {{}, u"", 0, 0},
      {{u"Studio"}, u"Studio", 0, 0},
      {{u"Studio", u"-20", u"abc"}, u"Studio", -20, 0},
      {{u"Studio", u"$10", u" 7"}, u"Studio", 16, 7},
      {{u"Studio", u"7px", u"10"}, u"Studio", 0, 10},
      {{u"My Window", u"", u"-5", u"ignored"}, u"My Window", 0, -5},
  };
  for (const auto& c : cases) {
    TargetWindow target;
    ReadCommandLine(c.arguments, target);
    const std::string shown = c.arguments.empty() ? "" : ToUtf8(c.arguments[0]);
    EXPECT_EQ(target, (TargetWindow{c.title, c.x, c.y})) << shown;
  }
}

// Starts from a filled target, since an empty one could not show whether it was left alone or
// cleared.
TEST(ReadCommandLine, NoArgumentsLeaveTheTargetAsItWas) {
  TargetWindow target{u"Kept", 3, 4};
  ReadCommandLine({}, target);
  EXPECT_EQ(target, (TargetWindow{u"Kept", 3, 4}));
}

}  // namespace
}  // namespace voxa
