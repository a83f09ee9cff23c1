// Where the meter sits, how it stacks and how large its window is.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "core/display/picture_geometry.h"
#include "core/display/placement.h"
#include "core/platform/scripted_window_system.h"

namespace voxa {
namespace {

// Runs the placement rules against a scripted desktop whose log records the calls made on it.
// TargetFinder looks up a window by title, remembers the outcome until the window list changes,
// and adds the target's offsets to the window's top left corner. ApplyStacking finds the meter by
// its caption in the same way. The remaining tests are plain arithmetic on settings: the preset
// chosen by a picture's name, and the window size for a percentage or a drag.
TEST(TargetFinder, FollowsAnotherProgramsWindowNeverOurOwn) {
  ScriptedWindowSystem windows;
  TargetFinder finder;
  windows.Add(u"Studio", {0, 0, 50, 50}, /*own=*/true);
  // Our own window has the same title and was added first, so the finder has to pass over it. The
  // corner is then 100 + 10 and 200 - 20.
  const WindowId theirs = windows.Add(u"Studio", {100, 200, 500, 600});
  EXPECT_EQ(finder.Corner(windows, {u"Studio", 10, -20}), (Point{110, 180}));
  windows.windows[theirs].measurable = false;
  EXPECT_EQ(finder.Corner(windows, {u"Studio", 10, -20}), std::nullopt);
  windows.Remove(theirs);
  EXPECT_EQ(finder.Corner(windows, {u"Studio", 10, -20}), std::nullopt);
  // The log length is taken first, so that any call made for an empty target would show up.
  const size_t searches = windows.log.size();
  EXPECT_EQ(finder.Corner(windows, {}), std::nullopt);
  EXPECT_EQ(windows.log.size(), searches) << "no title, no search";
}

TEST(TargetFinder, OffsetsWrapLikeThe32BitSum) {
  ScriptedWindowSystem windows;
  windows.Add(u"Far", {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN});
  // INT32_MAX + 1 becomes INT32_MIN and INT32_MIN - 1 becomes INT32_MAX. Signed overflow is
  // undefined in C++, so the sum cannot be a plain int32_t addition.
  EXPECT_EQ(TargetFinder().Corner(windows, {u"Far", 1, -1}), (Point{INT32_MIN, INT32_MAX}));
}

// A block is one call. The desktop is searched only at the first block and
// after a change to its window list; between changes a missing target costs
// no search and a found one is measured again, so it is followed at once.
TEST(TargetFinder, SearchesOnlyWhenTheWindowListChanges) {
  ScriptedWindowSystem windows;
  TargetFinder finder;
  const TargetWindow target{u"Mixer", 10, -20};
  windows.Add(u"Editor", {0, 0, 10, 10});
  WindowId mixer = 0;
  // Counts only the searches for this title among other programs' windows; further log entries do
  // not disturb the figures.
  const auto searches = [&] {
    return std::count(windows.log.begin(), windows.log.end(), "find other Mixer");
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    std::optional<Point> corner;
    long searches;  // searches made by the step's first block
  };
  // The order matters, as each step changes the desktop the previous one left. The lambdas capture
  // mixer by reference because its id exists only once the third step has run. Moving the window
  // or making it unmeasurable writes to its record without touching the window list, hence 0
  // searches.
  const Step steps[] = {
      {"start, no such window", [] {}, std::nullopt, 1},
      {"a window of another title opens", [&] { windows.Add(u"Mixer 2", {}); }, std::nullopt, 1},
      {"the target opens", [&] { mixer = windows.Add(u"Mixer", {300, 200, 700, 500}); }, Point{310, 180}, 1},
      {"the target moves", [&] { windows.windows[mixer].rect = {-40, 5, 0, 100}; }, Point{-30, -15}, 0},
      {"renamed away", [&] { windows.Rename(mixer, u"Mixer (muted)"); }, std::nullopt, 1},
      {"renamed back", [&] { windows.Rename(mixer, u"Mixer"); }, Point{-30, -15}, 1},
      {"cannot be measured", [&] { windows.windows[mixer].measurable = false; }, std::nullopt, 0},
      {"closed", [&] { windows.Remove(mixer); }, std::nullopt, 1},
      {"one of ours takes the title", [&] { windows.Add(u"Mixer", {}, /*own=*/true); }, std::nullopt, 1},
      {"opens again elsewhere", [&] { windows.Add(u"Mixer", {5, 50, 90, 90}); }, Point{15, 30}, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    // Taken after the change and before the first block, so only the finder's own searches are
    // counted.
    const long before = searches();
    EXPECT_EQ(finder.Corner(windows, target), step.corner);
    EXPECT_EQ(searches() - before, step.searches);
    // The blocks until the next change search nothing and find the same.
    for (int block = 0; block < 30; ++block) ASSERT_EQ(finder.Corner(windows, target), step.corner);
    EXPECT_EQ(searches() - before, step.searches) << "searched between changes";
  }
  // Another title is another search, changed list or not.
  EXPECT_EQ(finder.Corner(windows, {u"Editor", 1, 1}), (Point{1, 1}));
}

TEST(Stacking, FindsTheMeterByItsCaption) {
  ScriptedWindowSystem windows;
  const WindowId meter = windows.Add(u"On Air", {}, true);
  MeterSettings settings;
  settings.ShortName = u"On Air";
  settings.OnTop = true;
  ApplyStacking(windows, settings);
  EXPECT_TRUE(windows.windows[meter].topmost);
  // An empty short name makes the caption fall back to VOXA, which no window here bears. The
  // search is then the last log entry, with no stacking call after it.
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
    // Starting values that no preset uses show whether the settings were left alone. Only the part
    // after the last slash is compared, so a folder called Basic.bmp selects nothing.
    s.Vpos = 1, s.Hpos = 2, s.MeterSize = 3;
    ApplyPicturePreset(c.path, s);
    EXPECT_EQ((std::array{s.Vpos, s.Hpos, s.MeterSize}), (std::array{c.vpos, c.hpos, c.size}));
  }
}

TEST(WindowSize, ScalesByThePercentageWithinTheLimit) {
  MeterSettings s;
  s.WindowSizePercent = 150;
  // 240 x 600 at 150 % is 360 x 900; with a border, the third figure is 2 less than the width.
  EXPECT_EQ(WindowSizeFor(240, 600, s), (WindowSize{360, 900, 358, 900}));
  s.Borderless = true;
  s.WindowSizePercent = 250;
  // 100000 * 2.5 is held at the limit, while the height, 2.5, comes out as 2.
  EXPECT_EQ(WindowSizeFor(100000, 1, s), (WindowSize{int32_t(kMaxSurfaceSide), 2, int32_t(kMaxSurfaceSide), 2}));
  // The percentage comes from the first argument, 450 of 600, and the size from the second: 300 of
  // 600 halves 240 to 120.
  EXPECT_EQ(SizeAfterDrag(450, 300, 240, 600), (DraggedSize{75, 120, 300}));
  // The huge second argument is held at 16384; 16384 * 240 / 600 is 6553.6, cut to 6553.
  EXPECT_EQ(SizeAfterDrag(450, 1 << 30, 240, 600), (DraggedSize{75, 6553, 16384}));
}

}  // namespace
}  // namespace voxa
