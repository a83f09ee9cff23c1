// The setup dialog's model bound to the native dialog under wine: the
// user's clicks and keys reach the model and its handlers, the handlers'
// changes reach the controls, and a modal run ends by OK or the close box
// with the model's result.
#include "windows/form2_binding.h"

#include <gtest/gtest.h>

#include "windows/win32.h"

#include "core/platform/scripted_file_system.h"
#include "core/platform/scripted_user_interface.h"
#include "core/platform/scripted_wave_input.h"
#include "core/platform/scripted_window_system.h"
#include "windows/top_window.h"
#include "windows/window_system.h"

using namespace win;

namespace {

// Fills the two interfaces that the capture and the dialog's model need with steps that do
// nothing, so these tests run without a meter window.
struct Meter : voxa::MeterWindow, voxa::BlockSteps {
  void LoadBackground(const std::u16string&) override {}
  void ReloadBackground() override {}
  void ApplyWindowGeometry() override {}
  void UpdateCaption() override {}
  double ReadCalibration() override { return 0; }
  void DrawLevels(const voxa::DisplayLevels&) override {}
  void AttachToTarget() override {}
};

// Builds the model over scripted services and binds it to a real native dialog. The order of the
// members matters: each is built from references to earlier ones, `pending` exists before the
// owner's handler can read it, and the binding comes last because it needs the form and the
// owner's window handle. It is therefore also destroyed first.
class Form2BindingTest : public testing::Test {
 protected:
  Form2BindingTest() {
    files.folders.insert(u"/c");
    wave.devices = {u"Mic A", u"Line In"};
    table.Build();
  }
  bool Checked(const char16_t* name) {
    // Asks the native control, not the model, so a change that never crossed the binding shows.
    return SendMessageW(binding.Dialog().Control(name), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  // Runs `user` on the dialog's own loop once it is shown.
  voxa::ModalResult Execute(std::function<void()> user) {
    // Execute blocks until the dialog ends, so the user's part has to come from inside its message
    // loop: the owner's timer message, due after 200 ms, is dispatched there. The timer repeats
    // until it is killed; `pending` makes the action run once.
    UINT_PTR timer = SetTimer(owner.Handle(), 1, 200, nullptr);
    pending = std::move(user);
    const voxa::ModalResult result = form.Execute();
    KillTimer(owner.Handle(), timer);
    return result;
  }

  voxa::ScriptedFileSystem files;
  voxa::ScriptedUserInterface ui;
  voxa::ScriptedWindowSystem windows;
  voxa::ScriptedWaveInput wave;
  voxa::SettingsPaths paths{u"/c/", u"/exe/", u"/c//voxa.ini", u"/"};
  voxa::SettingsFile file{files, ui, windows, paths};
  voxa::MeterSettings settings;
  voxa::LevelTable table;
  Meter meter;
  voxa::Capture capture{wave, ui, windows, file, settings, table, meter};
  voxa::TForm2 form{ui, windows, settings, file, paths, capture, meter};
  std::function<void()> pending;
  TopWindow owner{L"Voxa binding owner", [this](unsigned m, uintptr_t, intptr_t, intptr_t&) {
                    if (m != WM_TIMER || !pending) return false;
                    // Taken out before the call, so a further tick during user() finds nothing to
                    // run. The explicit nullptr is needed because a moved-from std::function need
                    // not be empty.
                    auto user = std::move(pending);
                    pending = nullptr;
                    user();
                    return true;
                  }};
  Form2Binding binding{form, owner.Handle()};
};

}  // namespace

TEST_F(Form2BindingTest, TheModelsStateIsWhatTheControlsShow) {
  SetupDialog& d = binding.Dialog();
  EXPECT_EQ(d.Text(u"Label3"), voxa::kContactEmail);
  EXPECT_TRUE(Checked(u"RadioButton2"));
  EXPECT_FALSE(Checked(u"RadioButton1"));
  form.Edit1.SetText(u"-4");
  EXPECT_EQ(d.Text(u"Edit1"), u"-4");
  form.Edit2.SetVisible(true);
  // Reads the control's own style bit, since IsWindowVisible also needs visible parents and this
  // test never runs the dialog.
  EXPECT_TRUE(GetWindowLongPtrW(d.Control(u"Edit2"), GWL_STYLE) & WS_VISIBLE);
  form.Panel2.SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(d.Control(u"Panel2")));
  form.ComboBox1.SetItems({u"Mic A", u"Line In"});
  form.ComboBox1.SetItemIndex(1);
  EXPECT_EQ(SendMessageW(d.Control(u"ComboBox1"), CB_GETCOUNT, 0, 0), 2);
  // Indexes count from 0, so 1 is "Line In".
  EXPECT_EQ(SendMessageW(d.Control(u"ComboBox1"), CB_GETCURSEL, 0, 0), 1);
}

TEST_F(Form2BindingTest, TheUsersInputReachesTheModelAndItsHandlers) {
  SetupDialog& d = binding.Dialog();
  // SendMessageW returns after the click is handled, so the model can be checked on the next line
  // without a message loop.
  SendMessageW(d.Control(u"CheckBox2"), BM_CLICK, 0, 0);
  EXPECT_TRUE(form.CheckBox2.Checked());
  EXPECT_TRUE(Checked(u"CheckBox2"));
  SendMessageW(d.Control(u"RadioButton1"), BM_CLICK, 0, 0);
  EXPECT_TRUE(form.RadioButton1.Checked());
  EXPECT_TRUE(Checked(u"RadioButton1"));
  EXPECT_FALSE(Checked(u"RadioButton2")) << "the model unchecked its partner";

  // The calibration box's key filter: a letter never gets in, a digit does.
  form.Edit1.SetText(u"");
  // The box was emptied first, so its text is exactly what the filter let through: "7" out of "a"
  // and "7".
  SendMessageW(d.Control(u"Edit1"), WM_CHAR, u'a', 0);
  SendMessageW(d.Control(u"Edit1"), WM_CHAR, u'7', 0);
  EXPECT_EQ(form.Edit1.Text(), u"7");
  EXPECT_EQ(d.Text(u"Edit1"), u"7");
}

TEST_F(Form2BindingTest, OkEndsTheModalRunAndSavesTheCloseBoxCancels) {
  HWND ok = binding.Dialog().Control(u"Button1");
  bool shown = false;
  EXPECT_EQ(Execute([&] {
              // Recorded during the run, because the dialog is hidden again by the time Execute
              // returns.
              shown = IsWindowVisible(binding.Dialog().Handle()) && binding.Visible();
              // Posted, not sent: the click is handled by the modal loop after this action has
              // returned.
              PostMessageW(ok, BM_CLICK, 0, 0);
            }),
            voxa::ModalResult::Ok);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(binding.Visible());
  EXPECT_TRUE(files.files.count(u"/c/voxa.ini")) << "OK saves the settings";

  HWND dialog = binding.Dialog().Handle();
  // Runs the same form and binding a second time, so the first run must leave both usable and its
  // Ok result must not carry over.
  EXPECT_EQ(Execute([&] { PostMessageW(dialog, WM_CLOSE, 0, 0); }), voxa::ModalResult::Cancel);
  EXPECT_FALSE(IsWindowVisible(dialog));
}
