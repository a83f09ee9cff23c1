#pragma once
// The setup dialog as the user must see it, checked against the core's one
// layout table; shared by the offscreen test and the one under a real X
// server.

#include <gtest/gtest.h>

#include <string>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QStyle>
#include <QStyleOptionButton>

#include "core/forms/form1.h"
#include "core/forms/form2_layout.h"
#include "core/platform/scripted_file_system.h"
#include "core/platform/scripted_picture_decoder.h"
#include "core/platform/scripted_user_interface.h"
#include "core/platform/scripted_wave_input.h"
#include "core/platform/scripted_window_system.h"
#include "settings/form2.h"

namespace form2_layout {

// The main window's model, which owns the dialog's, on the scripted platform.
struct MainWindowForDialog {
  voxa::ScriptedUserInterface ui;
  voxa::ScriptedWindowSystem windows;
  voxa::ScriptedFileSystem files;
  voxa::ScriptedPictureDecoder pictures;
  voxa::ScriptedWaveInput input;
  voxa::MeterSettings settings;
  voxa::SettingsPaths paths;
  voxa::TargetWindow target;
  voxa::SettingsFile file{files, ui, windows, paths};
  voxa::LevelTable table;
  voxa::TForm1 form1{{ui, windows, files, pictures, input, settings, paths, target, file, table}};
};

// The Qt class each kind of control of the layout table must be or derive from.
inline const char* QtKind(voxa::ControlKind kind) {
  switch (kind) {
    case voxa::ControlKind::Panel: return "TPanel";
    case voxa::ControlKind::CheckBox: return "QCheckBox";
    case voxa::ControlKind::Button: return "QPushButton";
    case voxa::ControlKind::Label: return "QLabel";
    case voxa::ControlKind::Edit: return "QLineEdit";
    case voxa::ControlKind::UpDown: return "TUpDown";
    case voxa::ControlKind::ComboBox: return "QComboBox";
    case voxa::ControlKind::RadioButton: return "QRadioButton";
    case voxa::ControlKind::Picture: return "QLabel";
  }
  return "?";
}

inline QString Text16(const char16_t* text) {
  return QString(reinterpret_cast<const QChar*>(text), qsizetype(std::char_traits<char16_t>::length(text)));
}

// The family a control should end up with: the named one, or its
// metric-compatible stand-in where it is not installed.
inline QString Expected(const QString& name) {
  if (QFontDatabase::families().contains(name, Qt::CaseInsensitive)) return name;
  return name == QLatin1String("Arial Narrow") ? QStringLiteral("Liberation Sans Narrow")
                                               : QStringLiteral("Liberation Sans");
}

inline QString TextOf(QWidget* w) {
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* c = qobject_cast<QComboBox*>(w))
    return c->currentIndex() < 0 ? c->placeholderText() : c->currentText();
  return {};
}

// The real dialog against the one layout table it is built from.
inline void CheckControls(TForm2* form) {
  const voxa::FormLayout& layout = voxa::Form2Layout();
  ASSERT_EQ(layout.controls.size(), 52u);
  for (const voxa::ControlRow& c : layout.controls) {
    const QString name = Text16(c.name);
    SCOPED_TRACE(name.toStdString());
    auto* w = form->findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->inherits(QtKind(c.kind))) << w->metaObject()->className();
    EXPECT_EQ(w->parentWidget()->objectName(), Text16(c.parent));
    const QRect g = w->geometry();
    EXPECT_EQ(g.topLeft(), QPoint(c.place.x, c.place.y));
    EXPECT_EQ(g.height(), c.place.h);
    // A label may be wider than drawn, just wide enough for its text in the
    // fonts at hand; never narrower.
    if (dynamic_cast<TLabel*>(w) && g.width() > c.place.w) EXPECT_EQ(g.width(), w->sizeHint().width());
    else EXPECT_EQ(g.width(), c.place.w);
    if (c.text) EXPECT_EQ(TextOf(w), Text16(c.text));
    EXPECT_EQ(w->font().family(), Expected(Text16(c.font.family)));
    EXPECT_EQ(w->font().pixelSize(), c.font.pixels);
    EXPECT_EQ(w->font().bold(), c.font.bold);
    EXPECT_EQ(w->font().underline(), c.font.underline);
    EXPECT_EQ(w->isVisibleTo(form), c.shown);
    EXPECT_EQ(w->toolTip(), c.hint ? Text16(c.hint) : QString());
    if (auto* panel = qobject_cast<TPanel*>(w)) EXPECT_EQ(panel->frameShadow(), QFrame::Sunken);
    if (auto* box = qobject_cast<QCheckBox*>(w))
      EXPECT_EQ(box->layoutDirection(), Qt::RightToLeft) << "caption left of the box";
  }
}

inline void CheckWindow(TForm2* form) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Corvane Meter Setup"));
  EXPECT_EQ(form->minimumSize(), QSize(760, 430));
  EXPECT_EQ(form->maximumSize(), QSize(760, 430));
  EXPECT_EQ(form->size(), QSize(760, 430));
  const Qt::WindowFlags flags = form->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                        Qt::WindowContextHelpButtonHint));
  EXPECT_EQ(form->font().family(), Expected(QStringLiteral("MS Sans Serif")));
  EXPECT_EQ(form->font().pixelSize(), 11);
  EXPECT_EQ(form->Model().Timer2.Interval(), 150);

  const QStringList hints = {"Button1", "Save Settings", "Button2", "Close Program.",
                             "CheckBox1", "Remove Windows Borders", "Label2",
                             "Double-Click to open this folder"};
  for (const QWidget* w : form->findChildren<QWidget*>()) {
    const qsizetype at = hints.indexOf(w->objectName());
    if (at >= 0 && at % 2 == 0) EXPECT_EQ(w->toolTip(), hints[at + 1]) << w->objectName().toStdString();
    else EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();
  }

  EXPECT_EQ(form->Label3->text(), kContactEmail);
  EXPECT_LE(form->Label3->sizeHint().width(), 213) << "the address fits its place";
  EXPECT_TRUE(kMakerWebPage.endsWith(QLatin1String("/PC/meter.html")));

  const QPixmap about = form->Image1->pixmap();
  EXPECT_EQ(about.size(), QSize(120, 90));
}

// Each check box as drawn: the caption starts at the control's left edge and
// the box lies right of the caption's end.
inline void CheckCheckBoxCaptions(TForm2* form) {
  for (QCheckBox* box : {form->CheckBox1, form->CheckBox2, form->LockSet, form->blended, form->CheckBox3}) {
    SCOPED_TRACE(box->objectName().toStdString());
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor face = box->palette().color(QPalette::Window);
    // Columns with ink: pixels far darker than the dialog's face.
    auto inked = [&](int x) {
      for (int y = 0; y < image.height(); ++y)
        if (qGray(image.pixel(x, y)) < qGray(face.rgb()) - 100) return true;
      return false;
    };
    int first = -1;
    for (int x = 0; x < image.width() && first < 0; ++x)
      if (inked(x)) first = x;
    ASSERT_GE(first, 0) << "no caption drawn";
    EXPECT_LE(first, 3) << "caption pushed right";
    const int captionEnd = first + box->fontMetrics().horizontalAdvance(box->text());
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    EXPECT_GT(indicator.left(), captionEnd) << "the box lies right of the caption";
  }
}

// The device list: a list to pick from, never a box to type in; the closed box
// shows a long name from its beginning, cut short with "…", and the open
// list is wide enough for the longest name.
inline void CheckDeviceList(TForm2* form) {
  TComboBox* list = form->ComboBox1;
  EXPECT_FALSE(list->isEditable());
  const QString shortName = QStringLiteral("Line In");
  const QString longName = QStringLiteral("Monitor of Studio Interface Microphone Channel Pair Left");
  list->clear();
  list->addItems({shortName, longName});
  list->setCurrentIndex(0);
  EXPECT_EQ(list->ShownText(), shortName);
  list->setCurrentIndex(1);
  const QString shown = list->ShownText();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(longName.startsWith(shown.chopped(1))) << shown.toStdString();
  EXPECT_GT(shown.size(), 10) << shown.toStdString();
  const voxa::Place place = voxa::Form2Layout().Find(u"ComboBox1")->place;
  const QRect drawn(place.x, place.y, place.w, place.h);
  EXPECT_EQ(list->geometry(), drawn);
  list->showPopup();
  const int needed = list->view()->fontMetrics().horizontalAdvance(longName);
  EXPECT_GE(list->view()->viewport()->width(), needed);
  list->hidePopup();
  EXPECT_EQ(list->geometry(), drawn);
  list->clear();
}

// The focus chain among the named controls, which is what Tab walks.
inline QStringList TabOrder(TForm2* form) {
  QStringList names;
  for (QWidget* w = form->nextInFocusChain(); w != form; w = w->nextInFocusChain())
    if (!w->objectName().isEmpty() && (w->focusPolicy() & Qt::TabFocus)) names << w->objectName();
  return names;
}

inline QStringList ExpectedTabOrder() {
  QStringList names;
  for (const std::u16string& name : voxa::Form2Layout().TabOrder()) names << QString::fromStdU16String(name);
  return names;
}

}  // namespace form2_layout
