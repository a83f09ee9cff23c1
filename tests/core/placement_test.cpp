// Where the meter sits, how it stacks and how large its window is.
#include <gtest/gtest.h>

#include "core/display/picture_geometry.h"
#include "core/display/placement.h"
#include "core/platform/scripted_window_system.h"

namespace voxa {
namespace {

TEST(TargetCorner, FollowsAnotherProgramsWindowNeverOurOwn) {
  ScriptedWindowSystem windows;
  windows.Add(u"Studio", {0, 0, 50, 50}, /*own=*/true);
  const WindowId theirs = windows.Add(u"Studio", {100, 200, 500, 600});
  EXPECT_EQ(TargetCorner(windows, {u"Studio", 10, -20}), (Point{110, 180}));
  windows.windows[theirs].measurable = false;
  EXPECT_EQ(TargetCorner(windows, {u"Studio", 10, -20}), std::nullopt);
  windows.Remove(theirs);
  EXPECT_EQ(TargetCorner(windows, {u"Studio", 10, -20}), std::nullopt);
  const size_t searches = windows.log.size();
  EXPECT_EQ(TargetCorner(windows, {}), std::nullopt);
  EXPECT_EQ(windows.log.size(), searches) << "no title, no search";
}

TEST(TargetCorner, OffsetsWrapLikeThe32BitSum) {
  ScriptedWindowSystem windows;
  windows.Add(u"Far", {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN});
  EXPECT_EQ(TargetCorner(windows, {u"Far", 1, -1}), (Point{INT32_MIN, INT32_MAX}));
}

TEST(Stacking, FindsTheMeterByItsCaption) {
  ScriptedWindowSystem windows;
  const WindowId meter = windows.Add(u"On Air", {}, true);
  MeterSettings settings;
  settings.ShortName = u"On Air";
  settings.OnTop = true;
  ApplyStacking(windows, settings);
  EXPECT_TRUE(windows.windows[meter].topmost);
  settings.ShortName.clear();
  EXPECT_EQ(CaptionText(settings), u"VOXA");
  ApplyStacking(windows, settings);
  EXPECT_EQ(windows.log.back(), "find VOXA") << "no window of that caption: nothing stacked";
}

TEST(PicturePreset, KnownNamesPlaceTheMeterCaseAndFolderMatter) {
  struct Case {
    std::u16string path;
    int32_t vpos, hpos, size;
  } cases[] = {
      {u"/x/Basic.bmp", 8, 0, 100},      {u"/x/VOXA.bmp", 100, 0, 100},
      {u"/x/VOXA RADIO.jpg", -68, 0, 50}, {u"/x/voxa.bmp", 1, 2, 3},
      {u"/Basic.bmp/other.bmp", 1, 2, 3},
  };
  for (const Case& c : cases) {
    MeterSettings s;
    s.Vpos = 1, s.Hpos = 2, s.MeterSize = 3;
    ApplyPicturePreset(c.path, s);
    EXPECT_EQ((std::array{s.Vpos, s.Hpos, s.MeterSize}), (std::array{c.vpos, c.hpos, c.size}));
  }
}

TEST(WindowSize, ScalesByThePercentageWithinTheLimit) {
  MeterSettings s;
  s.WindowSizePercent = 150;
  EXPECT_EQ(WindowSizeFor(240, 600, s), (WindowSize{360, 900, 358, 900}));
  s.Borderless = true;
  s.WindowSizePercent = 250;
  EXPECT_EQ(WindowSizeFor(100000, 1, s), (WindowSize{int32_t(kMaxSurfaceSide), 2, int32_t(kMaxSurfaceSide), 2}));
  EXPECT_EQ(SizeAfterDrag(450, 300, 240, 600), (DraggedSize{75, 120, 300}));
  EXPECT_EQ(SizeAfterDrag(450, 1 << 30, 240, 600), (DraggedSize{75, 6553, 16384}));
}

}  // namespace
}  // namespace voxa
