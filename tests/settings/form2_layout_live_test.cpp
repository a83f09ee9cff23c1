// The same layout under a real X server and window manager, where fonts,
// window frames and mapping are real.
#include <gtest/gtest.h>

#include <QtWidgets/qtestsupport_widgets.h>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "settings/form2_layout_checks.h"

namespace {

TEST(Form2LayoutLive, ShownOnTheDesktop) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X server (DISPLAY), running on " << qPrintable(QGuiApplication::platformName());
  form2_layout::MainWindowForDialog mainWindow;
  TForm2 form{mainWindow.form1.Form2, nullptr};
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, 20000));
  form2_layout::CheckWindow(&form);
  form2_layout::CheckControls(&form);
  EXPECT_EQ(form2_layout::TabOrder(&form), form2_layout::ExpectedTabOrder());
  form2_layout::CheckCheckBoxCaptions(&form);
  form2_layout::CheckDeviceList(&form);
  // Centred on the screen.
  const QRect screen = form.screen()->availableGeometry();
  const QPoint centre = form.geometry().center();
  EXPECT_LE(std::abs(centre.x() - screen.center().x()), 20);
  EXPECT_LE(std::abs(centre.y() - screen.center().y()), 40);
  form.hide();
}

}  // namespace
