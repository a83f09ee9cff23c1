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
