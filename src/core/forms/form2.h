#pragma once
// The setup dialog as a model: its controls (named and laid out as in
// form2_layout.h) and its handlers. A front end shows it through Form2View
// and binds every control of Controls() to a native one (see controls.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/audio/capture.h"
#include "core/forms/controls.h"
#include "core/platform/user_interface.h"
#include "core/platform/window_system.h"
#include "core/settings/meter_settings.h"
#include "core/settings/settings_file.h"

namespace voxa {

// Where the user reaches the maker: shown in the about box and opened by a
// double click on it.
inline constexpr const char16_t* kContactEmail = u"meter@corvane.example";
inline constexpr const char16_t* kMakerWebPage = u"https://www.corvane.example/PC/meter.html";
inline constexpr const char16_t* kVersionText = u"Corvane Voice Meter V1.30";
inline constexpr const char16_t* kApplicationTitle = u"Corvane Voice Meter";
// Quick clicks on a position arrow step by 10 until this much time passes.
inline constexpr int kUpDownBurstMs = 150;

// Platform colour 0x00BBGGRR, as the swatches hold it, from and to the bar
// colours 0xAARRGGBB. Coming back, a colour is always fully opaque.
constexpr uint32_t PanelColorFromArgb(uint32_t argb) {
  return (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16;
}
constexpr uint32_t ArgbFromPanelColor(uint32_t panel) {
  return 0xFF000000u | (panel & 0xFF) << 16 | (panel & 0xFF00) | (panel >> 16 & 0xFF);
}

// What the dialog changes on the meter while it is open; the main window
// implements it.
class MeterWindow {
 public:
  virtual ~MeterWindow() = default;
  virtual void LoadBackground(const std::u16string& path) = 0;
  virtual void ReloadBackground() = 0;
  virtual void ApplyWindowGeometry() = 0;
  virtual void UpdateCaption() = 0;
};

enum class ModalResult { None, Ok, Cancel };

// The front end's dialog window.
class Form2View {
 public:
  virtual ~Form2View() = default;
  // Shows the dialog modal, owned by the main window, centred on the screen,
  // and returns once EndModal was called; capture blocks keep arriving
  // meanwhile.
  virtual void ShowModal() = 0;
  // Hides the dialog with this result and lets ShowModal return.
  virtual void EndModal(ModalResult result) = 0;
  // The dialog is on the screen, however it was shown.
  virtual bool Visible() const = 0;
};

class TForm2 {
 public:
  TForm2(UserInterface& ui, WindowSystem& windows, MeterSettings& settings, const SettingsFile& file,
         const SettingsPaths& paths, Capture& capture, MeterWindow& meter);
  TForm2(const TForm2&) = delete;
  TForm2& operator=(const TForm2&) = delete;

  // The front end's window; until bound, ShowModal shows nothing and
  // returns at once.
  void Bind(Form2View* view) { view_ = view; }

  // Every control with a row in Form2Layout(), by that row's name.
  TControl* Find(std::u16string_view name);
  std::vector<TControl*> Controls();

  // Top level
  TPanel Panel1{u"Panel1"};
  TCheckBox LockSet{u"LockSet", u"LockSettings"};
  TPanel Panel2{u"Panel2"};
  TButton Button1{u"Button1", u"OK"};
  TButton Button2{u"Button2", u"Exit Program"};
  TPanel Panel3{u"Panel3"};
  TPanel Panel4{u"Panel4"};
  TPanel Panel5{u"Panel5"};
  TCheckBox CheckBox1{u"CheckBox1", u"No Borders"};
  TCheckBox CheckBox2{u"CheckBox2", u"Always on top"};
  TButton Button3{u"Button3", u"Help"};
  TLabel Label19{u"Label19", u"( Needs program restart )  "};
  TTimer Timer2;
  FileDialogRequest OpenDialog1;
  // Panel1: about box
  TImage Image1{u"Image1"};
  TLabel Label1{u"Label1", u"version"};
  TLabel Label3{u"Label3", kContactEmail};
  // Panel2: calibration
  TEdit Edit1{u"Edit1", u" 0"};
  TEdit Edit2{u"Edit2", u" 2"};
  TLabel Label9{u"Label9", u"Calibration:"};
  TLabel Label5{u"Label5", u"Meter Full Scale = "};
  TLabel Label7{u"Label7", u"dB, below system full scale"};
  TLabel Label6{u"Label6", u"( eg. - 4 recommended )"};
  TLabel Label13{u"Label13", u"Headroom = "};
  TLabel Label14{u"Label14", u"0"};
  TLabel Label10{u"Label10", u"Decay Rate"};
  TLabel Label11{u"Label11", u"Arbitary value, 1 (slow) - 10 (fast)  "};
  // Panel3: bar colours
  TCheckBox blended{u"blended", u"Blend"};
  TPanel Abar{u"Abar"};
  TPanel Bbar{u"Bbar"};
  TCheckBox CheckBox3{u"CheckBox3", u"Bars as blocks"};
  TLabel Label4{u"Label4", u"Bar Colour, Peak"};
  TLabel Label8{u"Label8", u"Bar Colour, Base"};
  TLabel Label12{u"Label12", u"Click bar to set colour"};
  // Panel4: picture, window size, meter position
  TEdit Edit3{u"Edit3", u"100"};
  TButton Button4{u"Button4", u"Choose Skin..."};
  TEdit Edit5{u"Edit5", u"Edit5"};
  TEdit editHpos{u"editHpos", u"0"};
  TEdit EditVpos{u"EditVpos", u"0"};
  TEdit EditSize{u"EditSize", u"100"};
  TUpDown UpDownHpos{u"UpDownHpos", editHpos, -1000, 1000, 0};
  TUpDown UpDownMeterSize{u"UpDownMeterSize", EditSize, 20, 200, 100};
  TUpDown UpDownVpos{u"UpDownVpos", EditVpos, -1000, 1000, 0};
  TLabel Label18{u"Label18", u"Window Size %"};
  TLabel Label2{u"Label2", u"Label2"};
  TLabel Label21{u"Label21", u"Voice Meter Position"};
  TLabel Label15{u"Label15", u"Horizontal"};
  TLabel Label17{u"Label17", u"Vertical"};
  TLabel Label20{u"Label20", u"Size %"};
  // Panel5: input
  TComboBox ComboBox1{u"ComboBox1", u"ComboBox1"};
  TEdit Edit4{u"Edit4", u"VU Meter"};
  TRadioButton RadioButton1{u"RadioButton1", u"Mono"};
  TRadioButton RadioButton2{u"RadioButton2", u"Stereo"};
  TLabel Label16{u"Label16", u"Input Device"};

  // The main window's right button: fills the dialog from the settings and
  // the device list, shows it modal, and on OK reads it back and saves the
  // settings; otherwise only the typed calibration is undone.
  ModalResult Execute();
  // Ends the modal run with `result`; a normal end applies the device chosen
  // in the list (FormClose), the end by "Exit Program" does not. A front end
  // calls it for the window's close box with ModalResult::Cancel.
  void Close(ModalResult result);
  bool Showing() const { return view_ && view_->Visible(); }
  ModalResult Result() const { return modalResult_; }

  // Handlers
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Edit3KeyUp(int key);
  void Edit4KeyUp(int key);
  void Label2DblClick();
  void Label3DblClick();
  void AbarClick();
  void BbarClick();
  void blendedClick();
  void CheckBox1Click();
  void CheckBox3Click();
  void RadioButton1Click();
  void RadioButton2Click();
  void UpDownHposClick();
  void UpDownVposClick();
  void UpDownMeterSizeClick();
  void Timer2Timer();
  // Key filters: false discards the character.
  bool Edit1KeyPress(char16_t key);
  bool Edit2KeyPress(char16_t key);
  bool Edit3KeyPress(char16_t key);
  void Edit4Change();
  void LockSetMouseUp();
  // Applies the device chosen in ComboBox1.
  void FormClose();

  // The calibration in dB from Edit1, for the block handler: keeps Edit1's
  // colour (red while the text is no number) and the headroom label in
  // step. 0 while the text is no number.
  double ReadCalibration();

 private:
  void FillDeviceList();
  void FillDialog();
  void ReadBackDialog();
  void SaveSettings();
  void PickBarColour(TPanel& swatch);
  void ApplyPositionClick(TUpDown& upDown, int32_t& setting, bool burst);

  UserInterface& ui_;
  WindowSystem& windows_;
  MeterSettings& settings_;
  const SettingsFile& file_;
  const SettingsPaths& paths_;
  Capture& capture_;
  MeterWindow& meter_;
  Form2View* view_ = nullptr;
  ModalResult modalResult_ = ModalResult::None;
  // Set while "Exit Program" ends the dialog: that way out skips FormClose.
  bool endingProgram_ = false;
  // The calibration box as ReadCalibration last parsed it: the box changes
  // seldom, and reading it every block must not parse it again.
  struct CalibrationReading {
    bool primed = false;
    std::u16string text;
    NumberFormat format;
    std::optional<double> cal;
    std::u16string label;
  } lastCalibration_;
};

}  // namespace voxa
