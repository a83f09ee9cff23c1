// The setup dialog as the program builds it: no window until the user first
// opens it, the blocks meanwhile served by the model alone, and the window,
// once built, showing the model as it is at that moment.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "settings/form2.h"
#include "support/program_fixture.h"

namespace {

class LazyDialog : public ProgramFixture {
 protected:
  LazyDialog() {
    // The program's view in place of the fixture's window built at once.
    form2.reset();
    Form2 = nullptr;
    dialog = std::make_unique<LazyForm2>(model->Form2, form1.get());
  }

  void SetUp() override {
    ProgramFixture::SetUp();
    ASSERT_TRUE(Start());
    ui.Clear();
  }

  // One silent block, handed over as the driver would.
  void Feed() {
    ASSERT_TRUE(waveIn.Fill(std::vector<int16_t>(2 * 1452)));
    QCoreApplication::sendPostedEvents();
  }

  // Opens the dialog with a right click on the picture and runs `whileOpen`
  // on its window inside the modal loop; `whileOpen` closes it.
  void Open(const std::function<void(TForm2&)>& whileOpen) {
    bool ran = false;
    QTimer::singleShot(0, form1.get(), [&] {
      ran = true;
      TForm2* window = dialog->Window();
      if (!window) return ADD_FAILURE() << "no window while the dialog runs";
      EXPECT_TRUE(window->isVisible());
      whileOpen(*window);
      if (window->isVisible()) {
        ADD_FAILURE() << "the dialog was left open";
        window->close();
      }
    });
    QWidget* picture = Form1->Image1;
    const QPointF at(picture->width() / 2.0, picture->height() / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, picture->mapToGlobal(at), Qt::RightButton,
                        type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(picture, &event);
    }
    EXPECT_TRUE(ran) << "the dialog was not shown";
  }

  std::unique_ptr<LazyForm2> dialog;
};

TEST_F(LazyDialog, FirstOpeningShowsWhatTheModelHeldBefore) {
  EXPECT_EQ(dialog->Window(), nullptr) << "built at start";
  // A calibration the blocks cannot read, and the settings locked: the box
  // turns red and the calibration panel is disabled before any window exists.
  MeterSettings.CalText = u"-4x";
  model->Form2.Edit1.SetText(u"-4x");
  Feed();
  EXPECT_EQ(model->Form2.Edit1.Color(), voxa::kClRed);
  EXPECT_EQ(dialog->Window(), nullptr) << "built by a block";
  MeterSettings.Locked = true;
  MeterSettings.Password = u"pw";

  TForm2* first = nullptr;
  Open([&](TForm2& window) {
    first = &window;
    EXPECT_EQ(window.Edit1->text(), QStringLiteral("-4x"));
    EXPECT_TRUE(TForm2::BoxIsRed(window.Edit1));
    EXPECT_EQ(window.Label14->text(), Q(model->Form2.Label14.Text()));
    EXPECT_TRUE(window.LockSet->isChecked());
    EXPECT_FALSE(window.Panel2->isEnabled());
    EXPECT_TRUE(window.ComboBox1->isEnabled());
    ASSERT_EQ(window.ComboBox1->count(), 1);
    EXPECT_EQ(window.ComboBox1->itemText(0), QStringLiteral("Scripted Microphone"));
    EXPECT_EQ(window.ComboBox1->currentIndex(), model->Form2.ComboBox1.ItemIndex());
    // Hidden by the layout, hidden still; shown by it, shown.
    EXPECT_FALSE(window.LockSet->isVisible());
    EXPECT_FALSE(window.Panel3->isVisible());
    EXPECT_TRUE(window.Label19->isVisible());
    window.close();
  });
  EXPECT_FALSE(dialog->Visible());

  // Later openings reuse the window, which follows the model from now on.
  model->Form2.Edit1.SetText(u"-10");
  Feed();
  Open([&](TForm2& window) {
    EXPECT_EQ(&window, first);
    EXPECT_FALSE(TForm2::BoxIsRed(window.Edit1));
    window.close();
  });
}

}  // namespace
