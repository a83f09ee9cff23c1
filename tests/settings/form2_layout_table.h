/*
 * Checks a built setup dialog against fixed expectations: a table of controls, the window's own
 * properties, the drawn check boxes, the device list and the Tab order. CheckControls walks the
 * table and compares each row with the widget of that name, using Expected for the font and TextOf
 * for the caption. The other checks take the dialog alone and carry their own expected values.
 * TabOrder only collects names, which the caller compares with kTabOrder. CheckDeviceList is the
 * one check that changes the dialog, and it leaves the device list empty.
 */
#pragma once
// The setup dialog's controls as the user must see them, shared by the
// offscreen test and the one under a real X server.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QStyle>
#include <QStyleOptionButton>

#include "settings/form2.h"

namespace form2_layout {

// One expected control. The values describe the widget once the dialog is built, so a deliberate
// layout change has to be made here as well.
struct Control {
  // The widget's objectName, by which it is looked up; it has to be unique within the dialog.
  const char* name;
  const char* kind;  // class name the control must be or derive from
  const char* parent;
  // Pixels relative to the parent, not to the dialog. Edit1 at 132, 34 inside Panel2 at 8, 211
  // therefore lies at 140, 245 in the dialog.
  int x, y, w, h;
  const char* text;  // nullptr: no text to check
  // The family asked for; what the widget must report depends on the installed fonts, see
  // Expected().
  const char* family;
  // Font height in pixels, not points, so it does not vary with the screen's resolution.
  int pixels;
  // shown takes the parents into account: everything inside the hidden Panel3 is false, while
  // Edit2 is hidden by itself in a visible panel.
  bool bold, underline, shown;
};

// clang-format off
inline const Control kControls[] = {
  {"Panel1",    "TPanel",      "Form2", 8, 8, 369, 197, nullptr, "MS Sans Serif", 11, false, false, true},
  {"LockSet",   "QCheckBox",   "Form2", 264, 185, 89, 17, "LockSettings", "Arial", 11, false, false, false},
  {"Panel2",    "TPanel",      "Form2", 8, 211, 369, 110, nullptr, "MS Sans Serif", 11, false, false, true},
  {"Button1",   "QPushButton", "Form2", 461, 335, 72, 33, "OK", "Arial", 13, false, false, true},
  {"Button2",   "QPushButton", "Form2", 619, 335, 89, 33, "Exit Program", "Arial", 13, false, false, true},
  {"Panel3",    "TPanel",      "Form2", 20, 392, 365, 113, nullptr, "MS Sans Serif", 11, false, false, false},
  {"Panel4",    "TPanel",      "Form2", 384, 8, 368, 216, nullptr, "Arial", 13, false, false, true},
  {"Panel5",    "TPanel",      "Form2", 383, 230, 369, 91, nullptr, "MS Sans Serif", 11, false, false, true},
  {"CheckBox1", "QCheckBox",   "Form2", 43, 351, 125, 17, "No Borders", "Arial", 13, false, false, true},
  {"CheckBox2", "QCheckBox",   "Form2", 43, 327, 125, 16, "Always on top", "Arial", 13, false, false, true},
  {"Button3",   "QPushButton", "Form2", 280, 334, 75, 33, "Help", "Arial", 16, false, false, true},
  {"Label19",   "QLabel",      "Form2", 44, 372, 129, 14, "( Needs program restart )  ", "Arial", 11, false, false, true},

  {"Image1",    "QLabel",      "Panel1", 11, 10, 138, 91, nullptr, "MS Sans Serif", 11, false, false, true},
  {"Label1",    "QLabel",      "Panel1", 144, 36, 46, 16, "version", "Arial", 13, true, false, true},
  {"Label3",    "QLabel",      "Panel1", 92, 129, 213, 14, nullptr, "Arial", 11, false, true, true},

  {"Edit1",     "QLineEdit",   "Panel2", 132, 34, 36, 24, " 0", "MS Sans Serif", 13, false, false, true},
  {"Edit2",     "QLineEdit",   "Panel2", 100, 118, 36, 24, " 2", "MS Sans Serif", 13, false, false, false},
  {"Label9",    "QLabel",      "Panel2", 12, 11, 65, 16, "Calibration:", "Arial", 13, false, false, true},
  {"Label5",    "QLabel",      "Panel2", 12, 38, 111, 16, "Meter Full Scale = ", "Arial", 13, false, false, true},
  {"Label7",    "QLabel",      "Panel2", 186, 38, 159, 16, "dB, below system full scale", "Arial", 13, false, false, true},
  {"Label6",    "QLabel",      "Panel2", 12, 64, 116, 14, "( eg. - 4 recommended )", "Arial", 11, false, false, true},
  {"Label13",   "QLabel",      "Panel2", 212, 62, 75, 16, "Headroom = ", "Arial", 13, false, false, true},
  {"Label14",   "QLabel",      "Panel2", 275, 62, 9, 16, "0", "MS Sans Serif", 13, true, false, true},
  {"Label10",   "QLabel",      "Panel2", 26, 126, 68, 16, "Decay Rate", "Arial", 13, false, false, false},
  {"Label11",   "QLabel",      "Panel2", 150, 128, 173, 14, "Arbitary value, 1 (slow) - 10 (fast)  ", "Arial", 11, false, false, false},

  {"blended",   "QCheckBox",   "Panel3", 220, 12, 125, 17, "Blend", "Arial", 13, false, false, false},
  {"Abar",      "TPanel",      "Panel3", 132, 16, 12, 31, nullptr, "MS Sans Serif", 11, false, false, false},
  {"Bbar",      "TPanel",      "Panel3", 132, 46, 12, 41, nullptr, "MS Sans Serif", 11, false, false, false},
  {"CheckBox3", "QCheckBox",   "Panel3", 220, 42, 125, 17, "Bars as blocks", "Arial", 13, false, false, false},
  {"Label4",    "QLabel",      "Panel3", 20, 20, 98, 16, "Bar Colour, Peak", "Arial", 13, false, false, false},
  {"Label8",    "QLabel",      "Panel3", 20, 64, 98, 16, "Bar Colour, Base", "Arial", 13, false, false, false},
  {"Label12",   "QLabel",      "Panel3", 20, 96, 104, 14, "Click bar to set colour", "Arial", 11, false, false, false},

  {"Edit3",     "QLineEdit",   "Panel4", 292, 16, 41, 24, "100", "Arial", 13, false, false, true},
  {"Button4",   "QPushButton", "Panel4", 12, 16, 113, 25, "Choose Skin...", "Arial", 13, false, false, true},
  {"Edit5",     "QLineEdit",   "Panel4", 12, 58, 337, 23, "Edit5", "Arial Narrow", 11, false, false, true},
  {"editHpos",  "QLineEdit",   "Panel4", 32, 172, 57, 24, "0", "Arial", 13, false, false, true},
  {"EditVpos",  "QLineEdit",   "Panel4", 144, 172, 59, 24, "0", "Arial", 13, false, false, true},
  {"EditSize",  "QLineEdit",   "Panel4", 264, 172, 49, 24, "100", "Arial", 13, false, false, true},
  {"UpDownHpos", "TUpDown",    "Panel4", 89, 172, 16, 24, nullptr, "Arial", 13, false, false, true},
  {"UpDownMeterSize", "TUpDown", "Panel4", 313, 172, 16, 24, nullptr, "Arial", 13, false, false, true},
  {"UpDownVpos", "TUpDown",    "Panel4", 201, 172, 16, 24, nullptr, "Arial", 13, false, false, true},
  {"Label18",   "QLabel",      "Panel4", 180, 19, 92, 16, "Window Size %", "Arial", 13, false, false, true},
  {"Label2",    "QLabel",      "Panel4", 12, 94, 27, 15, "Label2", "Arial Narrow", 11, false, true, true},
  {"Label21",   "QLabel",      "Panel4", 30, 122, 120, 16, "Voice Meter Position", "Arial", 13, false, false, true},
  {"Label15",   "QLabel",      "Panel4", 32, 147, 58, 16, "Horizontal", "Arial", 13, false, false, true},
  {"Label17",   "QLabel",      "Panel4", 148, 147, 43, 16, "Vertical", "Arial", 13, false, false, true},
  {"Label20",   "QLabel",      "Panel4", 266, 147, 42, 16, "Size %", "Arial", 13, false, false, true},

  {"ComboBox1", "QComboBox",   "Panel5", 112, 20, 185, 21, "ComboBox1", "Microsoft Sans Serif", 11, false, false, true},
  {"Edit4",     "QLineEdit",   "Panel5", 281, 55, 72, 24, "VU Meter", "Arial", 13, false, false, false},
  {"RadioButton1", "QRadioButton", "Panel5", 107, 56, 57, 17, "Mono", "Arial", 13, false, false, true},
  {"RadioButton2", "QRadioButton", "Panel5", 186, 56, 63, 17, "Stereo", "Arial", 13, false, false, true},
  {"Label16",   "QLabel",      "Panel5", 20, 21, 70, 16, "Input Device", "Arial", 13, false, false, true},
};
// clang-format on

// The family a control should end up with: the named one, or its
// metric-compatible stand-in where it is not installed.
inline QString Expected(const char* family) {
  const QString name = QString::fromLatin1(family);
  // Case is ignored in the search, but the name is returned as spelled in the table, and the later
  // comparison is exact.
  if (QFontDatabase::families().contains(name, Qt::CaseInsensitive)) return name;
  // Without the named fonts, "Arial" and "MS Sans Serif" both become Liberation Sans, and only
  // "Arial Narrow" gets the narrow one.
  return name == QLatin1String("Arial Narrow") ? QStringLiteral("Liberation Sans Narrow")
                                               : QStringLiteral("Liberation Sans");
}

// Gives the visible text whatever the widget's class. Panels and up-downs give an empty string,
// and their rows have no text to compare.
inline QString TextOf(QWidget* w) {
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  // With no entry selected the closed box shows its placeholder, so that is what counts as its
  // text; the table's "ComboBox1" can match an empty list this way.
  if (auto* c = qobject_cast<QComboBox*>(w))
    return c->currentIndex() < 0 ? c->placeholderText() : c->currentText();
  return {};
}

inline void CheckControls(TForm2* form) {
  for (const Control& c : kControls) {
    SCOPED_TRACE(c.name);
    auto* w = form->findChild<QWidget*>(QString::fromLatin1(c.name));
    // A missing widget ends the whole function, since the lines below use the pointer. Later rows
    // are then not checked, but the caller goes on.
    ASSERT_NE(w, nullptr);
    // inherits() compares class names along the chain of base classes, so a class derived from
    // QLabel passes for "QLabel".
    EXPECT_TRUE(w->inherits(c.kind)) << w->metaObject()->className();
    // Only the direct parent counts. For the outermost rows this also requires the dialog's own
    // objectName to be "Form2".
    EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(c.parent));
    // Only the width has any leeway, and only for labels. Label2 is 27 wide in the table; if it is
    // found 40 wide, its size hint must be 40 too.
    const QRect g = w->geometry();
    EXPECT_EQ(g.topLeft(), QPoint(c.x, c.y));
    EXPECT_EQ(g.height(), c.h);
    // A label may be wider than drawn, just wide enough for its text in the
    // fonts at hand; never narrower.
    if (dynamic_cast<TLabel*>(w) && g.width() > c.w) EXPECT_EQ(g.width(), w->sizeHint().width());
    else EXPECT_EQ(g.width(), c.w);
    if (c.text) EXPECT_EQ(TextOf(w), QString::fromUtf8(c.text));
    EXPECT_EQ(w->font().family(), Expected(c.family));
    EXPECT_EQ(w->font().pixelSize(), c.pixels);
    EXPECT_EQ(w->font().bold(), c.bold);
    EXPECT_EQ(w->font().underline(), c.underline);
    // Asks whether the widget would be visible if the dialog were, so the check also works before
    // the dialog is shown.
    EXPECT_EQ(w->isVisibleTo(form), c.shown);
    if (auto* panel = qobject_cast<TPanel*>(w)) EXPECT_EQ(panel->frameShadow(), QFrame::Sunken);
    if (auto* box = qobject_cast<QCheckBox*>(w))
      EXPECT_EQ(box->layoutDirection(), Qt::RightToLeft) << "caption left of the box";
  }
}

inline void CheckWindow(TForm2* form) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Corvane Meter Setup"));
  // Equal minimum and maximum sizes are what keeps the user from resizing the window.
  EXPECT_EQ(form->minimumSize(), QSize(760, 430));
  EXPECT_EQ(form->maximumSize(), QSize(760, 430));
  EXPECT_EQ(form->size(), QSize(760, 430));
  const Qt::WindowFlags flags = form->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  // The three flags are joined into one mask, so a single one of them is enough to fail the check.
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                        Qt::WindowContextHelpButtonHint));
  EXPECT_EQ(form->font().family(), Expected("MS Sans Serif"));
  EXPECT_EQ(form->font().pixelSize(), 11);
  EXPECT_EQ(form->Timer2->interval(), 150);

  // A flat list of pairs: a widget's name at each even index, its hint right after it.
  const QStringList hints = {"Button1", "Save Settings", "Button2", "Close Program.",
                             "CheckBox1", "Remove Windows Borders", "Label2",
                             "Double-Click to open this folder"};
  for (const QWidget* w : form->findChildren<QWidget*>()) {
    // "Button2" is found at index 2, so its hint is entry 3. An odd index would mean a widget
    // named like a hint; it is treated like one not in the list (-1) and must have no tooltip, as
    // must unnamed inner widgets.
    const qsizetype at = hints.indexOf(w->objectName());
    if (at >= 0 && at % 2 == 0) EXPECT_EQ(w->toolTip(), hints[at + 1]) << w->objectName().toStdString();
    else EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();
  }

  EXPECT_EQ(form->Label3->text(), kContactEmail);
  EXPECT_LE(form->Label3->sizeHint().width(), 213) << "the address fits its place";
  EXPECT_TRUE(kMakerWebPage.endsWith(QLatin1String("/PC/meter.html")));

  const QPixmap about = form->Image1->pixmap();
  // The picture keeps its own size and is not stretched to the label, which is 138 by 91.
  EXPECT_EQ(about.size(), QSize(120, 90));
}

// Each check box as drawn: the caption starts at the control's left edge and
// the box lies right of the caption's end.
inline void CheckCheckBoxCaptions(TForm2* form) {
  // Hidden boxes are included, as grab() draws a widget even when it is not shown.
  for (QCheckBox* box : {form->CheckBox1, form->CheckBox2, form->LockSet, form->blended, form->CheckBox3}) {
    SCOPED_TRACE(box->objectName().toStdString());
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor face = box->palette().color(QPalette::Window);
    // Columns with ink: pixels far darker than the dialog's face.
    auto inked = [&](int x) {
      // The limit is 100 grey levels below the background: on a face of grey 240 only pixels
      // darker than 140 count, so faint smoothing at the edges of letters is passed over.
      for (int y = 0; y < image.height(); ++y)
        if (qGray(image.pixel(x, y)) < qGray(face.rgb()) - 100) return true;
      return false;
    };
    int first = -1;
    for (int x = 0; x < image.width() && first < 0; ++x)
      if (inked(x)) first = x;
    // Must come before the next check, which a value of -1 would pass.
    ASSERT_GE(first, 0) << "no caption drawn";
    EXPECT_LE(first, 3) << "caption pushed right";
    // The end is computed from the font, not searched for in the image, where the ink of the box
    // itself would be taken for caption.
    const int captionEnd = first + box->fontMetrics().horizontalAdvance(box->text());
    QStyleOptionButton option;
    // Copies the widget's state into the option, its layout direction among it. Without that the
    // style would place the indicator for left-to-right, on the wrong side.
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
  // A name that fits must appear whole, without an ellipsis.
  EXPECT_EQ(list->ShownText(), shortName);
  list->setCurrentIndex(1);
  const QString shown = list->ShownText();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  // With the ellipsis taken off, the rest must be the start of the full name: "Monitor of Stu…"
  // would pass, a name cut in the middle would not.
  EXPECT_TRUE(longName.startsWith(shown.chopped(1))) << shown.toStdString();
  // An ellipsis alone would pass both checks above, since an empty text begins every name; this
  // asks for a readable part.
  EXPECT_GT(shown.size(), 10) << shown.toStdString();
  // The same rectangle as in the table. A long entry must not widen the closed box, neither now
  // nor after the list was open.
  EXPECT_EQ(list->geometry(), QRect(112, 20, 185, 21));
  // The list gets its real width only when opened, so it has to be open while it is measured.
  list->showPopup();
  const int needed = list->view()->fontMetrics().horizontalAdvance(longName);
  EXPECT_GE(list->view()->viewport()->width(), needed);
  list->hidePopup();
  EXPECT_EQ(list->geometry(), QRect(112, 20, 185, 21));
  list->clear();
}

// The focus chain among the named controls, which is what Tab walks.
inline QStringList TabOrder(TForm2* form) {
  QStringList names;
  // The chain is a ring, so the walk ends on coming back to the dialog, which is itself left out.
  // Hidden widgets stay in, while unnamed ones and those that Tab can't focus are skipped.
  for (QWidget* w = form->nextInFocusChain(); w != form; w = w->nextInFocusChain())
    if (!w->objectName().isEmpty() && (w->focusPolicy() & Qt::TabFocus)) names << w->objectName();
  return names;
}

// Hidden controls are listed too, although Tab passes over them in use: from Button2 it goes past
// "blended" and "CheckBox3" to Edit3. The order starts with the first control after the dialog in
// the chain.
inline const QStringList kTabOrder = {
    "LockSet", "Edit1",    "Edit2",    "Button1",  "Button2",   "blended",      "CheckBox3",
    "Edit3",   "Button4",  "Edit5",    "editHpos", "EditVpos",  "EditSize",     "ComboBox1",
    "Edit4",   "RadioButton1", "RadioButton2", "CheckBox1", "CheckBox2", "Button3"};

}  // namespace form2_layout
