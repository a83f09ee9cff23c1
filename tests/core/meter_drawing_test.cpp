// The voice box on plain bitmaps: the columns' segments, and that a steady
// meter shows nothing new until something covers it.
#include <gtest/gtest.h>

#include "core/display/meter_drawing.h"
#include "core/display/picture_geometry.h"

namespace voxa {
namespace {

uint32_t Rgb(const Bitmap32& b, int x, int y) { return b.Pixel(x, y) & 0xFFFFFF; }

TEST(MeterColumns, PlainColumnsLightTenPixelSegmentsUpToTheLevel) {
  MeterSettings s;
  s.Blend = false;
  s.BaseColor = 0xFF0000FF;
  s.TopColor = 0xFFFF0000;
  Bitmap32 frame(kFrameWidth, kFrameHeight);
  DrawColumn(frame, s, 100, 80);
  EXPECT_EQ(Rgb(frame, 80, 155), 0x0000FFu) << "segment 0";
  EXPECT_EQ(Rgb(frame, 115, 150 - 10 * 10 + 5), 0x0000FFu) << "segment 10";
  EXPECT_EQ(Rgb(frame, 80, 150 - 10 * 11 + 5), 0x111111u) << "segment 11: above the level";
  EXPECT_EQ(Rgb(frame, 116, 155), 0x000000u) << "beside the column";
  DrawColumn(frame, s, 4, 80);
  EXPECT_EQ(Rgb(frame, 80, 155), 0x111111u) << "below 5 nothing is lit";
}

TEST(MeterDrawing, ASteadyMeterShowsNothingNewUntilCovered) {
  MeterSettings s;
  Bitmap32 frame(kFrameWidth, kFrameHeight);
  Bitmap32 display(kFrameWidth, kFrameHeight);
  MeterDrawing drawing;
  std::vector<Rect> shown = drawing.Draw({300, 300, 300}, s, frame, display, kFrameWidth, kFrameHeight);
  EXPECT_EQ(shown, (std::vector<Rect>{{0, 0, kFrameWidth, kFrameHeight}}));
  EXPECT_EQ(Rgb(display, 80, 145), 0xFF0000u);
  const uint64_t drawn = display.Generation();
  EXPECT_TRUE(drawing.Draw({300, 300, 300}, s, frame, display, kFrameWidth, kFrameHeight).empty());
  EXPECT_EQ(display.Generation(), drawn);

  // One level moves: only its segments are shown.
  shown = drawing.Draw({300, 300, 240}, s, frame, display, kFrameWidth, kFrameHeight);
  ASSERT_FALSE(shown.empty());
  for (const Rect& r : shown) EXPECT_TRUE(r.left >= 80 && r.right <= 116) << r.left << ".." << r.right;

  // Something else drew over the display: the whole frame comes back.
  display.FillRect(0, 0, kFrameWidth, kFrameHeight, 0xFF123456);
  shown = drawing.Draw({300, 300, 240}, s, frame, display, kFrameWidth, kFrameHeight);
  EXPECT_EQ(shown, (std::vector<Rect>{{0, 0, kFrameWidth, kFrameHeight}}));
  EXPECT_EQ(Rgb(display, 80, 145), 0xFF0000u);
}

TEST(MeterDrawing, AMovingLevelShowsOnlyTheSegmentsItChanged) {
  // Blended, the centre column grows from level 100 to 120 (segments 9 and
  // 10 light up) both up and down from its middle; the unchanged segments
  // between the two halves are not shown again.
  MeterSettings s;
  s.Blend = true;
  Bitmap32 frame(kFrameWidth, kFrameHeight);
  Bitmap32 display(kFrameWidth, kFrameHeight);
  MeterDrawing drawing;
  drawing.Draw({300, 300, 300}, s, frame, display, kFrameWidth, kFrameHeight);
  const std::vector<Rect> shown = drawing.Draw({300, 300, 360}, s, frame, display, kFrameWidth, kFrameHeight);
  EXPECT_EQ(shown, (std::vector<Rect>{{80, 20, 116, 42}, {80, 260, 116, 282}}));
  EXPECT_NE(Rgb(display, 90, 25), 0x111111u) << "segment 10 is lit";
  drawing.UpdateFrame(frame);
  EXPECT_EQ(Rgb(display, 90, 25), Rgb(frame, 90, 25));
}

TEST(MeterDrawing, BlockByBlockTheDisplayEqualsTheWholeFrameShownAfresh) {
  // Only the changed areas are copied, scaled through the filter; the
  // display must still hold exactly what copying the whole frame gives.
  struct Case {
    int32_t meterSize, percent;
    bool blend;
  } const cases[] = {{100, 100, true}, {50, 100, false}, {137, 75, true}, {200, 250, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "meter " << c.meterSize << " window " << c.percent);
    MeterSettings s;
    s.MeterSize = c.meterSize;
    s.WindowSizePercent = c.percent;
    s.Blend = c.blend;
    Bitmap32 frame(kFrameWidth, kFrameHeight);
    Bitmap32 display(700, 900);
    MeterDrawing drawing;
    const DisplayLevels steps[] = {{0, 0, 0}, {300, 200, 450}, {300, 200, 450}, {510, 30, 120}, {90, 480, 300}};
    // The same levels drawn from nothing over a display of `background`.
    const auto fresh = [&](const DisplayLevels& levels, uint32_t background = 0xFF000000) {
      Bitmap32 freshFrame(kFrameWidth, kFrameHeight), freshDisplay(700, 900);
      freshDisplay.FillRect(0, 0, 700, 900, background);
      MeterDrawing().Draw(levels, s, freshFrame, freshDisplay, 700, 900);
      return freshDisplay;
    };
    for (const DisplayLevels& levels : steps) {
      drawing.Draw(levels, s, frame, display, 700, 900);
      ASSERT_TRUE(display.Pixels() == fresh(levels).Pixels())
          << levels.left << " " << levels.right << " " << levels.mean;
    }
    // Once the display is drawn over, the frame shows whole again: it must
    // hold every segment the blocks before changed, also those that went
    // only to the display.
    for (const DisplayLevels& levels : steps) {
      drawing.Draw(levels, s, frame, display, 700, 900);
      display.FillRect(0, 0, 700, 900, 0xFF123456);
      drawing.Draw(levels, s, frame, display, 700, 900);
      ASSERT_TRUE(display.Pixels() == fresh(levels, 0xFF123456).Pixels())
          << "over " << levels.left << " " << levels.right << " " << levels.mean;
    }
  }
}

TEST(MeterDrawing, AScaledMeterSitsAtItsPlaceWithinTheDisplay) {
  MeterSettings s;
  s.MeterSize = 50;
  s.Hpos = 10;
  s.Vpos = 20;
  Bitmap32 frame(kFrameWidth, kFrameHeight);
  Bitmap32 display(400, 600);
  MeterDrawing drawing;
  const std::vector<Rect> shown = drawing.Draw({510, 510, 510}, s, frame, display, 400, 600);
  // 100 x 145 at x = 10 + (400 - 100) / 2, y = (600 - 145) / 2 - 20.
  EXPECT_EQ(shown, (std::vector<Rect>{{160, 207, 260, 352}}));
  s.MeterSize = 0;
  EXPECT_TRUE(MeterDrawing().Draw({510, 510, 510}, s, frame, display, 400, 600).empty()) << "no meter at size 0";
}

}  // namespace
}  // namespace voxa
