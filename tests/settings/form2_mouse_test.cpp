// The main window's mouse commands: the setup dialog opened by a right click,
// filled, edited through its widgets and read back; drag and middle button.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

#include "settings/form2.h"
#include "settings/form2_input.h"
#include "shell/globals.h"
#include "support/program_fixture.h"

namespace {

using namespace form2_input;

class MouseCommands : public ProgramFixture {
 protected:
  // The devices are set before Start so that the program already finds two of them, which makes
  // index 1 a valid choice.
  void SetUp() override {
    ProgramFixture::SetUp();
    waveIn.devices = {u"Mic A", u"Line In"};
    ASSERT_TRUE(Start());
    ui.Clear();
  }

  // key (lower case) -> value of the settings file
  QMap<QString, QString> Ini() const {
    QMap<QString, QString> values;
    // Splits at the first '=' only, so a value may contain more of them. Section headings have
    // none and are skipped, which merges the keys of all sections; a repeated key keeps its last
    // value. Trimming also removes the '\r' of each line end.
    for (const QString& line : ReadIni().split(u'\n')) {
      const qsizetype eq = line.indexOf(u'=');
      if (eq > 0) values[line.left(eq).trimmed().toLower()] = line.mid(eq + 1).trimmed();
    }
    return values;
  }

  // Replaces the text by key input, as a user would: the backspace deletes the selection, then the
  // new text is typed. Unlike setText, this makes the box see editing.
  static void Retype(QLineEdit* box, const QString& text) {
    box->selectAll();
    Type(box, "\b" + text);
  }
};

TEST_F(MouseCommands, RightClickEditOkSaves) {
  MeterSettings.CalText = U(QStringLiteral("-4"));
  MeterSettings.Stereo = true;
  MeterSettings.OnTop = false;
  MeterSettings.Borderless = false;
  MeterSettings.DeviceIndex = 1;
  ASSERT_TRUE(RightClickAndRun([&] {
    // Resizing is detached while the dialog is open and must be attached again after either way of
    // leaving it.
    EXPECT_FALSE(Form1->Model().canResizeAttached);
    EXPECT_EQ(Form2->ComboBox1->currentIndex(), 1);
    Retype(Form2->Edit1, QStringLiteral("-6"));
    Retype(Form2->Edit3, QStringLiteral("150"));
    // Calls the timer's handler by hand, so the result does not depend on when the real timer
    // fires. The two arrow clicks after it give 11: the first adds 1 and the second 10. A single
    // click after a tick gives 1, as the close box test shows.
    Form2->Model().Timer2Timer();
    Click(Arrow(Form2->UpDownHpos, true));
    Click(Arrow(Form2->UpDownHpos, true));
    Click(Form2->RadioButton1);
    Click(Form2->CheckBox2);
    Click(Form2->CheckBox1);
    Click(Form2->Button1);
  }));
  EXPECT_TRUE(Form1->Model().canResizeAttached);
  EXPECT_EQ(Q(MeterSettings.CalText), QStringLiteral("-6"));
  EXPECT_EQ(MeterSettings.WindowSizePercent, 150);
  EXPECT_EQ(MeterSettings.Hpos, 11);
  EXPECT_FALSE(MeterSettings.Stereo);
  EXPECT_TRUE(MeterSettings.OnTop);
  EXPECT_TRUE(MeterSettings.Borderless);
  EXPECT_EQ(MeterSettings.DeviceIndex, 1);
  EXPECT_TRUE(ui.Of(voxa::ScriptedUserInterface::Event::Message).empty());

  ASSERT_TRUE(QFile::exists(IniFile()));
  const auto ini = Ini();
  const QMap<QString, QString> expected = {{"cal", "-6"},     {"size", "150"},  {"hpos", "11"},
                                           {"stereo", "0"},   {"ontop", "1"},   {"borderless", "1"},
                                           {"device", "1"},   {"locked", "0"}};
  // Compares only the listed keys, so other entries may be present. A missing key reads as an
  // empty string and fails. The expected keys must be lower case, as Ini() returns them.
  for (auto it = expected.begin(); it != expected.end(); ++it)
    EXPECT_EQ(ini.value(it.key()), it.value()) << it.key().toStdString();
}

// Position, size and picture take effect in MeterSettings while the dialog is open and stay after
// closing. Only the calibration text goes back, here from -9 to -4, and no file is written.
TEST_F(MouseCommands, CloseBoxUndoesOnlyTheCalibration) {
  MeterSettings.CalText = U(QStringLiteral("-4"));
  // Not one of the preset names, which would pin the meter's position.
  const QString picture = PlacePicture("graphic.bmp", SettingsDir() + "/Stage.bmp");
  ui.fileAnswers = {U(picture)};
  int result = -1;
  ASSERT_TRUE(RightClickAndRun([&] {
    Retype(Form2->Edit1, QStringLiteral("-9"));
    Form2->Model().Timer2Timer();
    Click(Arrow(Form2->UpDownHpos, true));
    Click(Arrow(Form2->UpDownMeterSize, true));
    Click(Form2->Button4);
    Form2->close();
    // Read after close(), while still inside the callback, to tell this way out from a confirmed
    // one.
    result = Form2->result();
  }));
  EXPECT_NE(result, QDialog::Accepted);
  EXPECT_EQ(Form2->Edit1->text(), QStringLiteral("-4"));
  EXPECT_EQ(Q(MeterSettings.CalText), QStringLiteral("-4"));
  EXPECT_EQ(MeterSettings.Hpos, 1);
  // One arrow click takes the size from 100 to 101.
  EXPECT_EQ(MeterSettings.MeterSize, 101);
  EXPECT_EQ(Q(MeterSettings.GraphicPath), picture);
  EXPECT_FALSE(QFile::exists(IniFile())) << "nothing is saved";
  EXPECT_TRUE(Form1->Model().canResizeAttached);
}

// Starts from values outside the permitted ranges, checks what the widgets show for them, then
// confirms with Button1 and checks what comes back. Hpos 5000 becomes 1000, Vpos -5000 becomes
// -1000 and MeterSize 5 becomes 20.
TEST_F(MouseCommands, FillsEveryControlAndReadsBackLimitedValues) {
  MeterSettings.CalText = U(QStringLiteral("-3"));
  MeterSettings.DecayText = U(QStringLiteral("7"));
  MeterSettings.WindowSizePercent = 90;
  MeterSettings.ShortName = U(QStringLiteral("Studio"));
  MeterSettings.GraphicPath = U(PlacePicture("VOXA RADIO.jpg", Root() + "/pictures/room.jpg"));
  MeterSettings.Hpos = 5000;
  MeterSettings.Vpos = -5000;
  MeterSettings.MeterSize = 5;
  // The settings hold colours as 0xAARRGGBB, the bars as 0xBBGGRR. So 0x80123456 shows as
  // 0x563412, and since the bar has no alpha, it returns as 0xFF123456.
  MeterSettings.TopColor = 0x80123456;
  MeterSettings.BaseColor = 0xFF00FF00;
  MeterSettings.OnTop = true;
  MeterSettings.Borderless = true;
  MeterSettings.Blocks = false;
  MeterSettings.Stereo = false;
  MeterSettings.Blend = false;
  // A copy to compare against while the dialog is open, since setting the widgets from code can
  // trigger their change handlers.
  const voxa::MeterSettings before = MeterSettings;
  ASSERT_TRUE(RightClickAndRun([&] {
    const TForm2& f = *Form2;
    EXPECT_EQ(f.Label1->text(), QStringLiteral("Corvane Voice Meter V1.30"));
    EXPECT_EQ(f.Edit1->text(), QStringLiteral("-3"));
    EXPECT_EQ(f.Edit2->text(), QStringLiteral("7"));
    EXPECT_EQ(f.Edit3->text(), QStringLiteral("90"));
    EXPECT_EQ(f.Edit4->text(), QStringLiteral("Studio"));
    EXPECT_EQ(f.Edit5->text(), Root() + "/pictures/room.jpg");
    EXPECT_EQ(f.editHpos->text(), QStringLiteral("1000"));
    EXPECT_EQ(f.EditVpos->text(), QStringLiteral("-1000"));
    EXPECT_EQ(f.EditSize->text(), QStringLiteral("20"));
    EXPECT_EQ(f.Abar->Color(), 0x563412u);
    EXPECT_EQ(f.Bbar->Color(), 0x00FF00u);
    EXPECT_EQ(f.Label2->text(), "Graphics path: " + SettingsFolder());
    EXPECT_GE(f.Label2->width(), f.Label2->sizeHint().width()) << "the label grows with its text";
    EXPECT_TRUE(f.CheckBox2->isChecked());
    EXPECT_TRUE(f.CheckBox1->isChecked());
    EXPECT_FALSE(f.CheckBox3->isChecked());
    EXPECT_TRUE(f.RadioButton1->isChecked());
    EXPECT_FALSE(f.RadioButton2->isChecked());
    EXPECT_FALSE(f.blended->isChecked());
    // Filling changes no setting, although some boxes report their change.
    EXPECT_EQ(MeterSettings.Stereo, before.Stereo);
    EXPECT_EQ(MeterSettings.Blocks, before.Blocks);
    EXPECT_EQ(Q(MeterSettings.ShortName), Q(before.ShortName));
    Click(Form2->Button1);
  }));
  EXPECT_EQ(MeterSettings.Hpos, 1000);
  EXPECT_EQ(MeterSettings.Vpos, -1000);
  EXPECT_EQ(MeterSettings.MeterSize, 20);
  EXPECT_EQ(MeterSettings.TopColor, 0xFF123456u) << "every OK makes the colours opaque";
  EXPECT_EQ(MeterSettings.BaseColor, 0xFF00FF00u);
  EXPECT_EQ(MeterSettings.WindowSizePercent, 90);
  EXPECT_EQ(Q(MeterSettings.DecayText), QStringLiteral("7"));
  EXPECT_FALSE(MeterSettings.Stereo);
  EXPECT_FALSE(MeterSettings.Blend);
}

// Empty text, or text that is not wholly a number such as "7x", gives 100. Numbers are limited to
// 20 to 250, so "10" gives 20 and "999" gives 250, and both limits themselves are accepted.
TEST_F(MouseCommands, WindowSizeReadBack) {
  const struct {
    const char* text;
    int percent;
  } cases[] = {{"", 100}, {"10", 20}, {"999", 250}, {"20", 20}, {"250", 250}, {"120", 120}, {"7x", 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(RightClickAndRun([&] {
      Form2->Edit3->setText(QString::fromLatin1(c.text));
      // Return in the box confirms the dialog, which also ends the modal loop so that the next row
      // can open it again.
      Key(Form2->Edit3, Qt::Key_Return, QStringLiteral("\r"));
    }));
    EXPECT_EQ(MeterSettings.WindowSizePercent, c.percent);
  }
}

// Names lose their trailing white space. With one device or none, opening sets the index to 0;
// with several, an index past the end stays as it is and nothing is selected, so 5 with two
// devices shows -1.
TEST_F(MouseCommands, DeviceList) {
  const struct {
    QStringList devices;
    int index;
    QStringList items;
    int selected, indexAfter;
  } cases[] = {
      {{"Mic A  \t", "Line In\n"}, 1, {"Mic A", "Line In"}, 1, 1},
      {{"Only"}, 3, {"Only"}, 0, 0},  // one device: always device 0
      {{}, 2, {}, -1, 0},
      {{"A", "B"}, 5, {"A", "B"}, -1, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    SetDevices(c.devices);
    MeterSettings.DeviceIndex = c.index;
    ASSERT_TRUE(RightClickAndRun([&] {
      QStringList items;
      for (int i = 0; i < Form2->ComboBox1->count(); ++i) items << Form2->ComboBox1->itemText(i);
      EXPECT_EQ(items, c.items);
      EXPECT_EQ(Form2->ComboBox1->currentIndex(), c.selected);
      EXPECT_EQ(MeterSettings.DeviceIndex, c.indexAfter);
      // Leave the device as it is, whatever closing does with a changed one.
      MeterSettings.DeviceIndex = Form2->ComboBox1->currentIndex();
      Form2->close();
    }));
  }
}

TEST_F(MouseCommands, LeftDragsMiddleDoesNothing) {
  windows.dragDx = 30;
  windows.dragDy = -10;
  Form1->move(100, 200);
  const QPoint from = Form1->pos();
  // Cleared after the move above, so that the log holds only what the clicks cause.
  windows.log.clear();
  Click(Form1->Image1, Qt::MiddleButton);
  EXPECT_TRUE(windows.log.empty());
  EXPECT_EQ(Form1->pos(), from);
  EXPECT_TRUE(ui.events.empty());
  EXPECT_FALSE(Form2->isVisible());
  Click(Form1->Image1, Qt::LeftButton);
  // The scripted windows add the preset offset during the drag, taking the window from 100, 200 to
  // 130, 190. One press and release must start exactly one drag.
  EXPECT_EQ(windows.log, std::vector<std::string>{"drag"});
  EXPECT_EQ(Form1->pos(), from + QPoint(30, -10));
  EXPECT_TRUE(Form1->Model().canResizeAttached);
}

}  // namespace
