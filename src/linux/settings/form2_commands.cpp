// What the setup dialog's buttons, boxes, swatches and up-downs do. Several of
// them change the meter at once, while the dialog is still open.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>

#include "core/display/placement.h"
#include "display/background.h"
#include "platform/platform.h"
#include "settings/form2.h"
#include "settings/meter_settings.h"
#include "settings/settings_file.h"
#include "shell/globals.h"
#include "shell/placement.h"

namespace {

// The borderless main window shows this colour as see-through; a bar must
// never be drawn in it.
using voxa::kKeyColour;
constexpr uint32_t kNearKeyColour = 0x410041;

void PickBarColour(TPanel* swatch) {
  uint32_t picked = 0;
  if (UI().ChooseColor(picked)) swatch->SetColor(picked);
  if (swatch->Color() == kKeyColour) swatch->SetColor(kNearKeyColour);
}

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
bool IsDigit(QChar key) { return key >= u'0' && key <= u'9'; }
constexpr char16_t kBackspace = 8;

}  // namespace

void TForm2::Button1Click() { done(QDialog::Accepted); }

void TForm2::Edit3KeyUp(int key) {
  if (IsEnter(key)) done(QDialog::Accepted);
}

void TForm2::Edit4KeyUp(int key) {
  if (IsEnter(key)) done(QDialog::Accepted);
}

void TForm2::Button2Click() {
  SaveSettingsOnExit();
  // The dialog ends as not confirmed, and without the device change of a
  // normal close: the device picked in the list is not applied.
  endingProgram_ = true;
  done(QDialog::Rejected);
  endingProgram_ = false;
  // Ends every running loop once the handlers on the stack have returned, so
  // the mouse command that opened the dialog still finishes its steps. Not
  // quit(): that closes every visible window first, and the main window's
  // close would save the window settings a second time.
  QCoreApplication::exit(0);
}

void TForm2::Button3Click() {
  const QString path = ExeFolder + QStringLiteral("/Help/index.html");
  if (UI().ShellOpen(path)) return;
  // A page that is there but that no program could open is not "not found":
  // the user needs to know where it is to open it some other way.
  const QString text = QFileInfo(path).isFile()
                           ? QStringLiteral("No program was found to open the help page - ") + path
                           : QStringLiteral("Help not found - ") + path;
  UI().MessageBox(text, QStringLiteral(" VOXA Meter Error"));
}

void TForm2::Button4Click() {
  OpenDialog1.filter = QStringLiteral(
      "Background Graphic (*.jpg; *.bmp)|*jpg;*bmp;*BMP;*JPG | Background Graphic "
      "(*.bmp)|*bmp;*BMP  | Background Graphic (*.jpg) | *jpg; *JPG");
  OpenDialog1.initialFolder = SettingsFolder;
  OpenDialog1.defaultExtension = QStringLiteral("bmp");
  QString path;
  if (UI().ChooseFile(OpenDialog1, path)) {
    MeterSettings.GraphicPath = U(path);
    LoadBackground(path);
    Edit5->setText(path);
    ReloadBackground();
  }
  UpdateCaption();
}

void TForm2::Label2DblClick() { UI().ShellExplore(SettingsFolder); }

void TForm2::Label3DblClick() { UI().ShellOpen(kMakerWebPage); }

void TForm2::AbarClick() { PickBarColour(Abar); }
void TForm2::BbarClick() { PickBarColour(Bbar); }

void TForm2::blendedClick() { MeterSettings.Blend = blended->isChecked(); }

void TForm2::CheckBox1Click() { MeterSettings.Borderless = CheckBox1->isChecked(); }

void TForm2::CheckBox3Click() {
  MeterSettings.Blocks = CheckBox3->isChecked();
  ReloadBackground();
}

void TForm2::RadioButton1Click() { MeterSettings.Stereo = RadioButton2->isChecked(); }
void TForm2::RadioButton2Click() { MeterSettings.Stereo = RadioButton2->isChecked(); }

// Quick clicks on a position arrow move the meter in steps of 10 until the
// timer, started by the first of them, ends the burst.
void TForm2::UpDownHposClick() {
  UpDownHpos->SetIncrement(10);
  if (!Timer2->isActive()) Timer2->start();
  MeterSettings.Hpos = UpDownHpos->Position();
  ApplyWindowGeometry();
  ReloadBackground();
}

void TForm2::UpDownVposClick() {
  UpDownVpos->SetIncrement(10);
  if (!Timer2->isActive()) Timer2->start();
  MeterSettings.Vpos = UpDownVpos->Position();
  ApplyWindowGeometry();
  ReloadBackground();
}

void TForm2::UpDownMeterSizeClick() {
  MeterSettings.MeterSize = UpDownMeterSize->Position();
  ApplyWindowGeometry();
  ReloadBackground();
}

void TForm2::Timer2Timer() {
  UpDownHpos->SetIncrement(1);
  UpDownVpos->SetIncrement(1);
  Timer2->stop();
}

bool TForm2::Edit1KeyPress(QChar key) {
  if (key != kBackspace && key != u'-' && !IsDigit(key)) return false;
  if (key == u'-') {
    if (Edit1->text().contains(u'-')) {
      UI().MessageBox(QStringLiteral("Invalid Key: twice ") + key, ApplicationTitle());
      return false;
    }
    const int caret = Edit1->hasSelectedText() ? Edit1->selectionStart() : Edit1->cursorPosition();
    if (caret != 0) {
      UI().MessageBox(QStringLiteral("Only allowed at beginning of number: ") + key,
                      ApplicationTitle());
      return false;
    }
  }
  return true;
}

bool TForm2::Edit2KeyPress(QChar key) { return key == kBackspace || IsDigit(key); }
bool TForm2::Edit3KeyPress(QChar key) { return key == kBackspace || IsDigit(key); }

void TForm2::Edit4Change() {
  MeterSettings.ShortName = U(Edit4->text());
  UpdateCaption();
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      // Only keys that type a character reach the filters; moving the caret,
      // Delete and the like stay with the box.
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->text().isEmpty() || key->key() == Qt::Key_Delete) break;
      // Tab and Shift+Tab move the focus on; they type nothing into a box.
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) break;
      const QChar typed = key->text().front();
      bool take = true;
      if (watched == Edit1) take = Edit1KeyPress(typed);
      else if (watched == Edit2) take = Edit2KeyPress(typed);
      else if (watched == Edit3) take = Edit3KeyPress(typed);
      if (!take) return true;
      break;
    }
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->isAutoRepeat()) break;
      if (watched == Edit3) Edit3KeyUp(key->key());
      else if (watched == Edit4) Edit4KeyUp(key->key());
      break;
    }
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
      if (watched == Label2) Label2DblClick();
      else if (watched == Label3) Label3DblClick();
      break;
    case QEvent::MouseButtonRelease:
      if (watched == LockSet) {
        // The check box takes its own click first, as the lock expects.
        watched->event(event);
        LockSetMouseUp();
        return true;
      }
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

void TForm2::closeEvent(QCloseEvent* event) { QDialog::closeEvent(event); }

void TForm2::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      // There is no cancel: Escape leaves the dialog open.
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter presses the focused button, and does nothing elsewhere.
      if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void TForm2::done(int result) {
  if (!endingProgram_ && isVisible()) FormClose();
  QDialog::done(result);
}
