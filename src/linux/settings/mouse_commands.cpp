// The main window's mouse commands: the left button drags the window, the
// right button runs the setup dialog.
#include <QWindow>

#include "audio/capture.h"
#include "display/background.h"
#include "platform/platform.h"
#include "platform/wave_in.h"
#include "platform/window_system.h"
#include "settings/form2.h"
#include "settings/meter_settings.h"
#include "settings/settings_file.h"
#include "shell/command_line.h"
#include "shell/form1.h"
#include "shell/globals.h"
#include "shell/placement.h"

namespace {

void FillDeviceList() {
  Form2->ComboBox1->clear();
  // One entry per device number, so the list position is the device number;
  // the names are the ones the start-up compares and the close stores.
  const QStringList names = InputDeviceNames();
  if (names.size() < 2) MeterSettings.DeviceIndex = 0;
  Form2->ComboBox1->addItems(names);
  Form2->ComboBox1->setCurrentIndex(MeterSettings.DeviceIndex);
}

void FillDialog() {
  const TMeterSettings& s = MeterSettings;
  TForm2& f = *Form2;
  f.Label1->setText(QStringLiteral("Corvane Voice Meter V1.30"));
  f.Edit1->setText(Q(s.CalText));
  f.Edit2->setText(Q(s.DecayText));
  f.Edit3->setText(QString::number(s.WindowSizePercent));
  f.Edit4->setText(Q(s.ShortName));
  f.Edit5->setText(Q(s.GraphicPath));
  f.UpDownHpos->SetPosition(s.Hpos);
  f.UpDownVpos->SetPosition(s.Vpos);
  f.UpDownMeterSize->SetPosition(s.MeterSize);
  f.Abar->SetColor(PanelColorFromArgb(s.TopColor));
  f.Bbar->SetColor(PanelColorFromArgb(s.BaseColor));
  f.Label2->setText(QStringLiteral("Graphics path: ") + SettingsFolder);
  f.Label2->resize(f.Label2->sizeHint().width(), f.Label2->height());
  f.CheckBox2->setChecked(s.OnTop);
  f.CheckBox1->setChecked(s.Borderless);
  f.CheckBox3->setChecked(s.Blocks);
  f.RadioButton2->setChecked(s.Stereo);
  f.RadioButton1->setChecked(!s.Stereo);
  f.blended->setChecked(s.Blend);
}

void ReadBackDialog() {
  TMeterSettings& s = MeterSettings;
  TForm2& f = *Form2;
  s.CalText = U(f.Edit1->text());
  s.DecayText = U(f.Edit2->text());
  s.WindowSizePercent = std::clamp(ReadInteger(f.Edit3->text()).value_or(100), 20, 250);
  s.ShortName = U(f.Edit4->text());
  s.Hpos = f.UpDownHpos->Position();
  s.Vpos = f.UpDownVpos->Position();
  s.MeterSize = f.UpDownMeterSize->Position();
  s.Borderless = f.CheckBox1->isChecked();
  s.OnTop = f.CheckBox2->isChecked();
  s.Blocks = f.CheckBox3->isChecked();
  s.Stereo = f.RadioButton2->isChecked();
  s.TopColor = ArgbFromPanelColor(f.Abar->Color());
  s.BaseColor = ArgbFromPanelColor(f.Bbar->Color());
  s.Blend = f.blended->isChecked();
}

void RunSetupDialog() {
  FillDeviceList();
  FillDialog();
  if (MeterSettings.Locked) {
    Form2->LockSet->setChecked(true);
    Form2->Panel2->setEnabled(false);
  }
  // The dialog belongs to the meter, so the window manager keeps it above
  // the meter, also above one that stays on top, and gives it the focus.
  // Without this it would belong to a hidden helper window of the toolkit.
  Form2->winId();
  if (QWindow* dialog = Form2->windowHandle()) dialog->setTransientParent(Form1->windowHandle());
  // The modal loop keeps delivering the capture's blocks: the meter moves on
  // behind the dialog and shows every live change.
  if (Form2->exec() == QDialog::Accepted) {
    ReadBackDialog();
    SaveSettings();
  } else {
    // Only the calibration typed in the box is undone.
    Form2->Edit1->setText(Q(MeterSettings.CalText));
  }
  ApplyWindowGeometry();
  ReloadBackground();
  ApplyStacking();
}

}  // namespace

void TForm1::Image1MouseDown(Qt::MouseButton button) {
  // Not restored on an error: the window then stays without its resize rule
  // until a later mouse command completes.
  canResizeAttached = false;
  if (button == Qt::LeftButton) Windows().DragMove(this);
  else if (button == Qt::RightButton) RunSetupDialog();
  canResizeAttached = true;
}
