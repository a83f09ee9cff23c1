/*
 * Copies each control's state from the form's model into the native dialog, and routes the
 * dialog's events back into the model by control name. Sync handles the first direction, run once
 * per control at construction and again from each control's observer; the handlers set in Input
 * handle the second. Both share shownItems_, the combo lists the dialog is taken to hold already.
 */
#include "windows/form2_binding.h"

#include "core/forms/form2_layout.h"

namespace win {

Form2Binding::Form2Binding(voxa::TForm2& form, HWND owner)
    : form_(form), dialog_(voxa::Form2Layout(), owner) {
  for (voxa::TControl* control : form_.Controls()) {
    control->Observe([this, control] { Sync(*control); });
    Sync(*control);
  }
  // The handlers go in after the first copy, so nothing the initial filling sets off can come back
  // as user input.
  Input();
  form_.Bind(this);
}

Form2Binding::~Form2Binding() {
  // The form must outlive this object: it and its controls hold pointers to it, which are cleared
  // here before dialog_ is destroyed.
  form_.Bind(nullptr);
  for (voxa::TControl* control : form_.Controls()) control->Observe(nullptr);
}

// The model into the control; a control that shows the value already is
// left alone by the dialog's setters.
void Form2Binding::Sync(voxa::TControl& control) {
  const std::u16string& name = control.Name();
  if (auto* combo = dynamic_cast<voxa::TComboBox*>(&control)) {
    // A combo seen for the first time gets an empty entry here, so a list of two items is sent
    // once, later index changes send no list, and an initially empty list is never sent.
    std::vector<std::u16string>& shown = shownItems_[name];
    if (shown != combo->Items()) {
      dialog_.SetItems(name, combo->Items());
      shown = combo->Items();
    }
    // Set after the items, since the index counts into the new list.
    dialog_.SetItemIndex(name, combo->ItemIndex());
  } else if (!dynamic_cast<voxa::TUpDown*>(&control)) {
    dialog_.SetText(name, control.Text());
  }
  if (auto* check = dynamic_cast<voxa::TCheckBox*>(&control))
    dialog_.SetChecked(name, check->Checked());
  if (auto* radio = dynamic_cast<voxa::TRadioButton*>(&control))
    dialog_.SetChecked(name, radio->Checked());
  dialog_.SetVisible(name, control.Visible());
  dialog_.SetEnabled(name, control.Enabled());
  dialog_.SetColor(name, control.Color(), control.Color() == voxa::kClWindow);
}

// The user's input into the model.
void Form2Binding::Input() {
  SetupDialog::Events& e = dialog_.events;
  e.click = [this](const std::u16string& name) {
    voxa::TControl* control = form_.Find(name);
    if (!control) return;
    // A click turns a check box over and checks a radio button; the models
    // raise their OnClick from the change, as the program's own setting does.
    if (auto* check = dynamic_cast<voxa::TCheckBox*>(control))
      check->SetChecked(!check->Checked());
    else if (auto* radio = dynamic_cast<voxa::TRadioButton*>(control))
      radio->SetChecked(true);
    else
      control->Click();
  };
  e.doubleClick = [this](const std::u16string& name) {
    if (voxa::TControl* control = form_.Find(name)) control->DblClick();
  };
  e.mouseUp = [this](const std::u16string& name) {
    if (voxa::TControl* control = form_.Find(name)) control->MouseUp();
  };
  e.textChanged = [this](const std::u16string& name, const std::u16string& text) {
    if (voxa::TControl* control = form_.Find(name)) control->SetText(text);
  };
  e.keyPress = [this](const std::u16string& name, char16_t key, int caret) {
    auto* edit = dynamic_cast<voxa::TEdit*>(form_.Find(name));
    if (!edit) return true;
    // The caret goes in first, so that KeyPress works at the user's position.
    edit->SetSelStart(caret);
    return edit->KeyPress(key);
  };
  // Windows' virtual-key numbers are the model's.
  e.keyUp = [this](const std::u16string& name, int key) {
    if (voxa::TControl* control = form_.Find(name)) control->KeyUp(key);
  };
  e.selected = [this](const std::u16string& name, int index) {
    if (auto* combo = dynamic_cast<voxa::TComboBox*>(form_.Find(name))) {
      // Noted as shown before the index changes, so a Sync set off by SetItemIndex does not refill
      // the list.
      shownItems_[name] = combo->Items();
      combo->SetItemIndex(index);
    }
  };
  e.arrow = [this](const std::u16string& name, bool up) {
    if (auto* upDown = dynamic_cast<voxa::TUpDown*>(form_.Find(name))) upDown->ClickArrow(up);
  };
  e.closeBox = [this] { form_.Close(voxa::ModalResult::Cancel); };
}

}  // namespace win
