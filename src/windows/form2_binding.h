#pragma once
// The setup dialog's model bound to its native window: what the user does
// in a control goes into the model through the same setters and events the
// program uses; every change of a model, whoever made it, is copied into
// its control.

#include <map>
#include <string>
#include <vector>

#include "core/forms/form2.h"
#include "windows/setup_dialog.h"

namespace win {

class Form2Binding : public voxa::Form2View {
 public:
  // Builds the dialog from the layout table, owned by `owner`, and binds it
  // to `form` (form.Bind(this)).
  Form2Binding(voxa::TForm2& form, HWND owner);
  ~Form2Binding() override;

  SetupDialog& Dialog() { return dialog_; }

  void ShowModal() override { dialog_.ShowModal(); }
  void EndModal(voxa::ModalResult) override { dialog_.EndModal(); }
  bool Visible() const override { return dialog_.Showing(); }

 private:
  void Sync(voxa::TControl& control);
  void Input();
  voxa::TForm2& form_;
  SetupDialog dialog_;
  std::map<std::u16string, std::vector<std::u16string>> shownItems_;
};

}  // namespace win
