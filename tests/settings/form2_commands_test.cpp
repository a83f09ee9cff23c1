// The setup dialog's handlers, driven through its real widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>

#include "platform/platform.h"
#include "settings/form2.h"
#include "settings/form2_input.h"
#include "shell/globals.h"
#include "support/program_fixture.h"

namespace {

using namespace form2_input;
using Event = voxa::ScriptedUserInterface::Event;

// The handlers run inside the sendEvent calls of the input helpers, so a test can check settings,
// widgets and recorded events straight after a click or key, without an event loop. Only the exit
// test needs the dialog's modal loop.
class Form2Commands : public ProgramFixture {
 protected:
  // The base fixture has to be ready before Start() brings the program up. Clear() comes last so
  // that nothing recorded during start-up counts as the effect of a test's own input.
  void SetUp() override {
    ProgramFixture::SetUp();
    ASSERT_TRUE(Start());
    ui.Clear();
  }
  // Holds message boxes only. An empty result does not rule out shell, file or colour requests,
  // which tests read from ui.events or ui.Of().
  std::vector<Event> Messages() const { return ui.Of(Event::Message); }
};

// Each row gives the box a text and a caret or selection, types keys one by one and compares both
// the final text and the full list of messages. In the third row the first '-' goes in before "
// 0", giving "- 0", and the second is refused with the "twice" message.
TEST_F(Form2Commands, CalibrationKeyFilter) {
  const QString twice = QStringLiteral("Invalid Key: twice -");
  const QString start = QStringLiteral("Only allowed at beginning of number: -");
  struct Case {
    const char* text;
    // Has no effect when selectAll is 1, because the whole text is then selected instead.
    int caret;
    int selectAll;  // 1: the whole text is selected
    const char* typed;
    const char* result;
    QStringList messages;
  } cases[] = {
      {" 0", 1, 0, "-", " 0", {start}},
      {" 0", 0, 0, "-", "- 0", {}},
      {" 0", 0, 0, "--", "- 0", {twice}},
      {"-4", 2, 0, "-", "-4", {twice}},           // "twice" is checked first
      {"-4", 0, 1, "-", "-4", {twice}},           // the selection counts as text
      {"4", 1, 1, "-", "-", {}},                  // selection starts at 0
      {"5", 1, 0, ".,a +\r", "5", {}},            // dropped without a word
      {"", 0, 0, "-12", "-12", {}},
      {"-12", 3, 0, "\b\b3", "-3", {}},
  };
  // The message record is emptied for each row, so the list compared at the end holds only that
  // row's messages, in order and with repeats.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ui.Clear();
    // The text must be set before the caret or selection, since setText() drops any selection and
    // moves the cursor to the end.
    Form2->Edit1->setText(QString::fromUtf8(c.text));
    if (c.selectAll) Form2->Edit1->selectAll();
    else Form2->Edit1->setCursorPosition(c.caret);
    Type(Form2->Edit1, QString::fromUtf8(c.typed));
    EXPECT_EQ(Form2->Edit1->text(), QString::fromUtf8(c.result));
    QStringList shown;
    for (const Event& e : Messages()) {
      shown << Q(e.text);
      EXPECT_EQ(e.caption, u"Corvane Voice Meter");
    }
    EXPECT_EQ(shown, c.messages);
  }
}

// Unlike the calibration box, these two refuse a minus sign as well, and do so without a message.
TEST_F(Form2Commands, DecayAndSizeBoxesTakeOnlyDigits) {
  for (QLineEdit* box : {Form2->Edit2, Form2->Edit3}) {
    SCOPED_TRACE(box->objectName().toStdString());
    box->setText(QString());
    // Traced: '1' stays, 'a' and '-' are dropped, '2' stays, '.', ',' and the blank are dropped,
    // '3' goes in and the backspace removes it, then '4' gives "124".
    Type(box, QStringLiteral("1a-2., 3\b4"));
    EXPECT_EQ(box->text(), QStringLiteral("124"));
  }
  EXPECT_TRUE(Messages().empty());
}

// The expected neighbours rest on Tab passing over hidden widgets. Edit2 must therefore be shown
// to be reached from Edit1, and Shift+Tab from Edit1 wraps round to Button3.
TEST_F(Form2Commands, TabAndShiftTabLeaveTheNumberBoxes) {
  Form2->Edit2->show();  // hidden in the layout; its filter is tested all the same
  Form2->show();
  // Keyboard focus is only reported for a widget in the active window; without this the focus
  // assertion in the loop would fail.
  QApplication::setActiveWindow(Form2);
  const struct {
    QLineEdit* box;
    int key;
    Qt::KeyboardModifiers modifiers;
    QWidget* next;
  } cases[] = {
      {Form2->Edit1, Qt::Key_Tab, Qt::NoModifier, Form2->Edit2},
      {Form2->Edit1, Qt::Key_Backtab, Qt::ShiftModifier, Form2->Button3},
      {Form2->Edit2, Qt::Key_Tab, Qt::NoModifier, Form2->Button1},
      {Form2->Edit2, Qt::Key_Backtab, Qt::ShiftModifier, Form2->Edit1},
      {Form2->Edit3, Qt::Key_Tab, Qt::NoModifier, Form2->Button4},
      {Form2->Edit3, Qt::Key_Backtab, Qt::ShiftModifier, Form2->Button2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box->objectName().toStdString() + (c.key == Qt::Key_Tab ? " Tab" : " Shift+Tab"));
    // setText() does not pass through the key filter, so even a digits-only box can hold "-4"
    // here. The text serves as a marker that the Tab key must leave unchanged.
    c.box->setText(QStringLiteral("-4"));
    c.box->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), c.box);
    // The event carries a tab character as its text, so the box's key filter gets to see it. A
    // filter that swallowed it would leave the focus where it was.
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QStringLiteral("\t"));
    QApplication::sendEvent(c.box, &press);
    EXPECT_EQ(QApplication::focusWidget(), c.next);
    // The next digit goes into the next box, not onto the calibration.
    EXPECT_EQ(c.box->text(), QStringLiteral("-4"));
  }
  EXPECT_TRUE(Messages().empty());
  Form2->hide();
  Form2->Edit2->hide();
}

// Both the main Return key and the keypad's Enter are sent to each box. Where the first has
// already closed the dialog, the second still reaches the hidden box and must do no harm.
TEST_F(Form2Commands, EnterClosesWithOkOnlyFromSizeAndTitleBoxes) {
  const struct {
    QLineEdit* box;
    bool closes;
  } cases[] = {{Form2->Edit1, false}, {Form2->Edit2, false}, {Form2->Edit3, true},
               {Form2->Edit4, true},  {Form2->Edit5, false}, {Form2->editHpos, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box->objectName().toStdString());
    // Clears the result of the row before. Otherwise the Accepted left by Edit3 would let Edit4
    // pass even if it closed the dialog in another way.
    Form2->setResult(0);
    Form2->show();
    Key(c.box, Qt::Key_Return, QStringLiteral("\r"));
    Key(c.box, Qt::Key_Enter, QStringLiteral("\r"));
    EXPECT_EQ(!Form2->isVisible(), c.closes);
    if (c.closes) EXPECT_EQ(Form2->result(), QDialog::Accepted);
    Form2->hide();
  }
  Form2->show();
  Key(Form2->Edit3, Qt::Key_A, QStringLiteral("a"));
  Key(Form2->Edit1, Qt::Key_Escape);
  // Sent to the dialog itself, because a plain QDialog rejects and hides on Escape; this one has
  // to stay open.
  Key(Form2, Qt::Key_Escape);
  EXPECT_TRUE(Form2->isVisible()) << "neither other keys nor Escape close it";
  Form2->hide();
}

// The tick handler is called directly instead of waiting for the timer, so the step sizes do not
// depend on how fast the test runs.
TEST_F(Form2Commands, PositionArrowsAccelerateUntilTheTimerEnds) {
  Form2->Model().Timer2Timer();  // the tick after creation: steps 1, timer stopped
  EXPECT_FALSE(Form2->Model().Timer2.Enabled());
  QToolButton* up = Arrow(Form2->UpDownHpos, true);
  // The first click moves by 1 and starts the timer. While it runs each further click moves by 10,
  // hence 0, 1, 11, 21; after a tick the step is 1 again and 21 becomes 22.
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    Click(up);
    seen.push_back(MeterSettings.Hpos);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 11, 21}));
  EXPECT_TRUE(Form2->Model().Timer2.Enabled());
  Form2->Model().Timer2Timer();  // the timer's tick ends the burst
  Click(up);
  EXPECT_EQ(MeterSettings.Hpos, 22);
  EXPECT_EQ(Form2->editHpos->text(), QStringLiteral("22"));

  // Vertical the same, downwards; the size arrows always step by 1.
  Form2->Model().Timer2Timer();
  // Two clicks down from 0 give -1 and then -11.
  QToolButton* down = Arrow(Form2->UpDownVpos, false);
  Click(down);
  Click(down);
  EXPECT_EQ(MeterSettings.Vpos, -11);
  for (int i = 0; i < 3; ++i) Click(Arrow(Form2->UpDownMeterSize, true));
  EXPECT_EQ(MeterSettings.MeterSize, 103);
  EXPECT_EQ(Form2->UpDownMeterSize->Increment(), 1);
}

// The rows build on each other, so their order matters. "abc" can't be read, so the arrow moves on
// from the 251 of the row before to 252. "1500" is out of range and is ignored, not cut to 1000,
// so the down arrow gives 251. In the same way "19" leaves the size at 20, and up makes it 21.
TEST_F(Form2Commands, ArrowsKeepTheRangeAndTakeATypedNumber) {
  const struct {
    TUpDown* upDown;
    const char* typed;
    bool up;
    int position;
  } cases[] = {
      {Form2->UpDownHpos, "1000", true, 1000},  {Form2->UpDownHpos, "-1000", false, -1000},
      {Form2->UpDownHpos, "250", true, 251},    {Form2->UpDownHpos, "abc", true, 252},
      {Form2->UpDownHpos, "1500", false, 251},  {Form2->UpDownMeterSize, "20", false, 20},
      {Form2->UpDownMeterSize, "19", true, 21},   {Form2->UpDownMeterSize, "200", true, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Puts the step back to 1. Without it the clicks of earlier rows would still count as a burst
    // and move the position by 10.
    Form2->Model().Timer2Timer();
    c.upDown->Buddy()->setText(QString::fromLatin1(c.typed));
    Click(Arrow(c.upDown, c.up));
    EXPECT_EQ(c.upDown->Position(), c.position);
    EXPECT_EQ(c.upDown->Buddy()->text(), QString::number(c.position));
  }
  // Setting the position from code is held to the range too: -5000 ends at the lower limit, unlike
  // a typed number beyond it.
  Form2->UpDownVpos->SetPosition(-5000);
  EXPECT_EQ(Form2->UpDownVpos->Position(), -1000);
}

// Exactly 0x400040 is moved to 0x410041, whether it was picked or was already the swatch's colour
// when the dialog was cancelled. Its neighbour 0x400041 is left as picked, so only the exact value
// is replaced.
TEST_F(Form2Commands, BarColourNeverTheSeeThroughKey) {
  const struct {
    uint32_t before;
    std::optional<uint32_t> picked;
    uint32_t after;
  } cases[] = {
      {0x0000FF, 0x400040, 0x410041},
      {0x400040, std::nullopt, 0x410041},  // also after a cancelled dialog
      {0x0000FF, std::nullopt, 0x0000FF},
      {0x0000FF, 0x123456, 0x123456},
      {0x0000FF, 0x400041, 0x400041},
  };
  for (TPanel* swatch : {Form2->Abar, Form2->Bbar}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.before);
      ui.Clear();
      swatch->SetColor(c.before);
      // One answer for the one dialog a click may open; nullopt stands for a cancelled dialog.
      ui.colourAnswers = {c.picked};
      Click(swatch);
      EXPECT_EQ(ui.Of(Event::Colour).size(), 1u);
      EXPECT_EQ(swatch->Color(), c.after);
    }
  }
}

TEST_F(Form2Commands, Help) {
  // The double slash belongs to the expected text, as the recorded request is compared character
  // by character. The file placed further down with a single slash is still the same file.
  const QString path = ExeDir() + "//Help/index.html";
  Form2->show();
  Click(Form2->Button3);
  EXPECT_EQ(ui.events, (std::vector<Event>{{Event::Open, U(path), {}, {}}}));

  ui.Clear();
  ui.shellResult = voxa::ShellResult::NotFound;
  Click(Form2->Button3);
  // The whole event list is compared, so the order counts: the page is tried first and the message
  // follows the failure.
  EXPECT_EQ(ui.events, (std::vector<Event>{{Event::Open, U(path), {}, {}},
                                           {Event::Message, U("Help not found - " + path),
                                            u" VOXA Meter Error", {}}}));
  EXPECT_TRUE(Form2->isVisible());
  Form2->hide();

  // The page is there, but no program could open it.
  PlacePicture("Help/index.html", ExeDir() + "/Help/index.html");
  ui.shellResult = voxa::ShellResult::NoOpener;
  // Both ways to the help page must end in the same request and the same message.
  for (const bool fromF1 : {false, true}) {
    SCOPED_TRACE(fromF1 ? "F1" : "Help button");
    ui.Clear();
    if (fromF1) Key(Form1, Qt::Key_F1);
    else Click(Form2->Button3);
    EXPECT_EQ(ui.events, (std::vector<Event>{{Event::Open, U(path), {}, {}},
                                             {Event::Message, U("No program was found to open the help page - " + path),
                                              u" VOXA Meter Error", {}}}));
  }

  // F1 on the main window, with the dialog hidden.
  ui.Clear();
  ui.shellResult = voxa::ShellResult::Opened;
  // Shift is held to show that a modifier does not stop F1. Press and release are sent apart
  // because only the release opens the page.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier);
  QApplication::sendEvent(Form1, &press);
  EXPECT_TRUE(ui.events.empty()) << "nothing until the key is released";
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::ShiftModifier);
  QApplication::sendEvent(Form1, &release);
  EXPECT_EQ(ui.events, (std::vector<Event>{{Event::Open, U(path), {}, {}}}));
}

TEST_F(Form2Commands, ChooseSkin) {
  const QString filter = QStringLiteral(
      "Background Graphic (*.jpg; *.bmp)|*jpg;*bmp;*BMP;*JPG | Background Graphic (*.bmp)|*bmp;*BMP  "
      "| Background Graphic (*.jpg) | *jpg; *JPG");
  // The request as it must reach the user interface: filter text with its uneven blanks, starting
  // folder and default extension.
  const Event dialog{Event::File, U(filter), U(SettingsFolder()), u"bmp"};
  const QString oldPath = Q(MeterSettings.GraphicPath);
  // A marker text, which shows that a cancelled dialog leaves the box alone.
  Form2->Edit5->setText("Edit5");
  ui.fileAnswers = {std::nullopt};
  Click(Form2->Button4);
  EXPECT_EQ(ui.events, std::vector<Event>{dialog});
  EXPECT_EQ(Q(MeterSettings.GraphicPath), oldPath);
  EXPECT_EQ(Form2->Edit5->text(), QStringLiteral("Edit5"));

  ui.Clear();
  const QString chosen = PlacePicture("Basic.bmp", SettingsDir() + "/Basic.bmp");
  ui.fileAnswers = {U(chosen)};
  Click(Form2->Button4);
  // Only the file dialog's events are compared here, so other requests made while the picture is
  // taken over would not fail this line.
  EXPECT_EQ(ui.Of(Event::File), std::vector<Event>{dialog});
  EXPECT_EQ(Q(MeterSettings.GraphicPath), chosen);
  EXPECT_EQ(Form2->Edit5->text(), chosen);
}

TEST_F(Form2Commands, DoubleClicksOpenFolderAndWebPage) {
  DoubleClick(Form2->Label2);
  DoubleClick(Form2->Label3);
  // A single click must add nothing, so the list below holds just the two double-click requests.
  Click(Form2->Label2);
  EXPECT_EQ(ui.events, (std::vector<Event>{{Event::Explore, U(SettingsFolder()), {}, {}},
                                           {Event::Open, U(kMakerWebPage), {}, {}}}));
  ui.Clear();
  ui.shellResult = voxa::ShellResult::NotFound;
  DoubleClick(Form2->Label3);
  EXPECT_TRUE(Messages().empty()) << "a failed open is silent";
}

TEST_F(Form2Commands, ChecksAndRadiosTakeEffectAtOnce) {
  const struct {
    QAbstractButton* button;
    bool* setting;
    bool before, after;
  } cases[] = {
      {Form2->CheckBox1, &MeterSettings.Borderless, false, true},
      {Form2->CheckBox1, &MeterSettings.Borderless, true, false},
      {Form2->CheckBox3, &MeterSettings.Blocks, true, false},
      {Form2->blended, &MeterSettings.Blend, true, false},
      {Form2->RadioButton1, &MeterSettings.Stereo, true, false},
      {Form2->RadioButton2, &MeterSettings.Stereo, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button->objectName().toStdString());
    // A radio button in an exclusive group can't be unchecked directly, so its partner is checked
    // instead. The setting is written after the widgets, which overrides whatever that preparation
    // changed.
    if (c.button == Form2->RadioButton1) Form2->RadioButton2->setChecked(true);
    else if (c.button == Form2->RadioButton2) Form2->RadioButton1->setChecked(true);
    else c.button->setChecked(c.before);
    *c.setting = c.before;
    Click(c.button);
    EXPECT_EQ(*c.setting, c.after);
  }
  EXPECT_FALSE(Form2->RadioButton1->isChecked()) << "the radio buttons exclude each other";
  const bool onTop = MeterSettings.OnTop;
  Click(Form2->CheckBox2);
  EXPECT_EQ(MeterSettings.OnTop, onTop) << "'Always on top' waits for OK";
}

TEST_F(Form2Commands, TitleBoxSetsShortName) {
  // The setting follows text set from code as well as typed text, and an emptied box gives an
  // empty name instead of keeping the old one.
  Form2->Edit4->setText(QStringLiteral("Studio Meter"));
  EXPECT_EQ(Q(MeterSettings.ShortName), QStringLiteral("Studio Meter"));
  Form2->Edit4->clear();
  EXPECT_EQ(Q(MeterSettings.ShortName), QString());
}

TEST_F(Form2Commands, ExitProgramKeepsTheOldDeviceAndEndsTheLoop) {
  waveIn.devices = {u"Mic A", u"Mic B"};
  MeterSettings.DeviceIndex = 0;
  MeterSettings.CalText = U(QStringLiteral("-4"));
  const size_t callsBefore = waveIn.calls.size();
  // Starts as true so that the check below also fails if the lambda never runs.
  bool exitedOk = true;
  ASSERT_TRUE(RightClickAndRun([&] {
    Form2->ComboBox1->setCurrentIndex(1);
    // This unsaved entry must be gone afterwards: the box shows the stored "-4" again once the
    // right-click command has run to its end.
    Form2->Edit1->setText(QStringLiteral("-9"));
    Click(Form2->Button2);
    exitedOk = Form2->result() == QDialog::Accepted;
  }));
  EXPECT_TRUE(ui.terminated) << "the application is told to end";
  EXPECT_FALSE(exitedOk);
  EXPECT_FALSE(Form2->isVisible());
  EXPECT_EQ(MeterSettings.DeviceIndex, 0) << "no switch to the device picked in the list";
  EXPECT_EQ(waveIn.calls.size(), callsBefore) << "the device was not touched";
  EXPECT_EQ(Form2->Edit1->text(), QStringLiteral("-4")) << "the mouse command finished its steps";
  EXPECT_TRUE(Form1->Model().canResizeAttached);
  const QString ini = ReadIni();
  // An empty ini text is accepted; if there is one, it must name the old device.
  if (!ini.isEmpty()) EXPECT_TRUE(ini.contains(QStringLiteral("Device=0"))) << ini.toStdString();
}

}  // namespace
