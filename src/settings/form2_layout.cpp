// Placeholder dialog: creates the controls so that the rest of the program
// can run; the layout proper replaces this file.
#include <QMouseEvent>

#include "settings/form2.h"

// Starts as null, and the constructor below does not set it.
TForm2* Form2 = nullptr;

TPanel::TPanel(QWidget* parent) : QFrame(parent) {}
void TPanel::SetColor(uint32_t color) { color_ = color; }
// Any mouse button counts, and the pointer's position at release is not looked at.
void TPanel::mouseReleaseEvent(QMouseEvent*) { Q_EMIT Clicked(); }

TUpDown::TUpDown(QWidget* parent, QLineEdit* buddy, int min, int max, int position)
    : QWidget(parent), buddy_(buddy), min_(min), max_(max), position_(position) {}
int TUpDown::Position() { return position_; }
// With limits 20 and 200, a request for 250 gives 200 and one for 5 gives 20. The lower limit must
// not exceed the upper.
void TUpDown::SetPosition(int position) { position_ = std::clamp(position, min_, max_); }
void TUpDown::ClickArrow(bool) { Q_EMIT Click(); }

void TForm2::SetBoxColor(QLineEdit* box, bool red) { box->setProperty("red", red); }
// A box that was never marked has no such property, which reads as false.
bool TForm2::BoxIsRed(const QLineEdit* box) { return box->property("red").toBool(); }

// Creates a control whose parent comes first and whose further arguments follow. The parent owns
// the result, so nobody deletes it by hand.
template <typename T, typename... A>
static T* Make(QWidget* parent, const char* name, A... args) {
  T* w = new T(parent, args...);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

TForm2::TForm2() : QDialog(nullptr) {
  // The panels are made first because later controls take them as parents.
  Panel1 = Make<TPanel>(this, "Panel1");
  Panel2 = Make<TPanel>(this, "Panel2");
  Panel3 = Make<TPanel>(this, "Panel3");
  Panel4 = Make<TPanel>(this, "Panel4");
  Panel5 = Make<TPanel>(this, "Panel5");
  LockSet = Make<QCheckBox>(this, "LockSet");
  Button1 = Make<QPushButton>(this, "Button1");
  Button2 = Make<QPushButton>(this, "Button2");
  Button3 = Make<QPushButton>(this, "Button3");
  Button4 = Make<QPushButton>(Panel4, "Button4");
  CheckBox1 = Make<QCheckBox>(this, "CheckBox1");
  CheckBox2 = Make<QCheckBox>(this, "CheckBox2");
  CheckBox3 = Make<QCheckBox>(Panel3, "CheckBox3");
  blended = Make<QCheckBox>(Panel3, "blended");
  Label19 = Make<QLabel>(this, "Label19");
  Timer2 = new QTimer(this);
  Image1 = Make<QLabel>(Panel1, "Image1");
  Label1 = Make<QLabel>(Panel1, "Label1");
  Label3 = Make<QLabel>(Panel1, "Label3");
  Edit1 = Make<QLineEdit>(Panel2, "Edit1");
  Edit1->setText(QStringLiteral(" 0"));
  Edit2 = Make<QLineEdit>(Panel2, "Edit2");
  Edit2->setText(QStringLiteral(" 2"));
  // These labels share one object name, so a lookup by name cannot tell them apart; Label14 gets
  // its own name below.
  for (QLabel** l : {&Label9, &Label5, &Label7, &Label6, &Label13, &Label14, &Label10, &Label11})
    *l = Make<QLabel>(Panel2, "Label");
  Label14->setObjectName(QStringLiteral("Label14"));
  Label14->setText(QStringLiteral("0"));
  Abar = Make<TPanel>(Panel3, "Abar");
  Bbar = Make<TPanel>(Panel3, "Bbar");
  for (QLabel** l : {&Label4, &Label8, &Label12, &Label18, &Label2, &Label21, &Label15, &Label17,
                     &Label20, &Label16})
    *l = Make<QLabel>(Panel4, "Label");
  Edit3 = Make<QLineEdit>(Panel4, "Edit3");
  Edit5 = Make<QLineEdit>(Panel4, "Edit5");
  editHpos = Make<QLineEdit>(Panel4, "editHpos");
  EditVpos = Make<QLineEdit>(Panel4, "EditVpos");
  EditSize = Make<QLineEdit>(Panel4, "EditSize");
  // The edit boxes must exist by now, since their pointers are copied into the arrows as buddies.
  // The numbers are lower limit, upper limit and starting position.
  UpDownHpos = Make<TUpDown>(Panel4, "UpDownHpos", editHpos, -1000, 1000, 0);
  UpDownVpos = Make<TUpDown>(Panel4, "UpDownVpos", EditVpos, -1000, 1000, 0);
  UpDownMeterSize = Make<TUpDown>(Panel4, "UpDownMeterSize", EditSize, 20, 200, 100);
  ComboBox1 = Make<QComboBox>(Panel5, "ComboBox1");
  ComboBox1->setEditable(true);
  Edit4 = Make<QLineEdit>(Panel5, "Edit4");
  RadioButton1 = Make<QRadioButton>(Panel5, "RadioButton1");
  RadioButton2 = Make<QRadioButton>(Panel5, "RadioButton2");
  // Radio buttons under one parent exclude each other, so this leaves RadioButton1 off.
  RadioButton2->setChecked(true);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) { return QDialog::eventFilter(watched, event); }
void TForm2::closeEvent(QCloseEvent* event) { QDialog::closeEvent(event); }
// Accepting or rejecting the dialog arrives here, Button1Click included.
void TForm2::done(int result) { QDialog::done(result); }
