// The setup dialog's window and controls: places, texts, fonts and tab order
// from the core's layout table.
#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QAbstractItemView>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>

#include "settings/form2.h"

#include "core/forms/form2_layout.h"
#include "platform/core_bridge.h"

namespace {

// The dialog was drawn with Windows fonts; where they are missing, the
// Liberation fonts keep the same widths, so every text still fits its place.
QString FontFamily(const QString& family) {
  static const QStringList installed = QFontDatabase::families();
  if (installed.contains(family, Qt::CaseInsensitive)) return family;
  if (family == QLatin1String("Arial Narrow")) return QStringLiteral("Liberation Sans Narrow");
  return QStringLiteral("Liberation Sans");
}

QFont Font(const voxa::FontSpec& spec) {
  QFont font(FontFamily(Q(spec.family)));
  font.setPixelSize(spec.pixels);
  font.setBold(spec.bold);
  font.setUnderline(spec.underline);
  return font;
}

// A control as the layout table gives it. The name comes with the widget;
// place, text, font and visibility come from the table.
template <typename T>
T* Place(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

void ApplyRow(QWidget* widget, const voxa::ControlRow& row) {
  widget->setGeometry(row.place.x, row.place.y, row.place.w, row.place.h);
  widget->setFont(Font(row.font));
  if (row.text) {
    const QString text = Q(row.text);
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(text);
    if (auto* list = qobject_cast<QComboBox*>(widget)) list->setPlaceholderText(text);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      edit->setText(text);
      edit->setCursorPosition(0);
    }
  }
  if (!row.shown) widget->hide();
  widget->setToolTip(row.hint ? Q(row.hint) : QString());
}

QLabel* MakeLabel(QWidget* parent, const char* name) {
  auto* label = Place(new TLabel(parent), name);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name) { return Place(new TCheckBox(QString(), parent), name); }

QLineEdit* MakeEdit(QWidget* parent, const char* name) { return Place(new QLineEdit(parent), name); }

QPushButton* MakeButton(QWidget* parent, const char* name) {
  auto* button = Place(new QPushButton(parent), name);
  // Enter belongs to the boxes that close the dialog, never to a default button.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

TPanel* MakePanel(QWidget* parent, const char* name) { return Place(new TPanel(parent), name); }

// The about box's picture: a small voice box of our own, three columns of lit
// segments with the centre one reaching highest.
QImage AboutPicture() {
  QImage image(120, 90, QImage::Format_RGB888);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 90);
  sky.setColorAt(0, QColor(0x24, 0x3b, 0x6b));
  sky.setColorAt(1, QColor(0x0a, 0x10, 0x22));
  painter.fillRect(image.rect(), sky);
  painter.setPen(QPen(QColor(0x9a, 0xb0, 0xd8), 2));
  painter.setBrush(QColor(0x10, 0x18, 0x30));
  painter.drawRoundedRect(QRectF(28, 6, 64, 78), 8, 8);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  const int columnX[] = {37, 53, 69};
  const int lit[] = {8, 12, 7};
  for (int c = 0; c < 3; ++c) {
    for (int s = 0; s < 12; ++s) {
      const int y = 76 - s * 6;
      QColor colour = s < 7 ? QColor(0x3c, 0xd0, 0x5a) : s < 10 ? QColor(0xf0, 0xc8, 0x30)
                                                             : QColor(0xe8, 0x40, 0x30);
      if (s >= lit[c]) colour = colour.darker(400);
      painter.fillRect(QRect(columnX[c], y, 14, 4), colour);
    }
  }
  return image;
}

}  // namespace

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
}

void TPanel::SetColor(uint32_t color) {
  if (color == color_ && autoFillBackground()) return;
  color_ = color;
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF));
  setPalette(p);
  setAutoFillBackground(true);
  Q_EMIT ColorChanged(color);
}

void TPanel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QFrame::mousePressEvent(event);
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
  pressed_ = false;
  QFrame::mouseReleaseEvent(event);
  if (click) Q_EMIT Clicked();
}

TCheckBox::TCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  // The caption stands left of the box.
  setLayoutDirection(Qt::RightToLeft);
}

bool TCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void TCheckBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Right to left puts the box at the right end; the caption, which the
  // style would push against the box, keeps to the left edge instead.
  QStyleOptionButton box = option;
  box.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
  painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);
  QStyleOptionButton caption = option;
  caption.rect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
  caption.rect.moveLeft(0);
  caption.direction = Qt::LeftToRight;
  painter.drawControl(QStyle::CE_CheckBoxLabel, caption);
  if (option.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // Round the caption where it now stands.
    const int captionWidth = fontMetrics().horizontalAdvance(text()) + 2;
    focus.rect = QRect(0, caption.rect.top(), captionWidth, caption.rect.height()).intersected(rect());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {}

QRect TComboBox::TextRect() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The style draws the label one pixel in from each side of the field.
  return style()
      ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
      .adjusted(1, 0, -1, 0);
}

QString TComboBox::ShownText() const {
  const QString text = currentIndex() < 0 ? placeholderText() : currentText();
  return fontMetrics().elidedText(text, Qt::ElideRight, TextRect().width());
}

void TComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  if (currentIndex() < 0) option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
  // A name wider than the box keeps its beginning and ends in "…".
  option.currentText = ShownText();
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void TComboBox::showPopup() {
  QAbstractItemView* list = view();
  int widest = 0;
  const QFontMetrics metrics(list->font());
  for (int i = 0; i < count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
  // Room for the item's margins, the list's frame and a scroll bar.
  const int extra = 4 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) +
                    2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width() + 8;
  list->setMinimumWidth(std::max(width(), widest + extra));
  QComboBox::showPopup();
}

TLabel::TLabel(QWidget* parent) : QLabel(parent) { setAutoFillBackground(true); }

void TLabel::Fit() {
  const int wanted = sizeHint().width();
  if (wanted > width()) resize(wanted, height());
}

void TLabel::paintEvent(QPaintEvent* event) {
  // The meter rewrites some texts on every block; catch up before painting.
  Fit();
  QLabel::paintEvent(event);
}

TUpDown::TUpDown(QWidget* parent, QLineEdit* buddy, voxa::TUpDown& model)
    : QWidget(parent), buddy_(buddy), model_(model) {
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    b->setIconSize(QSize(6, 6));
  }
  connect(up_, &QToolButton::clicked, this, [this] { ClickArrow(true); });
  connect(down_, &QToolButton::clicked, this, [this] { ClickArrow(false); });
}

void TUpDown::ClickArrow(bool up) {
  // The position's handler may raise the program's errors.
  Translating([&] { model_.ClickArrow(up); });
}

void TUpDown::resizeEvent(QResizeEvent*) {
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

void TForm2::SetBoxColor(QLineEdit* box, bool red) {
  if (box->property("red").toBool() == red) return;
  box->setProperty("red", red);
  QPalette p = box->palette();
  p.setColor(QPalette::Base, red ? QColor(Qt::red) : QApplication::palette(box).color(QPalette::Base));
  box->setPalette(p);
}

bool TForm2::BoxIsRed(const QLineEdit* box) { return box->property("red").toBool(); }

void TForm2::Build() {
  const voxa::FormLayout& layout = voxa::Form2Layout();
  setObjectName(Q(layout.name));
  setWindowTitle(Q(layout.caption));
  // A fixed dialog frame with the close box alone.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(layout.clientWidth, layout.clientHeight);
  setFont(Font(layout.font));

  // Top level
  Panel1 = MakePanel(this, "Panel1");
  {
    QPalette p = Panel1->palette();
    p.setColor(QPalette::Window, QApplication::palette("QMenu").color(QPalette::Window));
    Panel1->setPalette(p);
    Panel1->setAutoFillBackground(true);
  }
  LockSet = MakeCheckBox(this, "LockSet");
  Panel2 = MakePanel(this, "Panel2");
  Button1 = MakeButton(this, "Button1");
  Button2 = MakeButton(this, "Button2");
  Panel3 = MakePanel(this, "Panel3");
  Panel4 = MakePanel(this, "Panel4");
  Panel5 = MakePanel(this, "Panel5");
  CheckBox1 = MakeCheckBox(this, "CheckBox1");
  CheckBox2 = MakeCheckBox(this, "CheckBox2");
  Button3 = MakeButton(this, "Button3");
  Label19 = MakeLabel(this, "Label19");

  // Panel1: about box
  Image1 = Place(new QLabel(Panel1), "Image1");
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image1->setPixmap(QPixmap::fromImage(AboutPicture()));
  Label1 = MakeLabel(Panel1, "Label1");
  Label3 = MakeLabel(Panel1, "Label3");

  // Panel2: calibration
  Edit1 = MakeEdit(Panel2, "Edit1");
  Edit2 = MakeEdit(Panel2, "Edit2");
  Label9 = MakeLabel(Panel2, "Label9");
  Label5 = MakeLabel(Panel2, "Label5");
  Label7 = MakeLabel(Panel2, "Label7");
  Label6 = MakeLabel(Panel2, "Label6");
  Label13 = MakeLabel(Panel2, "Label13");
  Label14 = MakeLabel(Panel2, "Label14");
  Label10 = MakeLabel(Panel2, "Label10");
  Label11 = MakeLabel(Panel2, "Label11");

  // Panel3: bar colours
  blended = MakeCheckBox(Panel3, "blended");
  Abar = MakePanel(Panel3, "Abar");
  Bbar = MakePanel(Panel3, "Bbar");
  CheckBox3 = MakeCheckBox(Panel3, "CheckBox3");
  Label4 = MakeLabel(Panel3, "Label4");
  Label8 = MakeLabel(Panel3, "Label8");
  Label12 = MakeLabel(Panel3, "Label12");

  // Panel4: picture, window size, meter position
  Edit3 = MakeEdit(Panel4, "Edit3");
  Button4 = MakeButton(Panel4, "Button4");
  Edit5 = MakeEdit(Panel4, "Edit5");
  editHpos = MakeEdit(Panel4, "editHpos");
  EditVpos = MakeEdit(Panel4, "EditVpos");
  EditSize = MakeEdit(Panel4, "EditSize");
  UpDownHpos = Place(new TUpDown(Panel4, editHpos, model_.UpDownHpos), "UpDownHpos");
  UpDownMeterSize = Place(new TUpDown(Panel4, EditSize, model_.UpDownMeterSize), "UpDownMeterSize");
  UpDownVpos = Place(new TUpDown(Panel4, EditVpos, model_.UpDownVpos), "UpDownVpos");
  Label18 = MakeLabel(Panel4, "Label18");
  Label2 = MakeLabel(Panel4, "Label2");
  Label21 = MakeLabel(Panel4, "Label21");
  Label15 = MakeLabel(Panel4, "Label15");
  Label17 = MakeLabel(Panel4, "Label17");
  Label20 = MakeLabel(Panel4, "Label20");

  // Panel5: input
  ComboBox1 = Place(new TComboBox(Panel5), "ComboBox1");
  Edit4 = MakeEdit(Panel5, "Edit4");
  RadioButton1 = Place(new QRadioButton(Panel5), "RadioButton1");
  RadioButton2 = Place(new QRadioButton(Panel5), "RadioButton2");
  Label16 = MakeLabel(Panel5, "Label16");

  // Place, text, font, visibility and hint of every control from the one
  // layout table; the ComboBox's design text shows until the device list
  // replaces it at the first opening.
  for (const voxa::ControlRow& row : layout.controls) {
    QWidget* widget = findChild<QWidget*>(Q(row.name));
    if (widget) ApplyRow(widget, row);
  }
  // Tab order; the up-downs take no focus.
  const std::vector<std::u16string> tabOrder = layout.TabOrder();
  for (size_t i = 0; i + 1 < tabOrder.size(); ++i)
    setTabOrder(findChild<QWidget*>(Q(tabOrder[i])), findChild<QWidget*>(Q(tabOrder[i + 1])));
  UpDownHpos->setFocusPolicy(Qt::NoFocus);
  UpDownVpos->setFocusPolicy(Qt::NoFocus);
  UpDownMeterSize->setFocusPolicy(Qt::NoFocus);

}

void TForm2::setVisible(bool visible) {
  // Centred on the screen at every showing, wherever the user left it.
  if (visible && !isVisible()) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
  }
  QDialog::setVisible(visible);
}
