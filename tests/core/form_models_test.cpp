// The controls' models: what a setter tells the front end, and which events
// it raises.
#include <gtest/gtest.h>

#include "core/forms/controls.h"
#include "core/forms/form1.h"
#include "core/platform/scripted_user_interface.h"

namespace voxa {
namespace {

// Drives each control model directly, with counting lambdas in place of a front end, and compares
// the counts with the state read back. Observe stands in for the view, while OnChange, OnClick and
// OnTimer play the form's handlers. Counting starts only once a handler is attached, so what a
// constructor does is not counted.
TEST(Controls, SettersTellTheViewOnlyOfChanges) {
  TEdit edit(u"Edit1", u"a");
  int seen = 0, changes = 0;
  edit.Observe([&] { ++seen; });
  edit.OnChange = [&] { ++changes; };
  // These repeat the state the edit already has, so the observer must stay silent.
  edit.SetText(u"a");
  edit.SetColor(kClWindow);
  edit.SetEnabled(true);
  EXPECT_EQ(seen, 0);
  edit.SetText(u"b");
  edit.SetColor(kClRed);
  edit.SetEnabled(false);
  edit.SetVisible(false);
  // Four real changes give one notification each; only the text change also raises OnChange.
  EXPECT_EQ(seen, 4);
  EXPECT_EQ(changes, 1);
}

TEST(Controls, CheckBoxRaisesClickOnEveryChangeOfItsMark) {
  TCheckBox box(u"CheckBox1");
  int clicks = 0;
  box.OnClick = [&] { ++clicks; };
  box.SetChecked(false);
  box.SetChecked(true);
  box.SetChecked(true);
  box.SetChecked(false);
  EXPECT_EQ(clicks, 2);
}

TEST(Controls, RadioButtonsOfAGroupExcludeEachOtherAndReportBecomingChecked) {
  TRadioButton mono(u"RadioButton1"), stereo(u"RadioButton2");
  mono.JoinGroup({&mono, &stereo});
  stereo.JoinGroup({&mono, &stereo});
  int monoClicks = 0, stereoClicks = 0;
  mono.OnClick = [&] { ++monoClicks; };
  stereo.OnClick = [&] { ++stereoClicks; };
  stereo.SetChecked(true);
  mono.SetChecked(true);
  EXPECT_TRUE(mono.Checked());
  EXPECT_FALSE(stereo.Checked());
  // Checking mono takes the mark from stereo, but losing it raises no second click there.
  EXPECT_EQ(monoClicks, 1);
  EXPECT_EQ(stereoClicks, 1);
}

TEST(Controls, ComboBoxSelectionStaysInsideItsList) {
  TComboBox list(u"ComboBox1");
  list.SetItems({u"a", u"b"});
  EXPECT_EQ(list.ItemIndex(), -1);
  list.SetItemIndex(1);
  EXPECT_EQ(list.ItemIndex(), 1);
  // One past the last index clears the selection instead of keeping 1.
  list.SetItemIndex(2);
  EXPECT_EQ(list.ItemIndex(), -1);
}

TEST(Controls, UpDownReadsItsBuddyAndStepsWithinItsRange) {
  TEdit buddy(u"editHpos");
  TUpDown upDown(u"UpDownHpos", buddy, -1000, 1000, 0);
  EXPECT_EQ(buddy.Text(), u"0");
  int clicks = 0;
  upDown.OnClick = [&] { ++clicks; };
  struct Case {
    const char16_t* typed;
    int position;
  };
  // Typed text counts only as a whole decimal number within the range.
  for (const Case& c : {Case{u" 25 ", 25}, Case{u"1001", 25}, Case{u"0x10", 25}, Case{u"-1000", -1000},
                        Case{u"+7", 7}, Case{u"", 7}}) {
    buddy.SetText(c.typed);
    // A refused text leaves the last accepted position: 1001 exceeds the maximum, so 25 stays.
    EXPECT_EQ(upDown.Position(), c.position) << std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed));
  }
  upDown.SetIncrement(10);
  // The buddy is empty but the position is still 7, so the step writes 17.
  upDown.ClickArrow(true);
  EXPECT_EQ(buddy.Text(), u"17");
  upDown.SetPosition(995);
  upDown.ClickArrow(true);
  EXPECT_EQ(upDown.Position(), 1000);
  EXPECT_EQ(buddy.Text(), u"1000");
  // Only the two arrow clicks count; typing and SetPosition raise nothing.
  EXPECT_EQ(clicks, 2);
}

TEST(Controls, TimerRunsOnTheUserInterfacesTimers) {
  ScriptedUserInterface ui;
  TTimer timer(ui, 150);
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  EXPECT_FALSE(timer.Enabled());
  timer.SetEnabled(true);
  EXPECT_TRUE(timer.Enabled());
  ASSERT_EQ(ui.timers.size(), 1u);
  EXPECT_EQ(ui.timers[0]->intervalMs, 150);
  ui.timers[0]->Tick();
  timer.SetEnabled(false);
  ui.timers[0]->Tick();
  EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace voxa
