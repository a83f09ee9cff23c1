// The setup dialog's model: its handlers on the control models and the
// scripted platform, with the exact boxes, dialogs and texts they show.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/base/text.h"
#include "core/forms/form2.h"
#include "core/forms/form2_layout.h"
#include "core/platform/scripted_file_system.h"
#include "core/platform/scripted_user_interface.h"
#include "core/platform/scripted_wave_input.h"
#include "core/platform/scripted_window_system.h"

namespace voxa {
namespace {

using Event = ScriptedUserInterface::Event;
Event Box(const std::u16string& text, const std::u16string& caption) { return {Event::Message, text, caption, {}}; }

// Stands in for both sides of the main window: the window the dialog steers and the steps that
// capture runs for a block. Only the window calls are logged, so block steps cannot blur the order
// of the others.
struct Meter : MeterWindow, BlockSteps {
  std::vector<std::string> log;
  void LoadBackground(const std::u16string&) override { log.push_back("load"); }
  void ReloadBackground() override { log.push_back("reload"); }
  void ApplyWindowGeometry() override { log.push_back("geometry"); }
  void UpdateCaption() override { log.push_back("caption"); }
  double ReadCalibration() override { return 0; }
  void DrawLevels(const DisplayLevels&) override {}
  void AttachToTarget() override {}
};

// The dialog's window: while "shown", runs what the test's user does.
struct View : Form2View {
  std::function<void()> user;
  int shown = 0, ended = 0;
  bool open = false;
  // The whole dialog runs inside this call. If the user's steps end it, EndModal has set open to
  // false and the close box is left out, so the dialog ends once.
  void ShowModal() override {
    ++shown;
    open = true;
    if (user) user();
    // A user who did nothing closes the dialog with its close box.
    if (open) closeBox();
  }
  void EndModal(ModalResult) override {
    ++ended;
    open = false;
  }
  bool Visible() const override { return open; }
  // Left empty here, and calling an empty std::function throws; the fixture fills it in with a
  // Cancel.
  std::function<void()> closeBox;
};

class Form2Model : public ::testing::Test {
 protected:
  Form2Model() {
    files.folders.insert(u"/c");
    wave.devices = {u"Mic A", u"Line In"};
    table.Build();
    form.Bind(&view);
    view.closeBox = [this] { form.Close(ModalResult::Cancel); };
  }
  std::u16string Ini() {
    // A missing file reads as empty text, which lets a test show that nothing was saved.
    const auto it = files.files.find(ScriptedFileSystem::Normal(paths.iniPath));
    return it == files.files.end() ? std::u16string() : FromUtf8Bytes(it->second);
  }
  // Widens byte by byte without decoding, so only ASCII comes out as it was. That is enough for
  // the settings lines searched for here.
  static std::u16string FromUtf8Bytes(const std::string& bytes) { return std::u16string(bytes.begin(), bytes.end()); }
  // Types `text` into `edit` as a user does: each character through the key
  // filter, appended at the caret when it is let in.
  static void Type(TEdit& edit, const std::u16string& text) {
    // With "-12" and the caret at 3, two backspaces and a 3 leave "-1", "-" and then "-3".
    for (char16_t key : text) {
      if (!edit.KeyPress(key)) continue;
      std::u16string now = edit.Text();
      if (key == kBackspace) {
        // With the caret at 0, the index of -1 would become a huge size_t and erase would throw.
        if (edit.SelStart() > 0) {
          now.erase(size_t(edit.SelStart() - 1), 1);
          edit.SetSelStart(edit.SelStart() - 1);
        }
      } else {
        now.insert(size_t(edit.SelStart()), 1, key);
        edit.SetSelStart(edit.SelStart() + 1);
      }
      edit.SetText(now);
    }
  }

  ScriptedFileSystem files;
  ScriptedUserInterface ui;
  ScriptedWindowSystem windows;
  ScriptedWaveInput wave;
  SettingsPaths paths{u"/c/", u"/exe/", u"/c//voxa.ini", u"/"};
  SettingsFile file{files, ui, windows, paths};
  MeterSettings settings;
  LevelTable table;
  Meter meter;
  Capture capture{wave, ui, windows, file, settings, table, meter};
  TForm2 form{ui, windows, settings, file, paths, capture, meter};
  View view;
};

TEST_F(Form2Model, EveryRowOfTheLayoutHasItsModelWithTheTableText) {
  for (const ControlRow& row : Form2Layout().controls) {
    SCOPED_TRACE(std::string(row.name, row.name + std::char_traits<char16_t>::length(row.name)));
    TControl* control = form.Find(row.name);
    ASSERT_NE(control, nullptr);
    if (row.text) EXPECT_EQ(control->Text(), row.text);
    EXPECT_EQ(control->Visible(), row.shown);
  }
  // With the lookups above, equal counts mean that the model has no control missing from the
  // table.
  EXPECT_EQ(form.Controls().size(), Form2Layout().controls.size());
  EXPECT_EQ(form.Label3.Text(), kContactEmail);
  EXPECT_TRUE(form.RadioButton2.Checked());
  // Control colours hold red in the lowest byte: this is red, and the next one green.
  EXPECT_EQ(form.Abar.Color(), 0x0000FFu);
  EXPECT_EQ(form.Bbar.Color(), 0x00FF00u);
  ASSERT_EQ(ui.timers.size(), 1u);
  EXPECT_TRUE(form.Timer2.Enabled()) << "the first tick after creation sets the steps to 1";
  EXPECT_EQ(ui.timers[0]->intervalMs, 150);
}

TEST_F(Form2Model, CalibrationKeyFilter) {
  const std::u16string twice = u"Invalid Key: twice -";
  const std::u16string start = u"Only allowed at beginning of number: -";
  // selStart is where the caret stands before typing. In the third row the first minus goes in
  // before the blank, and the second meets a minus already there, so it brings the "twice" message
  // and leaves "- 0".
  struct Case {
    const char16_t* text;
    int selStart;
    const char16_t* typed;
    const char16_t* result;
    std::vector<std::u16string> messages;
  } cases[] = {
      {u" 0", 1, u"-", u" 0", {start}},
      {u" 0", 0, u"-", u"- 0", {}},
      {u" 0", 0, u"--", u"- 0", {twice}},
      {u"-4", 2, u"-", u"-4", {twice}},  // "twice" is checked first
      {u"5", 1, u".,a +\r", u"5", {}},    // dropped without a word
      {u"", 0, u"-12", u"-12", {}},
      {u"-12", 3, u"\b\b3", u"-3", {}},
  };
  for (const Case& c : cases) {
    ui.Clear();
    form.Edit1.SetText(c.text);
    form.Edit1.SetSelStart(c.selStart);
    Type(form.Edit1, c.typed);
    EXPECT_EQ(form.Edit1.Text(), c.result);
    std::vector<std::u16string> shown;
    for (const Event& e : ui.Of(Event::Message)) {
      shown.push_back(e.text);
      EXPECT_EQ(e.caption, u"Corvane Voice Meter");
    }
    EXPECT_EQ(shown, c.messages);
  }
}

TEST_F(Form2Model, DecayAndSizeBoxesTakeOnlyDigits) {
  for (TEdit* box : {&form.Edit2, &form.Edit3}) {
    box->SetText(u"");
    box->SetSelStart(0);
    // 1, 2 and 3 get in, the backspace takes the 3 away and 4 follows, which leaves 124.
    Type(*box, u"1a-2., 3\b4");
    EXPECT_EQ(box->Text(), u"124");
  }
  EXPECT_TRUE(ui.events.empty());
}

TEST_F(Form2Model, EnterClosesWithOkOnlyFromSizeAndTitleBoxes) {
  struct {
    TEdit* box;
    bool closes;
  } cases[] = {{&form.Edit1, false}, {&form.Edit2, false}, {&form.Edit3, true},
               {&form.Edit4, true},  {&form.Edit5, false}, {&form.editHpos, false}};
  for (const auto& c : cases) {
    // Where Enter has closed the dialog with OK, the Escape after it must not end it again. In the
    // other boxes Enter does not close it, and the dialog ends with Cancel.
    view.user = [&] {
      c.box->KeyUp(kVkReturn);
      c.box->KeyUp(kVkEscape);
    };
    view.ended = 0;
    EXPECT_EQ(form.Execute(), c.closes ? ModalResult::Ok : ModalResult::Cancel) << std::string(c.box->Name().begin(), c.box->Name().end());
    EXPECT_EQ(view.ended, 1);
  }
}

TEST_F(Form2Model, PositionArrowsAccelerateUntilTheTimerEnds) {
  ui.timers[0]->Tick();  // the tick after creation: steps 1, timer stopped
  EXPECT_FALSE(form.Timer2.Enabled());
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    form.UpDownHpos.ClickArrow(true);
    seen.push_back(settings.Hpos);
  }
  // The first click moves by 1 and, while the timer runs, the later ones by 10: 1, 11, 21.
  EXPECT_EQ(seen, (std::vector<int>{1, 11, 21}));
  EXPECT_TRUE(form.Timer2.Enabled());
  ui.timers[0]->Tick();  // the timer's tick ends the burst
  form.UpDownHpos.ClickArrow(true);
  EXPECT_EQ(settings.Hpos, 22);
  EXPECT_EQ(form.editHpos.Text(), u"22");
  // Ends the burst, so the vertical arrow starts from a step of 1: -1, then 10 more to -11.
  ui.timers[0]->Tick();
  form.UpDownVpos.ClickArrow(false);
  form.UpDownVpos.ClickArrow(false);
  EXPECT_EQ(settings.Vpos, -11);
  for (int i = 0; i < 3; ++i) form.UpDownMeterSize.ClickArrow(true);
  EXPECT_EQ(settings.MeterSize, 103);
  EXPECT_EQ(form.UpDownMeterSize.Increment(), 1);
  // Every click moves the meter at once.
  const std::vector<std::string> oneClick{"geometry", "reload"};
  // Nine clicks in all, 3 and 1 horizontal, 2 vertical and 3 for the size, with two entries each.
  EXPECT_EQ(meter.log.size(), 9 * oneClick.size());
  EXPECT_EQ(std::vector<std::string>(meter.log.end() - 2, meter.log.end()), oneClick);
}

TEST_F(Form2Model, ArrowsKeepTheRangeAndTakeATypedNumber) {
  // Rows build on one another. The third leaves 251; "abc" cannot be read, so the click goes from
  // 251 to 252; 1500 is out of range, so the next goes from 252 down to 251.
  struct {
    TUpDown* upDown;
    const char16_t* typed;
    bool up;
    int position;
  } cases[] = {
      {&form.UpDownHpos, u"1000", true, 1000},  {&form.UpDownHpos, u"-1000", false, -1000},
      {&form.UpDownHpos, u"250", true, 251},    {&form.UpDownHpos, u"abc", true, 252},
      {&form.UpDownHpos, u"1500", false, 251},  {&form.UpDownMeterSize, u"20", false, 20},
      {&form.UpDownMeterSize, u"19", true, 21}, {&form.UpDownMeterSize, u"200", true, 200},
  };
  for (const auto& c : cases) {
    // Puts the step back to 1, or a further click on the same arrow would move by 10.
    form.Timer2Timer();
    c.upDown->Buddy().SetText(c.typed);
    c.upDown->ClickArrow(c.up);
    EXPECT_EQ(c.upDown->Position(), c.position);
    EXPECT_EQ(c.upDown->Buddy().Text(), DecimalText(c.position));
  }
  // A position set by the program is limited to the range, while a typed number outside it is
  // ignored.
  form.UpDownVpos.SetPosition(-5000);
  EXPECT_EQ(form.UpDownVpos.Position(), -1000);
}

TEST_F(Form2Model, BarColourNeverTheSeeThroughKey) {
  // The key 0x400040 moves to 0x410041, one up in red and in blue. Its neighbour 0x400041 stays as
  // picked, so the match is exact.
  struct {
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
  for (TPanel* swatch : {&form.Abar, &form.Bbar}) {
    for (const auto& c : cases) {
      ui.Clear();
      swatch->SetColor(c.before);
      // An empty answer is a cancelled dialog. The swatch's old colour is then checked too, as the
      // second row shows.
      ui.colourAnswers = {c.picked};
      swatch->Click();
      EXPECT_EQ(ui.Of(Event::Colour).size(), 1u);
      EXPECT_EQ(swatch->Color(), c.after);
    }
  }
}

TEST_F(Form2Model, HelpTellsNotFoundFromNoOpener) {
  // The folder already ends in a slash and the rest begins with one, so the doubled slash is part
  // of the exact text.
  const std::u16string path = u"/exe//Help/index.html";
  const Event open{Event::Open, path, {}, {}};
  struct {
    ShellResult result;
    std::vector<Event> events;
  } cases[] = {
      {ShellResult::Opened, {open}},
      {ShellResult::NotFound, {open, Box(u"Help not found - " + path, u" VOXA Meter Error")}},
      {ShellResult::NoOpener,
       {open, Box(u"No program was found to open the help page - " + path, u" VOXA Meter Error")}},
  };
  for (const auto& c : cases) {
    ui.Clear();
    ui.shellResult = c.result;
    form.Button3.Click();
    EXPECT_EQ(ui.events, c.events);
  }
}

TEST_F(Form2Model, ChooseSkin) {
  const std::u16string filter =
      u"Background Graphic (*.jpg; *.bmp)|*jpg;*bmp;*BMP;*JPG | Background Graphic (*.bmp)|*bmp;*BMP  "
      u"| Background Graphic (*.jpg) | *jpg; *JPG";
  // The fields after the filter are the folder the dialog starts in and the default extension.
  const Event dialog{Event::File, filter, u"/c/", u"bmp"};
  settings.GraphicPath = u"/old.bmp";
  ui.fileAnswers = {std::nullopt};
  form.Button4.Click();
  EXPECT_EQ(ui.events, std::vector<Event>{dialog});
  EXPECT_EQ(settings.GraphicPath, u"/old.bmp");
  // A cancelled dialog leaves the box with its text from the layout table, yet the caption is
  // still refreshed.
  EXPECT_EQ(form.Edit5.Text(), u"Edit5");
  EXPECT_EQ(meter.log, std::vector<std::string>{"caption"});

  ui.Clear();
  meter.log.clear();
  ui.fileAnswers = {u"/c/Basic.bmp"};
  form.Button4.Click();
  EXPECT_EQ(ui.events, std::vector<Event>{dialog});
  EXPECT_EQ(settings.GraphicPath, u"/c/Basic.bmp");
  EXPECT_EQ(form.Edit5.Text(), u"/c/Basic.bmp");
  EXPECT_EQ(meter.log, (std::vector<std::string>{"load", "reload", "caption"}));
}

TEST_F(Form2Model, DoubleClicksOpenFolderAndWebPage) {
  form.Label2.DblClick();
  form.Label3.DblClick();
  // A single click must add no event to the two double clicks.
  form.Label2.Click();
  EXPECT_EQ(ui.events, (std::vector<Event>{{Event::Explore, u"/c/", {}, {}},
                                           {Event::Open, kMakerWebPage, {}, {}}}));
  ui.Clear();
  ui.shellResult = ShellResult::NoOpener;
  form.Label3.DblClick();
  EXPECT_TRUE(ui.Of(Event::Message).empty()) << "a failed open is silent";
}

TEST_F(Form2Model, ChecksAndRadiosTakeEffectAtOnce) {
  struct {
    TControl* button;
    bool* setting;
    bool before, after;
  } cases[] = {
      {&form.CheckBox1, &settings.Borderless, false, true},
      {&form.CheckBox1, &settings.Borderless, true, false},
      {&form.CheckBox3, &settings.Blocks, true, false},
      {&form.blended, &settings.Blend, true, false},
      {&form.RadioButton1, &settings.Stereo, true, false},
      {&form.RadioButton2, &settings.Stereo, false, true},
  };
  for (const auto& c : cases) {
    if (auto* check = dynamic_cast<TCheckBox*>(c.button)) {
      // Setting the box runs its handler, which may write the setting, so the setting gets its
      // starting value after this.
      check->SetChecked(c.before);
      *c.setting = c.before;
      check->SetChecked(!check->Checked());  // the user's click
    } else {
      // A row without a check box holds a radio button. RadioButton2 starts out checked, so
      // RadioButton1's row comes first and makes the later SetChecked(true) a real change.
      auto* radio = static_cast<TRadioButton*>(c.button);
      *c.setting = c.before;
      radio->SetChecked(true);
    }
    EXPECT_EQ(*c.setting, c.after) << std::string(c.button->Name().begin(), c.button->Name().end());
  }
  EXPECT_FALSE(form.RadioButton1.Checked()) << "the radio buttons exclude each other";
  const bool onTop = settings.OnTop;
  form.CheckBox2.SetChecked(!form.CheckBox2.Checked());
  EXPECT_EQ(settings.OnTop, onTop) << "'Always on top' waits for OK";
}

TEST_F(Form2Model, TitleBoxSetsShortNameAndCaption) {
  form.Edit4.SetText(u"Studio Meter");
  EXPECT_EQ(settings.ShortName, u"Studio Meter");
  form.Edit4.SetText(u"");
  EXPECT_EQ(settings.ShortName, u"");
  EXPECT_EQ(meter.log, (std::vector<std::string>{"caption", "caption"}));
}

TEST_F(Form2Model, FillsEveryControlOkReadsBackLimitedValuesAndSaves) {
  settings.CalText = u"-4";
  settings.DecayText = u"3";
  settings.WindowSizePercent = 120;
  settings.ShortName = u"Desk";
  settings.GraphicPath = u"/c/VOXA.bmp";
  settings.Hpos = 7;
  settings.Vpos = -3;
  settings.MeterSize = 90;
  settings.TopColor = 0xFF112233;
  settings.BaseColor = 0xFF445566;
  settings.OnTop = true;
  settings.Borderless = true;
  settings.Blocks = false;
  settings.Stereo = false;
  settings.Blend = false;
  settings.DeviceIndex = 1;
  // These checks run while the dialog is open, because Execute fills the controls before it shows
  // the window; the edits after them stand for what the user types.
  view.user = [&] {
    EXPECT_EQ(form.Label1.Text(), u"Corvane Voice Meter V1.30");
    EXPECT_EQ(form.Edit1.Text(), u"-4");
    EXPECT_EQ(form.Edit2.Text(), u"3");
    EXPECT_EQ(form.Edit3.Text(), u"120");
    EXPECT_EQ(form.Edit4.Text(), u"Desk");
    EXPECT_EQ(form.Edit5.Text(), u"/c/VOXA.bmp");
    EXPECT_EQ(form.editHpos.Text(), u"7");
    EXPECT_EQ(form.EditVpos.Text(), u"-3");
    EXPECT_EQ(form.EditSize.Text(), u"90");
    // Settings keep red in the high byte and controls in the low one, so 0xFF112233 becomes
    // 0x332211, without the alpha byte. On the way back 0x0000FF becomes 0xFFFF0000.
    EXPECT_EQ(form.Abar.Color(), 0x332211u);
    EXPECT_EQ(form.Bbar.Color(), 0x665544u);
    EXPECT_EQ(form.Label2.Text(), u"Graphics path: /c/");
    EXPECT_TRUE(form.CheckBox2.Checked());
    EXPECT_TRUE(form.CheckBox1.Checked());
    EXPECT_FALSE(form.CheckBox3.Checked());
    EXPECT_TRUE(form.RadioButton1.Checked());
    EXPECT_FALSE(form.RadioButton2.Checked());
    EXPECT_FALSE(form.blended.Checked());
    EXPECT_EQ(form.ComboBox1.Items(), (std::vector<std::u16string>{u"Mic A", u"Line In"}));
    EXPECT_EQ(form.ComboBox1.ItemIndex(), 1);
    form.Edit3.SetText(u"900");  // beyond the limit
    form.EditSize.SetText(u"5000");
    form.Abar.SetColor(0x0000FF);
    form.Button1.Click();
  };
  EXPECT_EQ(form.Execute(), ModalResult::Ok);
  // 900 percent is cut to the limit of 250, unlike the meter size below, where 5000 is dropped
  // altogether.
  EXPECT_EQ(settings.WindowSizePercent, 250);
  EXPECT_EQ(settings.MeterSize, 90) << "a typed size out of range keeps the position";
  EXPECT_EQ(settings.TopColor, 0xFFFF0000u);
  const std::u16string ini = Ini();
  for (const char16_t* line : {u"size=250", u"ontop=1", u"Device=1", u"Locked=0"})
    EXPECT_NE(ini.find(line), std::u16string::npos) << std::string(ini.begin(), ini.end());
}

TEST_F(Form2Model, CloseBoxUndoesOnlyTheCalibrationAndSavesNothing) {
  settings.CalText = u"-4";
  // Nothing here closes the dialog, so the view's close box ends it with Cancel.
  view.user = [&] {
    form.Edit1.SetText(u"-9");
    form.Edit3.SetText(u"150");
  };
  EXPECT_EQ(form.Execute(), ModalResult::Cancel);
  // ReadCalibration works from this box, so its old text must return; the typed 150 was not taken
  // into the settings.
  EXPECT_EQ(form.Edit1.Text(), u"-4");
  EXPECT_EQ(settings.WindowSizePercent, 100);
  EXPECT_EQ(Ini(), u"");
}

TEST_F(Form2Model, ClosingMovesCaptureToTheChosenDevice) {
  capture.SelectInputDevice();
  capture.Start();
  wave.calls.clear();
  view.user = [&] {
    form.ComboBox1.SetItemIndex(1);
    form.Button1.Click();
  };
  form.Execute();
  EXPECT_EQ(settings.DeviceIndex, 1);
  // The device opened last is number 1: closing with OK moved the running capture and did not just
  // store the choice.
  EXPECT_EQ(wave.open.at(wave.lastOpened).number, 1u);
}

TEST_F(Form2Model, ExitProgramSavesKeepsTheOldDeviceAndEndsTheLoop) {
  capture.SelectInputDevice();
  capture.Start();
  // Drops the calls that Start logged, so an empty list at the end shows that nothing reached the
  // device.
  wave.calls.clear();
  settings.CalText = u"-4";
  view.user = [&] {
    form.ComboBox1.SetItemIndex(1);
    form.Edit1.SetText(u"-9");
    form.Button2.Click();
  };
  EXPECT_EQ(form.Execute(), ModalResult::Cancel);
  EXPECT_TRUE(ui.terminated) << "the application is told to end";
  EXPECT_EQ(settings.DeviceIndex, 0) << "no switch to the device picked in the list";
  EXPECT_TRUE(wave.calls.empty()) << "the device was not touched";
  EXPECT_EQ(form.Edit1.Text(), u"-4");
  // The file is saved although the result is Cancel, and it holds the device that was running.
  EXPECT_NE(Ini().find(u"Device=0"), std::u16string::npos);
}

TEST_F(Form2Model, LockedAtOpeningDisablesOnlyTheCalibrationAndTheLockToggles) {
  settings.Locked = true;
  settings.Password = u"right";
  view.user = [&] {
    EXPECT_TRUE(form.LockSet.Checked());
    EXPECT_FALSE(form.Panel2.Enabled());
    EXPECT_TRUE(form.ComboBox1.Enabled());
    ui.promptAnswers = {u"wrong"};
    form.LockSet.SetChecked(false);  // the check box takes its own click first
    form.LockSet.MouseUp();
    // The wrong password puts back the tick that the click had removed.
    EXPECT_TRUE(form.LockSet.Checked());
    ui.promptAnswers = {u"right"};
    form.LockSet.SetChecked(false);
    form.LockSet.MouseUp();
    EXPECT_FALSE(form.LockSet.Checked());
    EXPECT_TRUE(form.Panel2.Enabled());
    EXPECT_TRUE(form.ComboBox1.Enabled());
  };
  form.Execute();
  EXPECT_EQ(ui.Of(Event::Prompt),
            (std::vector<Event>{{Event::Prompt, u"Enter password to unlock", u"Unlock Settings", {}},
                                {Event::Prompt, u"Enter password to unlock", u"Unlock Settings", {}}}));
  EXPECT_FALSE(settings.Locked);
}

TEST_F(Form2Model, CalibrationReadingColoursTheBoxAndKeepsTheHeadroomLabel) {
  struct {
    const char16_t* text;
    double cal;
    uint32_t colour;
    const char16_t* label;
  } cases[] = {
      {u"-4", -4, kClWindow, u"4 dB"},
      {u"abc", 0, kClRed, u"4 dB"},  // the label keeps the last good reading
      {u" -6 ", -6, kClWindow, u"6 dB"},
  };
  // Order matters: the unreadable "abc" counts as 0 and turns the box red, while the label still
  // shows the 4 dB of the row before.
  for (const auto& c : cases) {
    form.Edit1.SetText(c.text);
    EXPECT_EQ(form.ReadCalibration(), c.cal);
    EXPECT_EQ(form.Edit1.Color(), c.colour);
    EXPECT_EQ(form.Label14.Text(), c.label);
  }
  // The decimal mark comes from the platform's number format, so with a comma set, -2,5 reads as
  // -2.5.
  ui.numberFormat.decimalPoint = u',';
  form.Edit1.SetText(u"-2,5");
  EXPECT_EQ(form.ReadCalibration(), -2.5);
}

}  // namespace
}  // namespace voxa
