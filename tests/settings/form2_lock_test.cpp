// The settings lock: engaged and released through the hidden check box with a
// password, carried over between showings, and read from the settings file.
#include <gtest/gtest.h>

#include <QFile>

#include "settings/form2.h"
#include "settings/form2_input.h"
#include "support/program_fixture.h"

namespace {

using namespace form2_input;
using Event = voxa::ScriptedUserInterface::Event;

// Runs the started program with the scripted user interface, whose prompt answers stand for what
// the user types.
class SettingsLock : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    ASSERT_TRUE(Start());
    ui.Clear();
  }
  // Sets the settings and the widgets to match, so that a row of a table does not depend on what
  // the previous row left behind. No password prompt is answered on this way.
  void SetState(bool locked, const QString& password) {
    MeterSettings.Locked = locked;
    MeterSettings.Password = U(password);
    Form2->LockSet->setChecked(locked);
    Form2->Panel2->setEnabled(!locked);
    Form2->ComboBox1->setEnabled(!locked);
  }
};

// Each row gives the state before one click on the box, the answer to the prompt and the state
// expected afterwards. Unlocking needs the exact password: "secret" and "Secret " both fail
// against "Secret". A failed or cancelled prompt must also put the check box back, although the
// click itself would have toggled it.
TEST_F(SettingsLock, EveryAnswerWithEitherButton) {
  const Event lockPrompt{Event::Prompt, u"Enter password required to unlock", u"LOCK Settings", {}};
  const Event unlockPrompt{Event::Prompt, u"Enter password to unlock", u"Unlock Settings", {}};
  struct Case {
    bool locked;
    const char* password;
    // No value means the prompt was cancelled; an empty string means it was confirmed with nothing
    // typed. Neither changes the lock.
    std::optional<QString> answer;
    bool lockedAfter;
    const char* passwordAfter;
  } cases[] = {
      {false, "", std::nullopt, false, ""},
      {false, "", QString(), false, ""},
      {false, "", QStringLiteral("Secret 1"), true, "Secret 1"},
      {true, "Secret", std::nullopt, true, "Secret"},
      {true, "Secret", QString(), true, "Secret"},
      {true, "Secret", QStringLiteral("Secret"), false, ""},
      {true, "Secret", QStringLiteral("secret"), true, "Secret"},
      {true, "Secret", QStringLiteral("Secret "), true, "Secret"},
      {true, "", QStringLiteral("anything"), true, ""},  // locked file without a password
      {true, "", QString(), true, ""},
  };
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (button == Qt::LeftButton ? "left " : "right ") << c.locked
                                      << " '" << c.password << "' "
                                      << (c.answer ? c.answer->toStdString() : "(cancel)"));
      SetState(c.locked, QString::fromUtf8(c.password));
      // The events are compared as a whole list below, so anything recorded while setting up the
      // row has to go first.
      ui.Clear();
      ui.promptAnswers = {c.answer ? std::optional(U(*c.answer)) : std::nullopt};
      Click(Form2->LockSet, button);
      // The state before the click picks the prompt, and exactly one may appear, with no message
      // after a wrong password.
      EXPECT_EQ(ui.events, std::vector<Event>{c.locked ? unlockPrompt : lockPrompt});
      EXPECT_EQ(MeterSettings.Locked, c.lockedAfter);
      EXPECT_EQ(Q(MeterSettings.Password), QString::fromUtf8(c.passwordAfter));
      EXPECT_EQ(Form2->LockSet->isChecked(), c.lockedAfter);
      EXPECT_EQ(Form2->Panel2->isEnabled(), !c.lockedAfter);
      // SetState never touches Edit1 directly, so this shows that it follows Panel2.
      EXPECT_EQ(Form2->Edit1->isEnabled(), !c.lockedAfter);
      EXPECT_EQ(Form2->ComboBox1->isEnabled(), !c.lockedAfter);
    }
  }
}

TEST_F(SettingsLock, LockedAtOpeningDisablesOnlyTheCalibration) {
  // The widgets start unlocked and only the settings change afterwards, so the disabled panel seen
  // inside can only come from opening the dialog. Unlike a lock made by a click, this one leaves
  // ComboBox1 enabled.
  SetState(false, {});
  MeterSettings.Locked = true;
  MeterSettings.Password = U(QStringLiteral("pw"));
  ASSERT_TRUE(RightClickAndRun([&] {
    EXPECT_TRUE(Form2->LockSet->isChecked());
    EXPECT_FALSE(Form2->Panel2->isEnabled());
    EXPECT_TRUE(Form2->ComboBox1->isEnabled());
    Form2->close();
  }));
}

// Goes through four showings: lock and close, confirm with Button1, unlock and confirm, then look
// once more. The lock lives in MeterSettings at once, but reaches the file only through Button1.
TEST_F(SettingsLock, StateCarriesOverBetweenShowingsButIsSavedOnlyByOk) {
  ui.promptAnswers = {u"pw"};
  ASSERT_TRUE(RightClickAndRun([&] {
    Click(Form2->LockSet);
    Form2->close();
  }));
  EXPECT_TRUE(MeterSettings.Locked);
  EXPECT_FALSE(QFile::exists(IniFile())) << "locking writes nothing";
  ASSERT_TRUE(RightClickAndRun([&] {
    EXPECT_FALSE(Form2->Panel2->isEnabled());
    // ComboBox1 is still disabled from the click in the previous showing; opening does not enable
    // it again.
    EXPECT_FALSE(Form2->ComboBox1->isEnabled());
    Click(Form2->Button1);
  }));
  // Keep the text now, because the confirmation after unlocking writes the file again with
  // Locked=0.
  const QString lockedFile = ReadIni();

  // Released, both stay enabled at the next showing.
  ui.promptAnswers = {u"pw"};
  ASSERT_TRUE(RightClickAndRun([&] {
    Click(Form2->LockSet, Qt::RightButton);
    Click(Form2->Button1);
  }));
  ASSERT_TRUE(RightClickAndRun([&] {
    EXPECT_TRUE(Form2->Panel2->isEnabled());
    EXPECT_TRUE(Form2->ComboBox1->isEnabled());
    Form2->close();
  }));
  EXPECT_FALSE(MeterSettings.Locked);
  EXPECT_TRUE(MeterSettings.Password.empty());

  ASSERT_FALSE(lockedFile.isEmpty());
  EXPECT_TRUE(lockedFile.contains(QStringLiteral("Locked=1"))) << lockedFile.toStdString();
  EXPECT_TRUE(ReadIni().contains(QStringLiteral("Locked=0"))) << ReadIni().toStdString();
}

class SettingsLockFile : public ProgramFixture {};

TEST_F(SettingsLockFile, LockedWithoutPasswordCannotBeReleased) {
  // The file has to exist before Start, which reads the lock from it.
  WriteIni(QStringLiteral("[Form]\r\nLocked=1\r\npassword=\r\n"));
  ASSERT_TRUE(Start());
  ASSERT_TRUE(MeterSettings.Locked);
  // One answer for each of the three clicks: empty, wrong and cancelled. The empty one equals the
  // stored password and still must not unlock.
  ui.promptAnswers = {u"", u"x", std::nullopt};
  ASSERT_TRUE(RightClickAndRun([&] {
    EXPECT_FALSE(Form2->Panel2->isEnabled());
    for (int i = 0; i < 3; ++i) Click(Form2->LockSet);
    EXPECT_TRUE(MeterSettings.Locked);
    EXPECT_TRUE(Form2->LockSet->isChecked());
    EXPECT_FALSE(Form2->Panel2->isEnabled());
    Form2->close();
  }));
}

}  // namespace
