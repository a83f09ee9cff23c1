
#include <gtest/gtest.h>

#include "display_fixture.h"

namespace {

constexpr uint32_t kDark = 0x111111;

class BarsTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    FrameBitmap.SetSize(200, 290);
  }
  static uint32_t At(const TBitmap32& b, int x, int y) { return b.Pixel(x, y) & 0xFFFFFF; }

  // The display surface as Image1 after a picture of this size at 100 %,
  // filled with a colour the meter never draws.
  void Surface(int width, int height) {
    Form1->Image1->resize(width, height);
    Form1->Model().Image1.Width = width;
    Form1->Model().Image1.Height = height;
    DisplayFixture::Surface().SetSize(width, height);
    DisplayFixture::Surface().FillRect(0, 0, width, height, kMarker);
  }
  static constexpr uint32_t kMarker = 0xFF123456;
};

// Which segment of a column a frame row shows, counted from the base row
// outwards; -1 for the gaps and the rows beyond the column.
int BlendedSegment(int row) {
  if (row >= 20 && row < 150) return (149 - row) % 12 < 10 ? (149 - row) / 12 : -1;
  if (row >= 152 && row < 282) return (row - 152) % 12 < 10 ? (row - 152) / 12 : -1;
  return -1;
}

TEST_F(BarsTest, BlendedColumnLightsInnermostPairsInRedSteps) {
  struct Case {
    int level, litPairs;
  } cases[] = {{-30, 0}, {4, 0}, {5, 1}, {11, 1}, {12, 2}, {23, 2}, {24, 3}, {119, 10}, {120, 11},
               {1000, 11}};
  for (const auto& c : cases) {
    FrameBitmap = TBitmap32();
    FrameBitmap.SetSize(200, 290);
    DrawColumn(c.level, 80);
    for (int y = 0; y < 290; ++y)
      for (int x = 0; x < 200; ++x) {
        const int segment = x >= 80 && x < 116 ? BlendedSegment(y) : -1;
        uint32_t expected = 0;
        if (segment >= 0)
          expected = segment < c.litPairs ? uint32_t(255 - 11 * segment) << 16 : kDark;
        ASSERT_EQ(At(FrameBitmap, x, y), expected)
            << "level " << c.level << " at " << x << "," << y;
      }
  }
}

TEST_F(BarsTest, BlendedStepsTruncateTowardZero) {
  // Red rises towards TopColor: (48 - 240) / 22 is -8, not -9.
  MeterSettings.BaseColor = 0xFF3080F0;
  MeterSettings.TopColor = 0xFFF00010;
  DrawColumn(200, 16);
  EXPECT_EQ(At(FrameBitmap, 16, 145), 0x3080F0u);        // pair 0 is BaseColor
  EXPECT_EQ(At(FrameBitmap, 51, 157 + 12 * 10), 0x801C28u);  // pair 10: 48+80, 128-100, 240-200
  EXPECT_EQ(At(FrameBitmap, 16, 145 - 12 * 3), 0x4862B4u);   // pair 3: 48+24, 128-30, 240-60
}

TEST_F(BarsTest, PlainColumnStacksFromBaseRowAndNeverShowsTopColor) {
  MeterSettings.Blend = false;
  MeterSettings.BaseColor = 0xFF00C0FF;
  MeterSettings.TopColor = 0xFF00FF00;
  struct Case {
    int level, litSegments;
  } cases[] = {{4, 0}, {5, 1}, {9, 1}, {10, 2}, {19, 2}, {150, 16}, {500, 16}};
  for (const auto& c : cases) {
    FrameBitmap = TBitmap32();
    FrameBitmap.SetSize(200, 290);
    DrawColumn(c.level, 144);
    for (int y = 0; y < 290; ++y)
      for (int x = 0; x < 200; ++x) {
        uint32_t expected = 0;
        if (x >= 144 && x < 180 && y < 160)
          expected = (159 - y) / 10 < c.litSegments ? 0x00C0FFu : kDark;
        ASSERT_EQ(At(FrameBitmap, x, y), expected)
            << "level " << c.level << " at " << x << "," << y;
      }
  }
}

TEST_F(BarsTest, DrawMeterGivesCentreAndOuterColumnsTheirLevels) {
  Surface(200, 290);
  // Centre gets peakM div 3 = 5 (lit); left 75 div 3 - 20 = 5 (lit); right
  // 74 div 3 - 20 = 4 (dark).
  DrawMeter(75, 74, 15);
  EXPECT_EQ(At(FrameBitmap, 80, 145), 0xFF0000u);
  EXPECT_EQ(At(FrameBitmap, 16, 145), 0xFF0000u);
  EXPECT_EQ(At(FrameBitmap, 144, 145), kDark);
  EXPECT_EQ(At(FrameBitmap, 80, 133), kDark);
  // The frame reached the display.
  for (int y = 0; y < 290; y += 7)
    for (int x = 0; x < 200; x += 3)
      ASSERT_EQ(At(DisplayFixture::Surface(), x, y), At(FrameBitmap, x, y)) << x << "," << y;
  DrawMeter(75, 75, 14);  // centre 14 div 3 = 4: dark again
  EXPECT_EQ(At(DisplayFixture::Surface(), 80, 145), kDark);
  EXPECT_EQ(At(DisplayFixture::Surface(), 144, 145), 0xFF0000u);
  CatchUpFrame();
  EXPECT_EQ(At(FrameBitmap, 80, 145), kDark);
  EXPECT_EQ(At(FrameBitmap, 144, 145), 0xFF0000u);
}

TEST_F(BarsTest, AnUnchangedMeterIsNotDrawnAgainUntilSomethingCoversIt) {
  Surface(200, 290);
  DrawMeter(300, 300, 300);
  const uint64_t drawn = DisplayFixture::Surface().Generation();
  // Painting the window only reads the display.
  QImage screen(200, 290, QImage::Format_RGB32);
  Form1->Image1->render(&screen);
  EXPECT_EQ(screen.pixel(80, 145) & 0xFFFFFF, 0xFF0000u);
  DrawMeter(300, 300, 300);
  EXPECT_EQ(DisplayFixture::Surface().Generation(), drawn) << "same levels, nothing repainted";

  // Whatever covers the meter (here the background's colour over the whole
  // surface) brings it back with the next buffer, even at the same levels.
  DisplayFixture::Surface().FillRect(0, 0, 200, 290, kMarker);
  DrawMeter(300, 300, 300);
  EXPECT_EQ(At(DisplayFixture::Surface(), 80, 145), 0xFF0000u);
  // So does a change of anything the frame depends on.
  MeterSettings.BaseColor = 0xFF00FF00;
  DrawMeter(300, 300, 300);
  EXPECT_EQ(At(DisplayFixture::Surface(), 80, 145), 0x00FF00u);
}

TEST_F(BarsTest, ChangingTheDrawingModeRedrawsTheWholeFrame) {
  // The next buffer after a change in the dialog shows every segment in the
  // new mode, exactly as a frame drawn from scratch, also at steady levels.
  struct Case {
    const char* change;
    void (*apply)(voxa::MeterSettings&);
  } cases[] = {
      {"blended to plain", [](voxa::MeterSettings& s) { s.Blend = false; }},
      {"plain to blended", [](voxa::MeterSettings& s) { s.Blend = true; }},
      {"base colour", [](voxa::MeterSettings& s) { s.BaseColor = 0xFF00A0FF; }},
      {"top colour", [](voxa::MeterSettings& s) { s.TopColor = 0xFFFFFF00; }},
      {"blocks", [](voxa::MeterSettings& s) { s.Blocks = !s.Blocks; }},
  };
  Surface(200, 290);
  const int levels[][3] = {{510, 300, 400}, {150, 60, 90}};
  for (const auto& c : cases) {
    for (const auto& l : levels) DrawMeter(l[0], l[1], l[2]);
    c.apply(MeterSettings);
    DrawMeter(150, 60, 90);
    TBitmap32 whole;
    whole.SetSize(200, 290);
    std::swap(whole, FrameBitmap);
    DrawColumn(90 / 3, 80);
    DrawColumn(150 / 3 - 20, 16);
    DrawColumn(60 / 3 - 20, 144);
    std::swap(whole, FrameBitmap);
    ASSERT_TRUE(FrameBitmap.Pixels() == whole.Pixels()) << c.change;
    // The display is as large as the frame here.
    ASSERT_TRUE(DisplayFixture::Surface().Pixels() == whole.Pixels()) << c.change << ": the display";
  }
}

TEST_F(BarsTest, MetersDrawnPieceByPieceMatchAWholeFrame) {
  // Between buffers only the segments that changed are drawn and shown; what
  // is on the display must still be exactly the whole frame, at any scale.
  struct Case {
    int percent, meterSize, hpos, vpos;
    bool blend;
  } cases[] = {{100, 100, 0, 0, true}, {150, 50, 0, 0, true}, {75, 100, 30, -20, true},
               {250, 200, 0, 0, false}, {100, 100, 130, 0, true}, {30, 20, 0, 10, false}};
  const int levels[][3] = {{1, 1, 1},       {510, 300, 400}, {120, 510, 200}, {75, 74, 15},
                           {300, 300, 300}, {14, 510, 11},   {510, 510, 510}, {200, 90, 140}};
  for (const Case& c : cases) {
    MeterSettings.WindowSizePercent = c.percent;
    MeterSettings.MeterSize = c.meterSize;
    MeterSettings.Hpos = c.hpos;
    MeterSettings.Vpos = c.vpos;
    MeterSettings.Blend = c.blend;
    Surface(512 * c.percent / 100, 512 * c.percent / 100);
    for (int round = 0; round < 3; ++round) {
      for (const auto& l : levels) DrawMeter(l[0] + round, l[1], l[2] - round);
      // The frame itself holds exactly the last levels' columns.
      CatchUpFrame();
      TBitmap32 whole;
      whole.SetSize(200, 290);
      std::swap(whole, FrameBitmap);
      DrawColumn((140 - round) / 3, 80);
      DrawColumn((200 + round) / 3 - 20, 16);
      DrawColumn(90 / 3 - 20, 144);
      std::swap(whole, FrameBitmap);
      ASSERT_TRUE(FrameBitmap.Pixels() == whole.Pixels()) << c.percent << "% round " << round << ": the frame";
      const std::pmr::vector<uint32_t> pieces = DisplayFixture::Surface().Pixels();
      ShowFrame();
      ASSERT_TRUE(pieces == DisplayFixture::Surface().Pixels())
          << c.percent << "% size " << c.meterSize << " round " << round;
    }
  }
}

TEST_F(BarsTest, ShowFramePlacesTheMeterRectangle) {
  struct Case {
    const char* name;
    int surfaceW, surfaceH, windowPercent, meterSize, hpos, vpos;
    QRect meter;  // unclipped
  } cases[] = {
      {"centred one to one", 512, 512, 100, 100, 0, 0, {156, 111, 200, 290}},
      {"half meter in a 150 % window", 768, 768, 150, 50, 0, 0, {309, 275, 150, 217}},
      {"negative offsets truncate toward zero", 768, 768, 150, 100, -5, -3, {227, 170, 300, 435}},
      {"surface narrower than the meter", 151, 281, 100, 100, 0, 0, {-24, -4, 200, 290}},
      {"moved right and up", 512, 512, 100, 100, 30, 40, {186, 71, 200, 290}},
      {"cut at the right edge", 512, 512, 100, 100, 300, 0, {456, 111, 200, 290}},
      {"beyond the right edge", 512, 512, 100, 100, 1000, 0, {1156, 111, 200, 290}},
      {"far above", 512, 512, 100, 100, 0, 5000, {156, -4889, 200, 290}},
  };
  // A frame whose every pixel says where it came from.
  for (int y = 0; y < 290; ++y)
    for (int x = 0; x < 200; ++x) FrameBitmap.FillRect(x, y, x + 1, y + 1, 0xFF000000u | (x << 12) | y);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface(c.surfaceW, c.surfaceH);
    MeterSettings.WindowSizePercent = c.windowPercent;
    MeterSettings.MeterSize = c.meterSize;
    MeterSettings.Hpos = c.hpos;
    MeterSettings.Vpos = c.vpos;
    ShowFrame();
    const QRect visible = c.meter & QRect(0, 0, c.surfaceW, c.surfaceH);
    QRect drawn;
    for (int y = 0; y < c.surfaceH; ++y)
      for (int x = 0; x < c.surfaceW; ++x)
        if (DisplayFixture::Surface().Pixel(x, y) != kMarker) drawn |= QRect(x, y, 1, 1);
    EXPECT_EQ(drawn, visible);
    if (c.meter.size() == QSize(200, 290)) {
      for (int y = visible.top(); y <= visible.bottom(); ++y)
        for (int x = visible.left(); x <= visible.right(); ++x)
          ASSERT_EQ(At(DisplayFixture::Surface(), x, y),
                    At(FrameBitmap, x - c.meter.x(), y - c.meter.y()))
              << x << "," << y;
    }
  }
}

TEST_F(BarsTest, ScaledFrameKeepsFlatColoursExact) {
  FrameBitmap.FillRect(0, 0, 200, 290, 0xFF336699);
  struct Case {
    int windowPercent, meterSize;
  } cases[] = {{100, 50}, {250, 200}, {30, 20}, {100, 137}, {100, 100000}};
  for (const auto& c : cases) {
    Surface(512, 512);
    MeterSettings.WindowSizePercent = c.windowPercent;
    MeterSettings.MeterSize = c.meterSize;
    ShowFrame();
    int drawn = 0;
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 512; ++x) {
        const uint32_t p = DisplayFixture::Surface().Pixel(x, y);
        if (p == kMarker) continue;
        ++drawn;
        ASSERT_EQ(p, 0xFF336699u) << c.windowPercent << "/" << c.meterSize << " at " << x << "," << y;
      }
    EXPECT_GT(drawn, 0) << c.windowPercent << "/" << c.meterSize;
  }
}

TEST_F(BarsTest, ShrunkColumnsKeepTheirColour) {
  // At half size a lit segment (10 rows) becomes 5 rows; its middle keeps
  // the lit colour, so the meter does not fade when made smaller.
  Surface(200, 290);
  MeterSettings.MeterSize = 50;
  DrawColumn(200, 80);
  ShowFrame();
  // The centre column's pair 0 (frame rows 140..149, columns 80..115) lands
  // at rows 142..146, columns 90..107 of the 100 x 145 meter at (50, 72).
  EXPECT_EQ(At(DisplayFixture::Surface(), 50 + 49, 72 + 72), 0xFF0000u);
  EXPECT_EQ(At(DisplayFixture::Surface(), 50 + 5, 72 + 72), 0u);
}

TEST_F(BarsTest, NoMeterForSizeZeroOrBelow) {
  for (int size : {0, -50}) {
    Surface(512, 512);
    MeterSettings.MeterSize = size;
    DrawMeter(510, 510, 510);
    for (int y = 0; y < 512; y += 3)
      for (int x = 0; x < 512; x += 3)
        ASSERT_EQ(DisplayFixture::Surface().Pixel(x, y), kMarker) << size;
  }
}

}  // namespace
