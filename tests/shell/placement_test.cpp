
/*
 * Checks how the main window is captioned, stacked, attached to a target, framed and cut to shape,
 * with a desktop whose windows are set up by hand. A test fills in MeterSettings and the list in
 * windows, drives a handler directly, then reads the outcome from Form1, the settings or
 * windows.log. The log keeps searches, topmost changes and moves in the order they happen, so it
 * shows sequence as well as effect. The id that Add returns is also the index into
 * windows.windows, which lets a test move or alter a window between two calls.
 */
#include <QRegion>

#include "shell/globals.h"
#include "support/program_fixture.h"

namespace {

using Log = std::vector<std::string>;

// Caption, stacking, attaching and frame calls go to the model, while topmost and mask calls go
// straight to windows.
class PlacementTest : public ProgramFixture {
 protected:
  // The main window's placement handlers, driven directly.
  void UpdateCaption() { model->UpdateCaption(); }
  void ApplyStacking() { model->ApplyStacking(); }
  void AttachToTargetWindow() { model->AttachToTarget(); }
  void ApplyFrame() { model->ApplyFrame(); }
  void NormalizeTopMosts() { windows.NormalizeTopMosts(); }
  void RestoreTopMosts() { windows.RestoreTopMosts(); }
  // Pixels of the display bitmap in `changed` may have changed.
  void UpdateKeyColourMask(const QRect& changed) {
    // QRect's right() and bottom() name the last pixel inside, but the area passed on ends one
    // past it: QRect(0, 0, 10, 10) has right() 9 and becomes {0, 0, 10, 10}.
    windows.ShowChangedArea(model->Image1.Bitmap,
                                {changed.left(), changed.top(), changed.right() + 1, changed.bottom() + 1});
  }
  void Target(const char16_t* title, int32_t offsetX, int32_t offsetY) { target = {title, offsetX, offsetY}; }

  // The display bitmap with a picture in it: `fill` everywhere, then the
  // given rectangles in their colours.
  void Paint(uint32_t fill, std::initializer_list<std::pair<QRect, uint32_t>> blocks, QSize size = {40, 30}) {
    voxa::Bitmap32& bitmap = Form1->Image1->Bitmap();
    bitmap.SetSize(size.width(), size.height());
    bitmap.FillRect(0, 0, size.width(), size.height(), fill);
    // FillRect also excludes its right and bottom edges, hence the + 1: QRect(2, 3, 5, 4) fills
    // columns 2 to 6 and rows 3 to 6.
    for (const auto& [r, colour] : blocks) bitmap.FillRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1, colour);
  }
};

// Only an empty short name falls back to VOXA; the leading space of " Lead" is kept, not trimmed.
TEST_F(PlacementTest, CaptionIsShortNameOrVoxa) {
  struct Case {
    QString shortName, caption;
  } cases[] = {{"Studio B", "Studio B"}, {"", "VOXA"}, {" Lead", " Lead"}};
  for (const auto& c : cases) {
    MeterSettings.ShortName = U(c.shortName);
    UpdateCaption();
    EXPECT_EQ(Form1->windowTitle(), c.caption) << c.shortName.toStdString();
  }
}

// The windows get ids 1 and 2 in the order added, so "topmost 2 1" means VOXA was raised.
// UpdateCaption is not called here, so the title searched for must follow ShortName by itself.
TEST_F(PlacementTest, StackingFindsTheCaptionAndSetsTopmostFromOnTop) {
  struct Case {
    QString shortName;
    bool onTop;
    Log log;
  } cases[] = {
      {"Studio B", true, {"find Studio B", "topmost 1 1"}},
      {"Studio B", false, {"find Studio B", "topmost 1 0"}},
      {"", true, {"find VOXA", "topmost 2 1"}},
      {"Nobody", true, {"find Nobody"}},  // nothing found: nothing restacked
  };
  windows.Add(u"Studio B", {});
  windows.Add(u"VOXA", {});
  for (const auto& c : cases) {
    windows.log.clear();
    MeterSettings.ShortName = U(c.shortName);
    MeterSettings.OnTop = c.onTop;
    ApplyStacking();
    EXPECT_EQ(windows.log, c.log) << c.shortName.toStdString() << ' ' << c.onTop;
  }
  // The last case finds no window, so VOXA keeps the topmost state the third case gave it.
  EXPECT_TRUE(windows.windows[2].topmost);
}

TEST_F(PlacementTest, AttachesAtTheOffsetsAndFollowsTheTarget) {
  Target(u"Mixer", 10, -20);
  Form1->move(50, 60);
  windows.Add(u"Mixer 2", {0, 0, 10, 10});  // not an exact match

  AttachToTargetWindow();  // no target yet
  EXPECT_EQ(Form1->pos(), QPoint(50, 60));
  // Neither moving the form nor an attach without a target writes the settings.
  EXPECT_EQ(MeterSettings.FormLeft, 200);

  const voxa::WindowId target = windows.Add(u"Mixer", {300, 200, 700, 500});
  AttachToTargetWindow();  // the target appeared
  // The target's corner plus the offsets: 300 + 10 and 200 - 20.
  EXPECT_EQ(Form1->pos(), QPoint(310, 180));
  EXPECT_EQ(MeterSettings.FormLeft, 310);
  EXPECT_EQ(MeterSettings.FormTop, 180);

  windows.windows[target].rect = {-40, 5, 0, 100};  // the target moved
  AttachToTargetWindow();
  // -40 + 10 and 5 - 20: positions left of or above the origin are kept, not clamped.
  EXPECT_EQ(Form1->pos(), QPoint(-30, -15));

  Form1->move(0, 0);  // dragged away: snaps back
  AttachToTargetWindow();
  EXPECT_EQ(Form1->pos(), QPoint(-30, -15));

  windows.windows[target].measurable = false;
  windows.windows[target].rect = {0, 0, 1, 1};
  AttachToTargetWindow();
  // A rectangle that can't be measured is ignored; using it would have put the form at (10, -20).
  EXPECT_EQ(Form1->pos(), QPoint(-30, -15));

  windows.Remove(target);  // closed: stays where it was
  AttachToTargetWindow();
  EXPECT_EQ(Form1->pos(), QPoint(-30, -15));
  EXPECT_EQ(MeterSettings.FormLeft, -30);
}

// Taking its own window as the target would shift the meter by the offsets, here from (50, 60) to
// (60, 40).
TEST_F(PlacementTest, NeverSitsOnItsOwnWindow) {
  Target(u"VOXA", 10, -20);
  Form1->move(50, 60);
  MeterSettings.FormLeft = 50;
  MeterSettings.FormTop = 60;
  windows.windows[windows.Add(u"VOXA", {50, 60, 560, 600})].own = true;
  for (int block = 0; block < 3; ++block) AttachToTargetWindow();
  EXPECT_EQ(Form1->pos(), QPoint(50, 60));
  EXPECT_EQ(MeterSettings.FormLeft, 50);
  EXPECT_EQ(MeterSettings.FormTop, 60);

  // Another program's window of that title is a target like any other.
  windows.Add(u"VOXA", {300, 200, 700, 500});
  AttachToTargetWindow();
  // The own window still bears the title and was added first, so the search has to pass over it to
  // reach this one.
  EXPECT_EQ(Form1->pos(), QPoint(310, 180));
}

TEST_F(PlacementTest, NoTargetTitleLooksNothingUp) {
  windows.Add(u"", {300, 200, 700, 500});
  Form1->move(50, 60);
  AttachToTargetWindow();
  // The position alone would not prove this, since a search without a match leaves the form in
  // place too.
  EXPECT_TRUE(windows.log.empty());
  EXPECT_EQ(Form1->pos(), QPoint(50, 60));
}

// 1 + INT32_MAX wraps to INT32_MIN, and -1 + INT32_MIN wraps to INT32_MAX. Plain signed addition
// would be undefined behaviour here.
TEST_F(PlacementTest, OffsetsWrapInsteadOfOverflowing) {
  Target(u"Mixer", INT32_MAX, INT32_MIN);
  windows.Add(u"Mixer", {1, -1, 2, 2});
  AttachToTargetWindow();
  EXPECT_EQ(MeterSettings.FormLeft, INT32_MIN);
  EXPECT_EQ(MeterSettings.FormTop, INT32_MAX);
}

TEST_F(PlacementTest, ShowAppliesStackingBeforeThePosition) {
  MeterSettings.ShortName = U("Meter");
  MeterSettings.OnTop = true;
  MeterSettings.FormLeft = 123;
  MeterSettings.FormTop = 45;
  windows.Add(u"Meter", {});
  std::vector<QPoint> positionAtLog;
  // Notes where the form stands at the moment of each log entry, which the log text does not tell.
  windows.onLog = [&](const std::string&) { positionAtLog.push_back(Form1->pos()); };

  Form1->show();

  // The stacking first, at the old place; then only the moves.
  ASSERT_GE(windows.log.size(), 2u);
  EXPECT_EQ(Log(windows.log.begin(), windows.log.begin() + 2), (Log{"find Meter", "topmost 1 1"}));
  // rfind with position 0 matches only at the start, so this is a prefix test.
  for (size_t i = 2; i < windows.log.size(); ++i) EXPECT_EQ(windows.log[i].rfind("move ", 0), 0u) << windows.log[i];
  // (788, 196) is where the form stood before the stored position was applied.
  EXPECT_EQ(std::vector<QPoint>(positionAtLog.begin(), positionAtLog.begin() + 2),
            (std::vector<QPoint>{{788, 196}, {788, 196}}));
  EXPECT_EQ(Form1->pos(), QPoint(123, 45));
}

TEST_F(PlacementTest, FrameFromBorderless) {
  MeterSettings.Borderless = false;
  ApplyFrame();
  const Qt::WindowFlags framed = Form1->windowFlags();
  EXPECT_FALSE(framed & Qt::FramelessWindowHint);
  EXPECT_TRUE(framed & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(framed & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

  MeterSettings.Borderless = true;
  ApplyFrame();
  EXPECT_TRUE(Form1->windowFlags() & Qt::FramelessWindowHint);
  // Losing the frame must not cost the form its top-level status.
  EXPECT_TRUE(Form1->isWindow());
}

// The expected mask is a huge square minus the holes, so it does not end at the picture's edge.
QRegion Visible(const QRegion& seeThrough) { return QRegion(0, 0, 32767, 32767) - seeThrough; }

TEST_F(PlacementTest, KeyColouredPixelsAreCutOutOfABorderlessWindow) {
  MeterSettings.Borderless = true;
  ApplyFrame();
  // Alpha does not count; a colour one step off the key is no key.
  Paint(0xFF102030, {{QRect(2, 3, 5, 4), 0xFF400040}, {QRect(20, 10, 3, 3), 0x00400040},
                     {QRect(30, 20, 4, 4), 0xFF400041}});
  UpdateKeyColourMask(QRect(0, 0, 40, 30));
  EXPECT_EQ(Form1->mask(), Visible(QRegion(2, 3, 5, 4) | QRegion(20, 10, 3, 3)));

  // The meter drew over one key block and uncovered key pixels elsewhere.
  Form1->Image1->Bitmap().FillRect(2, 3, 7, 7, 0xFF00FF00);
  Form1->Image1->Bitmap().FillRect(0, 0, 2, 1, 0xFF400040);
  UpdateKeyColourMask(QRect(0, 0, 10, 10));
  // The block at (20, 10) lies outside the reported area, so its hole must be carried over from
  // the previous mask.
  EXPECT_EQ(Form1->mask(), Visible(QRegion(0, 0, 2, 1) | QRegion(20, 10, 3, 3)));

  // Pixels outside the rectangle reported changed are not looked at.
  Form1->Image1->Bitmap().FillRect(20, 10, 23, 13, 0xFF000000);
  UpdateKeyColourMask(QRect(0, 0, 10, 10));
  EXPECT_EQ(Form1->mask(), Visible(QRegion(0, 0, 2, 1) | QRegion(20, 10, 3, 3)));

  // No key pixels left: no shape at all.
  Form1->Image1->Bitmap().FillRect(0, 0, 40, 30, 0xFF000000);
  // The reported area runs past the 40 x 30 picture on all sides and has to be clipped to it.
  UpdateKeyColourMask(QRect(-5, -5, 100, 100));
  EXPECT_TRUE(Form1->mask().isEmpty());
}

TEST_F(PlacementTest, ANewPictureSizeRenewsTheWholeMask) {
  MeterSettings.Borderless = true;
  ApplyFrame();
  Paint(0xFF000000, {{QRect(0, 0, 4, 4), 0xFF400040}});
  UpdateKeyColourMask(QRect(0, 0, 40, 30));
  Paint(0xFF000000, {{QRect(50, 60, 2, 2), 0xFF400040}}, {80, 90});
  UpdateKeyColourMask(QRect(0, 0, 1, 1));  // only a corner reported, but all is new
  // The old hole at (0, 0, 4, 4) must go as well, though only one of its pixels was reported.
  EXPECT_EQ(Form1->mask(), Visible(QRegion(50, 60, 2, 2)));
}

TEST_F(PlacementTest, AFramedWindowKeepsNoMask) {
  MeterSettings.Borderless = false;
  ApplyFrame();
  // Every pixel has the key colour, so only the frame can be the reason that nothing is cut out.
  Paint(0xFF400040, {});
  UpdateKeyColourMask(QRect(0, 0, 40, 30));
  EXPECT_TRUE(Form1->mask().isEmpty());
}

TEST_F(PlacementTest, TopmostLoweringGoesToTheWindowSystem) {
  NormalizeTopMosts();
  RestoreTopMosts();
  EXPECT_EQ(windows.log, (Log{"normalize", "restore"}));
}

}  // namespace
