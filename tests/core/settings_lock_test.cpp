// The lock on the calibration, with the exact prompts it shows.
#include <gtest/gtest.h>

#include "core/platform/scripted_user_interface.h"
#include "core/settings/settings_lock.h"

namespace voxa {
namespace {

using Event = ScriptedUserInterface::Event;
// An event holds the text first and the caption second, the reverse of InputQuery's arguments.
// Whole events are compared, so a changed word in a prompt fails the tests.
const Event kLockPrompt{Event::Prompt, u"Enter password required to unlock", u"LOCK Settings", {}};
const Event kUnlockPrompt{Event::Prompt, u"Enter password to unlock", u"Unlock Settings", {}};

TEST(SettingsLock, LockingTakesANonEmptyPasswordAndDisablesThePanels) {
  struct Row {
    // nullopt is a prompt that returns no answer. It and an empty answer must both leave the
    // settings unlocked, and panelsEnabled then stays nullopt: the caller has nothing to switch.
    std::optional<std::u16string> answer;
    bool locked;
  } rows[] = {{std::nullopt, false}, {u"", false}, {u"s\u00e9cret", true}};
  for (const Row& row : rows) {
    ScriptedUserInterface ui;
    ui.promptAnswers = {row.answer};
    MeterSettings s;
    const LockOutcome outcome = ToggleLock(s, ui);
    EXPECT_EQ(ui.events, std::vector<Event>{kLockPrompt});
    EXPECT_EQ(outcome.checked, row.locked);
    EXPECT_EQ(s.Locked, row.locked);
    EXPECT_EQ(outcome.panelsEnabled, row.locked ? std::optional<bool>(false) : std::nullopt);
    EXPECT_EQ(s.Password, row.locked ? *row.answer : u"");
  }
}

TEST(SettingsLock, OnlyTheRightPasswordUnlocks) {
  struct Row {
    std::optional<std::u16string> answer;
    bool unlocked;
  } rows[] = {{std::nullopt, false}, {u"", false}, {u"wrong", false}, {u"right", true}};
  for (const Row& row : rows) {
    ScriptedUserInterface ui;
    ui.promptAnswers = {row.answer};
    MeterSettings s;
    s.Locked = true;
    s.Password = u"right";
    const LockOutcome outcome = ToggleLock(s, ui);
    EXPECT_EQ(ui.events, std::vector<Event>{kUnlockPrompt});
    EXPECT_EQ(outcome.checked, !row.unlocked);
    EXPECT_EQ(s.Locked, !row.unlocked);
    EXPECT_EQ(outcome.panelsEnabled, row.unlocked ? std::optional<bool>(true) : std::nullopt);
    // Unlocking also wipes the stored password, while a failed try leaves both the lock and the
    // password as they were.
    EXPECT_EQ(s.Password, row.unlocked ? u"" : u"right");
  }
}

TEST(SettingsLock, ALockedFileWithoutPasswordCannotBeOpenedHere) {
  ScriptedUserInterface ui;
  ui.promptAnswers = {u""};
  MeterSettings s;
  // No password is stored, so the empty answer would match it in a plain comparison. The lock must
  // hold all the same: an empty answer does not unlock.
  s.Locked = true;
  EXPECT_TRUE(ToggleLock(s, ui).checked);
  EXPECT_TRUE(s.Locked);
}

}  // namespace
}  // namespace voxa
