#include "shell/command_line.h"

#include <gtest/gtest.h>

#include "shell/globals.h"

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
    EXPECT_EQ(ReadInteger(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
}

TEST(ReadCommandLine, TitleAndOffsets) {
  struct Case {
    QStringList arguments;
    QString title;
    int32_t x, y;
  } cases[] = {
      {{}, "", 0, 0},
      {{"Studio"}, "Studio", 0, 0},
      {{"Studio", "-20", "abc"}, "Studio", -20, 0},
      {{"Studio", "$10", " 7"}, "Studio", 16, 7},
      {{"Studio", "7px", "10"}, "Studio", 0, 10},
      {{"My Window", "", "-5", "ignored"}, "My Window", 0, -5},
  };
  for (const auto& c : cases) {
    TargetWindowTitle.clear();
    TargetOffsetX = TargetOffsetY = 0;
    ReadCommandLine(c.arguments);
    EXPECT_EQ(TargetWindowTitle, c.title) << c.arguments.join(',').toStdString();
    EXPECT_EQ(TargetOffsetX, c.x) << c.arguments.join(',').toStdString();
    EXPECT_EQ(TargetOffsetY, c.y) << c.arguments.join(',').toStdString();
  }
}
