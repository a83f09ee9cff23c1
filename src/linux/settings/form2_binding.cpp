// The setup dialog's widgets bound both ways to the core's model: what the
// user does goes into the model and raises its handler; what a handler
// changes comes back into the widgets.
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QWindow>

#include "platform/core_bridge.h"
#include "settings/form2.h"

namespace {

// The model's keys are virtual-key numbers.
int VirtualKey(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return voxa::kVkReturn;
    case Qt::Key_Escape:
      return voxa::kVkEscape;
    case Qt::Key_F1:
      return voxa::kVkF1;
    default:
      // Letters and digits share their codes; nothing else is asked for.
      return key < 0x80 ? key : 0;
  }
}

voxa::TControl* ModelOf(QObject* widget) {
  return static_cast<voxa::TControl*>(widget->property("model").value<void*>());
}

}  // namespace

TForm2::TForm2(voxa::TForm2& model, QWidget* meter) : QDialog(nullptr), model_(model), meter_(meter) {
  Build();
  Bind();
  for (QLabel* label : findChildren<QLabel*>())
    if (auto* fitting = dynamic_cast<TLabel*>(label)) fitting->Fit();
  model_.Bind(this);
}

TForm2::~TForm2() {
  model_.Bind(nullptr);
  for (voxa::TControl* control : model_.Controls()) control->Observe(nullptr);
}

void TForm2::Bind() {
  for (voxa::TControl* control : model_.Controls()) {
    QWidget* widget = findChild<QWidget*>(Q(control->Name()));
    if (!widget) continue;
    widget->setProperty("model", QVariant::fromValue(static_cast<void*>(control)));
    // As built from the layout table (a child not yet shown counts as hidden
    // only when hidden on purpose); the refresh then applies whatever the
    // model changed before the window was built.
    widget->setProperty("modelEnabled", !widget->testAttribute(Qt::WA_ForceDisabled));
    widget->setProperty("modelVisible",
                        !(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)));
    Refresh(widget, *control);
    control->Observe([this, widget, control] { Refresh(widget, *control); });

    // The user's input goes into the model, which raises the handlers; an
    // error of the core reaches the application's error report as any other.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      connect(edit, &QLineEdit::textChanged, this,
              [control](const QString& text) { Translating([&] { control->SetText(U(text)); }); });
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
      auto* model = static_cast<voxa::TRadioButton*>(control);
      connect(radio, &QRadioButton::toggled, this, [model](bool on) { Translating([&] { model->SetChecked(on); }); });
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      auto* model = static_cast<voxa::TCheckBox*>(control);
      connect(check, &QCheckBox::toggled, this, [model](bool on) { Translating([&] { model->SetChecked(on); }); });
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      connect(button, &QPushButton::clicked, this, [control] { Translating([&] { control->Click(); }); });
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
      auto* model = static_cast<voxa::TComboBox*>(control);
      connect(list, &QComboBox::currentIndexChanged, this, [model](int index) { model->SetItemIndex(index); });
    } else if (auto* panel = qobject_cast<TPanel*>(widget)) {
      connect(panel, &TPanel::Clicked, this, [control] { Translating([&] { control->Click(); }); });
      connect(panel, &TPanel::ColorChanged, this, [control](uint32_t colour) { control->SetColor(colour); });
    }
    if (control->OnKeyPress || control->OnKeyUp || control->OnDblClick || control->OnMouseUp)
      widget->installEventFilter(this);
  }
}

void TForm2::Refresh(QWidget* widget, voxa::TControl& control) {
  const QString text = Q(control.Text());
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    if (edit->text() != text) edit->setText(text);
    SetBoxColor(edit, control.Color() == voxa::kClRed);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    // The about box's picture has no text to show.
    if (widget != Image1 && label->text() != text) {
      label->setText(text);
      // A longer text widens the label at once, not only at its next paint.
      if (auto* fitting = dynamic_cast<TLabel*>(label)) fitting->Fit();
    }
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    if (button->text() != text) button->setText(text);
    if (auto* check = dynamic_cast<voxa::TCheckBox*>(&control)) button->setChecked(check->Checked());
    else if (auto* radio = dynamic_cast<voxa::TRadioButton*>(&control)) button->setChecked(radio->Checked());
  } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
    auto& model = static_cast<voxa::TComboBox&>(control);
    QStringList items;
    for (const std::u16string& item : model.Items()) items << Q(item);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
    if (items != shown) {
      // A new list: the selection is the model's, set below.
      const QSignalBlocker quiet(list);
      list->clear();
      list->addItems(items);
      list->setCurrentIndex(-1);
    }
    if (list->currentIndex() != model.ItemIndex()) list->setCurrentIndex(model.ItemIndex());
  } else if (auto* panel = qobject_cast<TPanel*>(widget)) {
    // Only the swatches show a colour of the model's.
    if (panel == Abar || panel == Bbar) panel->SetColor(control.Color());
  }
  // Enabled and shown follow the model only where it changed them, so a
  // widget shown or disabled by other means is left as it is.
  if (widget->property("modelEnabled").toBool() != control.Enabled()) {
    widget->setProperty("modelEnabled", control.Enabled());
    widget->setEnabled(control.Enabled());
  }
  if (widget->property("modelVisible").toBool() != control.Visible()) {
    widget->setProperty("modelVisible", control.Visible());
    widget->setVisible(control.Visible());
  }
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  voxa::TControl* control = ModelOf(watched);
  if (!control) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress: {
      if (!control->OnKeyPress) break;
      // Only keys that type a character reach the filters; moving the caret,
      // Delete and the like stay with the box.
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->text().isEmpty() || key->key() == Qt::Key_Delete) break;
      // Tab and Shift+Tab move the focus on; they type nothing into a box.
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) break;
      if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && dynamic_cast<voxa::TEdit*>(control))
        static_cast<voxa::TEdit*>(control)->SetSelStart(edit->hasSelectedText() ? edit->selectionStart()
                                                                                : edit->cursorPosition());
      bool take = true;
      Translating([&] { take = control->KeyPress(key->text().front().unicode()); });
      if (!take) return true;
      break;
    }
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->isAutoRepeat() || !control->OnKeyUp) break;
      Translating([&] { control->KeyUp(VirtualKey(key->key())); });
      break;
    }
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || !control->OnDblClick) break;
      Translating([&] { control->DblClick(); });
      break;
    case QEvent::MouseButtonRelease:
      if (!control->OnMouseUp) break;
      // The control takes its own click first, as the lock expects.
      watched->event(event);
      Translating([&] { control->MouseUp(); });
      return true;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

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

void TForm2::ShowModal() {
  // The dialog belongs to the meter, so the window manager keeps it above
  // the meter, also above one that stays on top, and gives it the focus.
  // Without this it would belong to a hidden helper window of the toolkit.
  winId();
  if (meter_)
    if (QWindow* dialog = windowHandle()) dialog->setTransientParent(meter_->windowHandle());
  // The modal loop keeps delivering the capture's blocks.
  exec();
}

void TForm2::EndModal(voxa::ModalResult result) {
  ending_ = true;
  QDialog::done(result == voxa::ModalResult::Ok ? QDialog::Accepted : QDialog::Rejected);
  ending_ = false;
}

void TForm2::done(int result) {
  // Ended by Qt (the close box) or directly: the model decides, and ends
  // the run through EndModal.
  if (ending_) {
    QDialog::done(result);
    return;
  }
  Translating([&] { model_.Close(result == QDialog::Accepted ? voxa::ModalResult::Ok : voxa::ModalResult::Cancel); });
}

LazyForm2::LazyForm2(voxa::TForm2& model, QWidget* meter) : model_(model), meter_(meter) { model_.Bind(this); }

LazyForm2::~LazyForm2() {
  // The window unbinds the model's controls as it goes.
  window_.reset();
  model_.Bind(nullptr);
}

void LazyForm2::ShowModal() {
  if (!window_) {
    window_ = std::make_unique<TForm2>(model_, meter_);
    // The window binds the model to itself; this stays the model's view, so
    // that it outlives the window.
    model_.Bind(this);
  }
  window_->ShowModal();
}

void LazyForm2::EndModal(voxa::ModalResult result) {
  if (window_) window_->EndModal(result);
}
