// The level table and the pure steps of the measurement.
#include <gtest/gtest.h>

#include <vector>

#include "core/audio/levels.h"
#include "core/base/text.h"

namespace voxa {
namespace {

// Checks the path from a block of samples to the displayed levels one step at a time. FindPeaks
// takes each channel's largest magnitude, LevelIndex divides it by the calibration's divisor to
// get a table index, LevelTable turns that index into a level, and CombineLevels limits the pair
// and adds their mean. The steps share no state, so each test feeds its own numbers. The last
// tests cover the calibration text that is read in and the headroom text derived from it.
TEST(LevelTable, HoldsTheKnownValues) {
  LevelTable table;
  // Marks the entries first, so that one Build leaves alone can be told apart: -1 reads back as
  // -2, because an entry holds twice the level given.
  table.FillSegment(0, 4000, -1, -1);
  table.Build();
  // The first eight are where the line passes exactly through a half and the
  // accumulated step decides; the rest are sample points along the scale.
  const std::vector<std::pair<int, int>> expected = {
      {41, 12},   {123, 37},  {188, 66},  {236, 96},  {701, 266},  {797, 285},  {893, 304},
      {989, 323}, {0, 0},     {1, 0},     {2, 1},     {10, 3},     {49, 15},    {100, 30},
      {158, 48},  {164, 50},  {165, 51},  {203, 75},  {792, 284},  {1585, 392}, {1638, 398},
      {3170, 502}, {3276, 510}, {3277, 510}};
  for (const auto& [index, level] : expected) EXPECT_EQ(table[size_t(index)], level) << "index " << index;
  for (size_t i = 1; i <= kLevelTableTop; ++i) ASSERT_GE(table[i], table[i - 1]) << "index " << i;
  EXPECT_EQ(table[kLevelTableTop + 1], -2) << "nothing beyond the top is filled";
  // 10000 / 6.3096 is 1584.9, which rounds to index 1585.
  EXPECT_EQ(table.Lookup(10000, DivisorForCalibration(-4)), table[1585]);
}

TEST(LevelTable, SegmentEndingBeforeItsStartFillsNothing) {
  LevelTable table;
  table.FillSegment(0, 4000, 3, 3);
  // The end lies before the start, so both neighbours keep 6, twice the 3 filled above.
  table.FillSegment(20, 19, 0, 100);
  EXPECT_EQ(table[19], 6);
  EXPECT_EQ(table[20], 6);
  // Both ends are inclusive: equal ones still fill a single entry.
  table.FillSegment(30, 30, 5, 5);
  EXPECT_EQ(table[30], 10);
}

TEST(LevelIndex, RoundsTiesToEvenAndStopsAtTheTop) {
  struct Case {
    double cal;
    int32_t magnitude;
    int32_t index;
  } cases[] = {
      {0, 0, 0},        {0, 15, 2},       {0, 25, 2},        {0, 35, 4},      {0, 14, 1},
      {-20, 100, 100},  {-25, 100, 100},  {-60, 3277, 3277}, {-20, 32768, 3277},
      {6, 32768, 1642}, {-4, 10000, 1585},
  };
  // With divisor 10, 15 and 25 give 1.5 and 2.5, which both go to 2, while 35 gives 3.5 and goes
  // to 4. At divisor 1, 32768 would run past the table and stops at 3277.
  for (const Case& c : cases)
    EXPECT_EQ(LevelIndex(c.magnitude, DivisorForCalibration(c.cal)), c.index)
        << "cal " << c.cal << " magnitude " << c.magnitude;
  EXPECT_EQ(DivisorForCalibration(0), 10.0);
  EXPECT_EQ(DivisorForCalibration(-20), 1.0);
  // The divisor is 10 * 10^(cal / 20), but not less than 1: -25 would otherwise give 0.56.
  EXPECT_EQ(DivisorForCalibration(-25), 1.0);
  EXPECT_NEAR(DivisorForCalibration(-4), 6.3096, 1e-4);
  EXPECT_NEAR(DivisorForCalibration(6), 19.9526, 1e-4);
}

TEST(CombineLevels, KeepsLevelsInRangeAndAveragesForMono) {
  struct Case {
    int32_t left, right;
    bool stereo;
    DisplayLevels out;
  } cases[] = {
      {0, 0, true, {1, 1, 1}},         {510, 0, true, {510, 1, 255}},
      {300, 101, false, {200, 200, 200}}, {300, 101, true, {300, 101, 200}},
      {600, 600, true, {512, 512, 512}},
  };
  // Levels are kept within 1 to 512. Mono puts the mean on both sides: (300 + 101) / 2 is 200.5,
  // cut to 200.
  for (const Case& c : cases) {
    const DisplayLevels got = CombineLevels(c.left, c.right, c.stereo);
    EXPECT_EQ(got.left, c.out.left);
    EXPECT_EQ(got.right, c.out.right);
    EXPECT_EQ(got.mean, c.out.mean);
  }
}

TEST(FindPeaks, TakesMagnitudesOverTheMeasuredFramesOnly) {
  // 5808 bytes are 1452 frames of two 16-bit samples, low byte first.
  std::vector<uint8_t> block(5808, 0);
  auto put = [&](int frame, int channel, int16_t value) {
    const auto raw = static_cast<uint16_t>(value);
    block[4 * frame + 2 * channel] = static_cast<uint8_t>(raw & 0xFF);
    block[4 * frame + 2 * channel + 1] = static_cast<uint8_t>(raw >> 8);
  };
  put(0, 0, 300);
  put(1448, 0, -32768);
  put(700, 1, -1234);
  put(701, 1, 1233);
  put(1449, 1, 32767);  // among the last three frames: not read
  put(1451, 0, 32767);
  const ChannelPeaks peaks = FindPeaks(block.data());
  // The magnitude of -32768 does not fit in 16 signed bits, so the peak needs a wider type.
  EXPECT_EQ(peaks.left, 32768);
  EXPECT_EQ(peaks.right, 1234);
}

TEST(Calibration, ReadsNumbersInTheLocalesNotation) {
  const NumberFormat c;
  const NumberFormat german{u',', u'.', u'-', u'+'};
  struct Case {
    const char* text;
    const NumberFormat* locale;
    std::optional<double> value;
  } cases[] = {
      {" 0", &c, 0.0},         {"-4", &c, -4.0},       {"  -4.5  ", &c, -4.5},
      {"+6", &c, 6.0},         {"1e1", &c, 10.0},      {"-4,5", &german, -4.5},
      {"abc", &c, std::nullopt}, {"", &c, std::nullopt}, {"-4,5", &c, std::nullopt},
      {"1,000", &c, std::nullopt}, {"4 4", &c, std::nullopt}, {"inf", &c, std::nullopt},
      {"nan", &c, std::nullopt},
  };
  // Blanks around the number are accepted, blanks inside are not. The comma counts only as the
  // locale's decimal sign, so "1,000" is refused rather than read as a thousand.
  for (const Case& k : cases)
    EXPECT_EQ(ParseCalibration(Latin1(k.text), *k.locale), k.value) << k.text;
}

TEST(Calibration, HeadroomIsTheNegatedCalibrationInDecibels) {
  const NumberFormat c;
  struct Case {
    double cal;
    const char* text;
  } cases[] = {
      {-4, "4 dB"},    {0, "0 dB"},   {4, "-4 dB"},   {-3.25, "3.25 dB"},
      {-1.0 / 3, "0.333333333333333 dB"}, {-12345.5, "12345.5 dB"},
  };
  // Zero must not come out as "-0 dB", and a third is cut to 15 significant digits.
  for (const Case& k : cases) EXPECT_EQ(ToUtf8(HeadroomText(k.cal, c)), k.text) << k.cal;
  EXPECT_EQ(ToUtf8(HeadroomText(-4.5, NumberFormat{u',', u'.', u'-', u'+'})), "4,5 dB");
}

}  // namespace
}  // namespace voxa
