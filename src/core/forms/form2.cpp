// What the setup dialog's buttons, boxes, swatches and up-downs do. Several of
// them change the meter at once, while the dialog is still open.
#include "core/forms/form2.h"

#include <algorithm>

#include "core/base/integer_text.h"
#include "core/base/text.h"
#include "core/display/placement.h"
#include "core/forms/form2_layout.h"
#include "core/settings/settings_lock.h"

namespace voxa {

namespace {

// The borderless main window shows the key colour as see-through; a bar must
// never be drawn in it, so a pick of it becomes this near neighbour.
constexpr uint32_t kNearKeyColour = 0x410041;

bool IsDigit(char16_t key) { return key >= u'0' && key <= u'9'; }

}  // namespace

TForm2::TForm2(UserInterface& ui, WindowSystem& windows, MeterSettings& settings, const SettingsFile& file,
               const SettingsPaths& paths, Capture& capture, MeterWindow& meter)
    : Timer2(ui, kUpDownBurstMs),
      ui_(ui),
      windows_(windows),
      settings_(settings),
      file_(file),
      paths_(paths),
      capture_(capture),
      meter_(meter) {
  // Text and visibility as the layout table gives them; rows without a text
  // are filled in by the program.
  for (const ControlRow& row : Form2Layout().controls) {
    TControl* control = Find(row.name);
    if (!control) continue;
    if (row.text) control->SetText(row.text);
    control->SetVisible(row.shown);
  }
  Abar.SetColor(0x0000FF);
  Bbar.SetColor(0x00FF00);
  RadioButton1.JoinGroup({&RadioButton1, &RadioButton2});
  RadioButton2.JoinGroup({&RadioButton1, &RadioButton2});
  RadioButton2.SetChecked(true);

  Button1.OnClick = [this] { Button1Click(); };
  Button2.OnClick = [this] { Button2Click(); };
  Button3.OnClick = [this] { Button3Click(); };
  Button4.OnClick = [this] { Button4Click(); };
  CheckBox1.OnClick = [this] { CheckBox1Click(); };
  CheckBox3.OnClick = [this] { CheckBox3Click(); };
  blended.OnClick = [this] { blendedClick(); };
  RadioButton1.OnClick = [this] { RadioButton1Click(); };
  RadioButton2.OnClick = [this] { RadioButton2Click(); };
  Abar.OnClick = [this] { AbarClick(); };
  Bbar.OnClick = [this] { BbarClick(); };
  UpDownHpos.OnClick = [this] { UpDownHposClick(); };
  UpDownVpos.OnClick = [this] { UpDownVposClick(); };
  UpDownMeterSize.OnClick = [this] { UpDownMeterSizeClick(); };
  Timer2.OnTimer = [this] { Timer2Timer(); };
  Edit1.OnKeyPress = [this](char16_t key) { return Edit1KeyPress(key); };
  Edit2.OnKeyPress = [this](char16_t key) { return Edit2KeyPress(key); };
  Edit3.OnKeyPress = [this](char16_t key) { return Edit3KeyPress(key); };
  Edit3.OnKeyUp = [this](int key) { Edit3KeyUp(key); };
  Edit4.OnKeyUp = [this](int key) { Edit4KeyUp(key); };
  Edit4.OnChange = [this] { Edit4Change(); };
  Label2.OnDblClick = [this] { Label2DblClick(); };
  Label3.OnDblClick = [this] { Label3DblClick(); };
  LockSet.OnMouseUp = [this] { LockSetMouseUp(); };
  Timer2.SetEnabled(true);
}

std::vector<TControl*> TForm2::Controls() {
  return {&Panel1,    &LockSet,   &Panel2,       &Button1,      &Button2,         &Panel3,     &Panel4,
          &Panel5,    &CheckBox1, &CheckBox2,    &Button3,      &Label19,         &Image1,     &Label1,
          &Label3,    &Edit1,     &Edit2,        &Label9,       &Label5,          &Label7,     &Label6,
          &Label13,   &Label14,   &Label10,      &Label11,      &blended,         &Abar,       &Bbar,
          &CheckBox3, &Label4,    &Label8,       &Label12,      &Edit3,           &Button4,    &Edit5,
          &editHpos,  &EditVpos,  &EditSize,     &UpDownHpos,   &UpDownMeterSize, &UpDownVpos, &Label18,
          &Label2,    &Label21,   &Label15,      &Label17,      &Label20,         &ComboBox1,  &Edit4,
          &RadioButton1, &RadioButton2, &Label16};
}

TControl* TForm2::Find(std::u16string_view name) {
  for (TControl* control : Controls())
    if (control->Name() == name) return control;
  return nullptr;
}

// --- The dialog's run -------------------------------------------------------

void TForm2::FillDeviceList() {
  // One entry per device number, so the list position is the device number;
  // the names are the ones the start-up compares and the close stores.
  std::vector<std::u16string> names = capture_.DeviceNames();
  if (names.size() < 2) settings_.DeviceIndex = 0;
  ComboBox1.SetItems(std::move(names));
  ComboBox1.SetItemIndex(settings_.DeviceIndex);
}

void TForm2::FillDialog() {
  const MeterSettings& s = settings_;
  Label1.SetText(kVersionText);
  Edit1.SetText(s.CalText);
  Edit2.SetText(s.DecayText);
  Edit3.SetText(DecimalText(s.WindowSizePercent));
  Edit4.SetText(s.ShortName);
  Edit5.SetText(s.GraphicPath);
  UpDownHpos.SetPosition(s.Hpos);
  UpDownVpos.SetPosition(s.Vpos);
  UpDownMeterSize.SetPosition(s.MeterSize);
  Abar.SetColor(PanelColorFromArgb(s.TopColor));
  Bbar.SetColor(PanelColorFromArgb(s.BaseColor));
  Label2.SetText(u"Graphics path: " + paths_.settingsFolder);
  // Check boxes and radio buttons report the program's changes too: each
  // of these runs its handler when the mark changes.
  CheckBox2.SetChecked(s.OnTop);
  CheckBox1.SetChecked(s.Borderless);
  CheckBox3.SetChecked(s.Blocks);
  RadioButton2.SetChecked(s.Stereo);
  RadioButton1.SetChecked(!s.Stereo);
  blended.SetChecked(s.Blend);
}

void TForm2::ReadBackDialog() {
  MeterSettings& s = settings_;
  s.CalText = Edit1.Text();
  s.DecayText = Edit2.Text();
  s.WindowSizePercent = std::clamp(ReadInteger(Edit3.Text()).value_or(100), 20, 250);
  s.ShortName = Edit4.Text();
  s.Hpos = UpDownHpos.Position();
  s.Vpos = UpDownVpos.Position();
  s.MeterSize = UpDownMeterSize.Position();
  s.Borderless = CheckBox1.Checked();
  s.OnTop = CheckBox2.Checked();
  s.Blocks = CheckBox3.Checked();
  s.Stereo = RadioButton2.Checked();
  s.TopColor = ArgbFromPanelColor(Abar.Color());
  s.BaseColor = ArgbFromPanelColor(Bbar.Color());
  s.Blend = blended.Checked();
}

void TForm2::SaveSettings() { file_.Save(settings_, LockSet.Checked(), windows_.MainWindowPosition()); }

ModalResult TForm2::Execute() {
  FillDeviceList();
  FillDialog();
  if (settings_.Locked) {
    LockSet.SetChecked(true);
    Panel2.SetEnabled(false);
  }
  modalResult_ = ModalResult::None;
  // Capture blocks keep arriving while the dialog is shown: the meter moves
  // on behind it and shows every live change.
  if (view_) view_->ShowModal();
  if (modalResult_ == ModalResult::Ok) {
    ReadBackDialog();
    SaveSettings();
  } else {
    // Only the calibration typed in the box is undone.
    Edit1.SetText(settings_.CalText);
  }
  return modalResult_;
}

void TForm2::Close(ModalResult result) {
  // The device change may fail with an error; the dialog then stays open.
  if (!endingProgram_ && Showing()) FormClose();
  modalResult_ = result;
  if (view_) view_->EndModal(result);
}

void TForm2::FormClose() {
  const int selected = ComboBox1.ItemIndex();
  // Its start may reset the stored device in the settings file.
  capture_.ChooseDevice(selected, selected < 0 ? std::u16string() : ComboBox1.Items()[size_t(selected)]);
}

// --- Handlers ---------------------------------------------------------------

void TForm2::Button1Click() { Close(ModalResult::Ok); }

void TForm2::Edit3KeyUp(int key) {
  if (key == kVkReturn) Close(ModalResult::Ok);
}

void TForm2::Edit4KeyUp(int key) {
  if (key == kVkReturn) Close(ModalResult::Ok);
}

void TForm2::Button2Click() {
  file_.SaveOnExit(settings_, windows_.MainWindowPosition());
  // The dialog ends as not confirmed, and without the device change of a
  // normal close: the device picked in the list is not applied.
  endingProgram_ = true;
  Close(ModalResult::Cancel);
  endingProgram_ = false;
  // Ends the message loop once the handlers on the stack have returned, so
  // the mouse command that opened the dialog still finishes its steps.
  ui_.Terminate();
}

void TForm2::Button3Click() {
  const std::u16string path = paths_.exeFolder + paths_.separator + u"Help" + paths_.separator + u"index.html";
  const ShellResult result = ui_.ShellOpen(path);
  if (result == ShellResult::Opened) return;
  // A page that is there but that no program could open is not "not found":
  // the user needs to know where it is to open it some other way.
  const std::u16string text = result == ShellResult::NoOpener
                                  ? u"No program was found to open the help page - " + path
                                  : u"Help not found - " + path;
  ui_.MessageBox(text, u" VOXA Meter Error");
}

void TForm2::Button4Click() {
  OpenDialog1.filter =
      u"Background Graphic (*.jpg; *.bmp)|*jpg;*bmp;*BMP;*JPG | Background Graphic "
      u"(*.bmp)|*bmp;*BMP  | Background Graphic (*.jpg) | *jpg; *JPG";
  OpenDialog1.initialFolder = paths_.settingsFolder;
  OpenDialog1.defaultExtension = u"bmp";
  std::u16string path;
  if (ui_.ChooseFile(OpenDialog1, path)) {
    settings_.GraphicPath = path;
    meter_.LoadBackground(path);
    Edit5.SetText(path);
    meter_.ReloadBackground();
  }
  meter_.UpdateCaption();
}

void TForm2::Label2DblClick() { ui_.ShellExplore(paths_.settingsFolder); }

void TForm2::Label3DblClick() { ui_.ShellOpen(kMakerWebPage); }

void TForm2::PickBarColour(TPanel& swatch) {
  uint32_t picked = 0;
  if (ui_.ChooseColor(picked)) swatch.SetColor(picked);
  if (swatch.Color() == kKeyColour) swatch.SetColor(kNearKeyColour);
}

void TForm2::AbarClick() { PickBarColour(Abar); }
void TForm2::BbarClick() { PickBarColour(Bbar); }

void TForm2::blendedClick() { settings_.Blend = blended.Checked(); }

void TForm2::CheckBox1Click() { settings_.Borderless = CheckBox1.Checked(); }

void TForm2::CheckBox3Click() {
  settings_.Blocks = CheckBox3.Checked();
  meter_.ReloadBackground();
}

void TForm2::RadioButton1Click() { settings_.Stereo = RadioButton2.Checked(); }
void TForm2::RadioButton2Click() { settings_.Stereo = RadioButton2.Checked(); }

// Quick clicks on a position arrow move the meter in steps of 10 until the
// timer, started by the first of them, ends the burst.
void TForm2::ApplyPositionClick(TUpDown& upDown, int32_t& setting, bool burst) {
  if (burst) {
    upDown.SetIncrement(10);
    if (!Timer2.Enabled()) Timer2.SetEnabled(true);
  }
  setting = upDown.Position();
  meter_.ApplyWindowGeometry();
  meter_.ReloadBackground();
}

void TForm2::UpDownHposClick() { ApplyPositionClick(UpDownHpos, settings_.Hpos, true); }
void TForm2::UpDownVposClick() { ApplyPositionClick(UpDownVpos, settings_.Vpos, true); }
void TForm2::UpDownMeterSizeClick() { ApplyPositionClick(UpDownMeterSize, settings_.MeterSize, false); }

void TForm2::Timer2Timer() {
  UpDownHpos.SetIncrement(1);
  UpDownVpos.SetIncrement(1);
  Timer2.SetEnabled(false);
}

bool TForm2::Edit1KeyPress(char16_t key) {
  if (key != kBackspace && key != u'-' && !IsDigit(key)) return false;
  if (key == u'-') {
    if (Edit1.Text().find(u'-') != std::u16string::npos) {
      ui_.MessageBox(u"Invalid Key: twice -", kApplicationTitle);
      return false;
    }
    if (Edit1.SelStart() != 0) {
      ui_.MessageBox(u"Only allowed at beginning of number: -", kApplicationTitle);
      return false;
    }
  }
  return true;
}

bool TForm2::Edit2KeyPress(char16_t key) { return key == kBackspace || IsDigit(key); }
bool TForm2::Edit3KeyPress(char16_t key) { return key == kBackspace || IsDigit(key); }

void TForm2::Edit4Change() {
  settings_.ShortName = Edit4.Text();
  meter_.UpdateCaption();
}

void TForm2::LockSetMouseUp() {
  const LockOutcome outcome = ToggleLock(settings_, ui_);
  LockSet.SetChecked(outcome.checked);
  if (outcome.panelsEnabled) {
    Panel2.SetEnabled(*outcome.panelsEnabled);
    ComboBox1.SetEnabled(*outcome.panelsEnabled);
  }
}

double TForm2::ReadCalibration() {
  // The box changes seldom; reading it every block must neither parse nor
  // allocate again while its text and the number format stay the same.
  CalibrationReading& last = lastCalibration_;
  const NumberFormat format = ui_.UserNumberFormat();
  // Nothing else colours the box or writes the label: as they are, they still
  // show this reading.
  if (last.primed && Edit1.Text() == last.text && format == last.format) return last.cal.value_or(0.0);
  last.primed = true;
  last.text = Edit1.Text();
  last.format = format;
  last.cal = ParseCalibration(last.text, format);
  if (last.cal) last.label = HeadroomText(*last.cal, format);
  Edit1.SetColor(last.cal ? kClWindow : kClRed);
  if (!last.cal) return 0.0;
  Label14.SetText(last.label);
  return *last.cal;
}

}  // namespace voxa
