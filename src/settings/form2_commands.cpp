// Placeholder handlers; the dialog's commands replace this file.
#include "settings/form2.h"

// accept() goes through the virtual done() with the result Accepted, so the form's own override
// sees it.
void TForm2::Button1Click() { accept(); }
void TForm2::Button2Click() {}
void TForm2::Button3Click() {}
void TForm2::Button4Click() {}
void TForm2::Edit3KeyUp(int) {}
void TForm2::Edit4KeyUp(int) {}
void TForm2::Label2DblClick() {}
void TForm2::Label3DblClick() {}
void TForm2::AbarClick() {}
void TForm2::BbarClick() {}
void TForm2::blendedClick() {}
void TForm2::CheckBox1Click() {}
void TForm2::CheckBox3Click() {}
void TForm2::RadioButton1Click() {}
void TForm2::RadioButton2Click() {}
void TForm2::UpDownHposClick() {}
void TForm2::UpDownVposClick() {}
void TForm2::UpDownMeterSizeClick() {}
void TForm2::Timer2Timer() {}
// The three key handlers answer true for whatever character they get, so the result does not
// depend on what the box holds.
bool TForm2::Edit1KeyPress(QChar) { return true; }
bool TForm2::Edit2KeyPress(QChar) { return true; }
bool TForm2::Edit3KeyPress(QChar) { return true; }
void TForm2::Edit4Change() {}
