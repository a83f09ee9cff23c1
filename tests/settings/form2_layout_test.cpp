/*
 * Checks the settings dialog's layout and starting values on a TForm2 that stands alone, without
 * the program fixture. A fresh dialog is built for each test on the model held by a main window
 * object, and the geometry checks are shared helpers that take the form. Some tests measure the
 * dialog unshown, others show it first and process events, so that layout done on showing is
 * covered too.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "settings/form2_layout_checks.h"

namespace {

class Form2Layout : public ::testing::Test {
 protected:
  form2_layout::MainWindowForDialog mainWindow;
  // The form works on a model that lives inside mainWindow, so it must be declared after it:
  // members are destroyed in reverse order, and the form goes first.
  TForm2 form{mainWindow.form1.Form2, nullptr};
};

TEST_F(Form2Layout, EveryControlInItsPlace) { form2_layout::CheckControls(&form); }

TEST_F(Form2Layout, Window) { form2_layout::CheckWindow(&form); }

TEST_F(Form2Layout, TabOrder) { EXPECT_EQ(form2_layout::TabOrder(&form), form2_layout::ExpectedTabOrder()); }

TEST_F(Form2Layout, ShownDialogKeepsItsLayout) {
  form.show();
  QCoreApplication::processEvents();
  form2_layout::CheckControls(&form);
  form.hide();
}

TEST_F(Form2Layout, CheckBoxCaptionsStartAtTheLeftEdge) {
  form.show();
  QCoreApplication::processEvents();
  form2_layout::CheckCheckBoxCaptions(&form);
  form.hide();
}

TEST_F(Form2Layout, DeviceListIsAListAndShowsLongNames) {
  form.show();
  QCoreApplication::processEvents();
  form2_layout::CheckDeviceList(&form);
  form.hide();
}

TEST_F(Form2Layout, InitialState) {
  EXPECT_TRUE(form.RadioButton2->isChecked());
  EXPECT_FALSE(form.RadioButton1->isChecked());
  // Colours here are 0xBBGGRR, with red in the lowest byte.
  EXPECT_EQ(form.Abar->Color(), 0x0000FFu);  // red
  EXPECT_EQ(form.Bbar->Color(), 0x00FF00u);  // lime
  EXPECT_TRUE(form.Model().Timer2.Enabled());
  const struct {
    TUpDown* upDown;
    int min, max, position;
  } upDowns[] = {{form.UpDownHpos, -1000, 1000, 0},
                 {form.UpDownVpos, -1000, 1000, 0},
                 {form.UpDownMeterSize, 20, 200, 100}};
  for (const auto& u : upDowns) {
    EXPECT_EQ(u.upDown->Min(), u.min);
    EXPECT_EQ(u.upDown->Max(), u.max);
    EXPECT_EQ(u.upDown->Position(), u.position);
    EXPECT_EQ(u.upDown->Increment(), 1);
  }
  EXPECT_EQ(form.UpDownHpos->Buddy(), form.editHpos);
  EXPECT_EQ(form.UpDownVpos->Buddy(), form.EditVpos);
  EXPECT_EQ(form.UpDownMeterSize->Buddy(), form.EditSize);
}

}  // namespace
