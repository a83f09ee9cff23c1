#pragma once
// The setup dialog. Its layout is in form2_layout.cpp, its command handlers in
// form2_commands.cpp, the settings lock in settings_lock.cpp; the device change
// on closing lives with the capture in audio/device_change.cpp.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdint>
#include <optional>

#include "platform/user_interface.h"

class QToolButton;

// Where the user reaches the maker: shown in the about box and opened by a
// double click on it.
inline const QString kContactEmail = QStringLiteral("meter@corvane.example");
inline const QString kMakerWebPage = QStringLiteral("https://www.corvane.example/PC/meter.html");

// Platform colour 0x00BBGGRR, as the swatches hold it, from and to the bar
// colours 0xAARRGGBB. Coming back, a colour is always fully opaque.
constexpr uint32_t PanelColorFromArgb(uint32_t argb) {
  return (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16;
}
constexpr uint32_t ArgbFromPanelColor(uint32_t panel) {
  return 0xFF000000u | (panel & 0xFF) << 16 | (panel & 0xFF00) | (panel >> 16 & 0xFF);
}

// A panel; as a colour swatch it holds a platform colour 0x00BBGGRR and
// reports clicks.
class TPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TPanel(QWidget* parent);
  uint32_t Color() const { return color_; }
  void SetColor(uint32_t color);

 Q_SIGNALS:
  void Clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  uint32_t color_ = 0;
  bool pressed_ = false;
};

// A label that paints its own background and widens itself whenever its text
// no longer fits, so no text is ever cut off; it never narrows.
class TLabel : public QLabel {
 public:
  explicit TLabel(QWidget* parent);
  void Fit();

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A check box with its caption left of the box, the caption starting at the
// control's left edge; clickable over its whole place.
class TCheckBox : public QCheckBox {
 public:
  TCheckBox(const QString& text, QWidget* parent);

 protected:
  bool hitButton(const QPoint& pos) const override;
  void paintEvent(QPaintEvent* event) override;
};

// A drop-down list: the closed box shows the selected entry whole, or cut
// short with "…" when it is wider than the box; the open list is as wide as
// its longest entry, however narrow the box.
class TComboBox : public QComboBox {
 public:
  explicit TComboBox(QWidget* parent);
  // The text the closed box shows.
  QString ShownText() const;
  void showPopup() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect TextRect() const;
};

// An up-down bound to a buddy edit box: range, position and step; a click on
// either arrow moves the position by the step within the range, shows it in
// the buddy, then reports the click.
class TUpDown : public QWidget {
  Q_OBJECT
 public:
  TUpDown(QWidget* parent, QLineEdit* buddy, int min, int max, int position);
  int Min() const { return min_; }
  int Max() const { return max_; }
  // A whole number typed into the buddy within the range becomes the position
  // when the position is read.
  int Position();
  void SetPosition(int position);
  int Increment() const { return increment_; }
  void SetIncrement(int increment) { increment_ = increment; }
  QLineEdit* Buddy() const { return buddy_; }
  // A click on the up (true) or down (false) arrow.
  void ClickArrow(bool up);

 Q_SIGNALS:
  void Click();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit* buddy_;
  QToolButton* up_;
  QToolButton* down_;
  int min_, max_, position_, increment_ = 1;
};

class TForm2 : public QDialog {
  Q_OBJECT
 public:
  TForm2();

  // Top level
  TPanel* Panel1;
  QCheckBox* LockSet;
  TPanel* Panel2;
  QPushButton* Button1;
  QPushButton* Button2;
  TPanel* Panel3;
  TPanel* Panel4;
  TPanel* Panel5;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox2;
  QPushButton* Button3;
  QLabel* Label19;
  QTimer* Timer2;
  FileDialogRequest OpenDialog1;  // the file dialog's filter, folder and extension
  // Panel1: about box
  QLabel* Image1;
  QLabel* Label1;
  QLabel* Label3;
  // Panel2: calibration
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLabel* Label9;
  QLabel* Label5;
  QLabel* Label7;
  QLabel* Label6;
  QLabel* Label13;
  QLabel* Label14;
  QLabel* Label10;
  QLabel* Label11;
  // Panel3: bar colours
  QCheckBox* blended;
  TPanel* Abar;
  TPanel* Bbar;
  QCheckBox* CheckBox3;
  QLabel* Label4;
  QLabel* Label8;
  QLabel* Label12;
  // Panel4: picture, window size, meter position
  QLineEdit* Edit3;
  QPushButton* Button4;
  QLineEdit* Edit5;
  QLineEdit* editHpos;
  QLineEdit* EditVpos;
  QLineEdit* EditSize;
  TUpDown* UpDownHpos;
  TUpDown* UpDownMeterSize;
  TUpDown* UpDownVpos;
  QLabel* Label18;
  QLabel* Label2;
  QLabel* Label21;
  QLabel* Label15;
  QLabel* Label17;
  QLabel* Label20;
  // Panel5: input
  TComboBox* ComboBox1;
  QLineEdit* Edit4;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QLabel* Label16;

  // form2_commands.cpp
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
  // Key filters: return false to discard the character.
  bool Edit1KeyPress(QChar key);
  bool Edit2KeyPress(QChar key);
  bool Edit3KeyPress(QChar key);
  void Edit4Change();
  // settings_lock.cpp
  void LockSetMouseUp();
  // audio/device_change.cpp: applies the device chosen in ComboBox1
  void FormClose();

  // The calibration box as the buffer handler last read it.
  struct CalibrationReading {
    bool primed = false;
    QString text;
    QLocale locale;
    std::optional<double> cal;
    QString label;
  };
  CalibrationReading LastCalibration;

  // The colour of an edit box (normal window colour or red).
  static void SetBoxColor(QLineEdit* box, bool red);
  static bool BoxIsRed(const QLineEdit* box);

  void setVisible(bool visible) override;
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Set while "Exit Program" ends the dialog: that way out skips FormClose.
  bool endingProgram_ = false;
};

extern TForm2* Form2;
