#pragma once
// The setup dialog's window: Qt widgets built from the core's layout table
// (form2_layout.cpp) and bound both ways to the core's model of the dialog
// (form2_binding.cpp), which holds its handlers.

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

#include <memory>

#include "core/forms/form2.h"

class QToolButton;

// Where the user reaches the maker: shown in the about box and opened by a
// double click on it.
inline const QString kContactEmail = QString::fromUtf16(voxa::kContactEmail);
inline const QString kMakerWebPage = QString::fromUtf16(voxa::kMakerWebPage);

// A panel; as a colour swatch it holds a platform colour 0x00BBGGRR and
// reports clicks and changes of its colour.
class TPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TPanel(QWidget* parent);
  uint32_t Color() const { return color_; }
  void SetColor(uint32_t color);

 Q_SIGNALS:
  void Clicked();
  void ColorChanged(uint32_t color);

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

// The two arrows of an up-down; range, position and step are its model's,
// which a click on either arrow steps and which writes the buddy box.
class TUpDown : public QWidget {
  Q_OBJECT
 public:
  TUpDown(QWidget* parent, QLineEdit* buddy, voxa::TUpDown& model);
  int Min() const { return model_.Min(); }
  int Max() const { return model_.Max(); }
  int Position() { return model_.Position(); }
  void SetPosition(int position) { model_.SetPosition(position); }
  int Increment() const { return model_.Increment(); }
  QLineEdit* Buddy() const { return buddy_; }
  // A click on the up (true) or down (false) arrow.
  void ClickArrow(bool up);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit* buddy_;
  voxa::TUpDown& model_;
  QToolButton* up_;
  QToolButton* down_;
};

class TForm2 : public QDialog, public voxa::Form2View {
  Q_OBJECT
 public:
  // The view of `model`, the main-window model's dialog; `meter` is the main
  // window, which the dialog is kept above.
  TForm2(voxa::TForm2& model, QWidget* meter);
  ~TForm2() override;

  // The dialog's model, which holds its handlers.
  voxa::TForm2& Model() { return model_; }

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

  // The colour of an edit box (normal window colour or red).
  static void SetBoxColor(QLineEdit* box, bool red);
  static bool BoxIsRed(const QLineEdit* box);

  // Form2View
  void ShowModal() override;
  void EndModal(voxa::ModalResult result) override;
  bool Visible() const override { return isVisible(); }

  void setVisible(bool visible) override;
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Build();
  void Bind();
  // The widget of each control, copied from its model after every change.
  void Refresh(QWidget* widget, voxa::TControl& control);

  voxa::TForm2& model_;
  QWidget* meter_;
  // Set while the model ends the modal run: done() then only hides.
  bool ending_ = false;
};

// The setup dialog as the main window's model sees it from the start, its
// window built the first time it is shown and bound to the model as it is at
// that moment. Until then the model alone holds the dialog's state (the block
// handler reads the calibration from it), and the program loads none of the
// widgets' code and fonts that a meter left running never needs.
class LazyForm2 : public voxa::Form2View {
 public:
  LazyForm2(voxa::TForm2& model, QWidget* meter);
  ~LazyForm2() override;
  LazyForm2(const LazyForm2&) = delete;
  LazyForm2& operator=(const LazyForm2&) = delete;

  // The dialog's window; null until it was first shown.
  TForm2* Window() const { return window_.get(); }

  // Form2View
  void ShowModal() override;
  void EndModal(voxa::ModalResult result) override;
  bool Visible() const override { return window_ && window_->Visible(); }

 private:
  voxa::TForm2& model_;
  QWidget* meter_;
  std::unique_ptr<TForm2> window_;
};
