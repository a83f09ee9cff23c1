// The real picture chooser, offscreen: the filter lines as the program gives
// them, names matched in any case, and a typed name of a missing file passed on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/core_bridge.h"
#include "platform/qt_user_interface.h"
#include "support/qt_printers.h"

namespace {

// Labels and patterns alternate between the bars, so the six fields make three filter lines. The
// blanks around some fields must not show up in the dialog's labels.
const QString kFilter = QStringLiteral(
    "Background Graphic (*.jpg; *.bmp)|*jpg;*bmp;*BMP;*JPG | Background Graphic "
    "(*.bmp)|*bmp;*BMP  | Background Graphic (*.jpg) | *jpg; *JPG");

// The names the dialog's list shows once the folder has been read.
QStringList Listed(QFileDialog* dialog, int expected) {
  auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
  if (!view) return {QStringLiteral("(no list)")};
  QStringList names;
  QElapsedTimer clock;
  clock.start();
  // Events run before the names are read, and reading repeats until the count fits or ten seconds
  // pass. A count that already fits ends the wait at once, so a filter change is only waited for
  // if it changes the count, as from 4 to 2 here.
  do {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    names.clear();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
      names << view->model()->index(row, 0, root).data().toString();
  } while (names.size() != expected && clock.elapsed() < 10000);
  names.sort();
  return names;
}

TEST(FileDialog, FiltersAsGivenAnyCaseAndTypedMissingName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // b.Jpg fits neither *jpg nor *JPG letter for letter, so it is listed only if case is ignored;
  // f.jpeg ends in neither jpg nor bmp and must stay out.
  for (const char* name : {"a.JPG", "b.Jpg", "c.bmp", "d.BMP", "e.txt", "f.jpeg"}) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QtUserInterface ui;
  const voxa::FileDialogRequest request{U(kFilter), U(dir.path()), u"bmp"};
  QStringList lines, all, bitmaps;
  // Queued before ChooseFile blocks, this runs inside the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    for (int i = 0; i < types->count(); ++i) lines << types->itemText(i);
    all = Listed(dialog, 4);
    // The user picks the second line.
    types->setCurrentIndex(1);
    // Qt emits activated only for a user's choice, not for setCurrentIndex.
    Q_EMIT types->activated(1);
    bitmaps = Listed(dialog, 2);
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("nothere"));
    // Called by name because accept is protected in QFileDialog.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  std::u16string path;
  ASSERT_TRUE(ui.ChooseFile(request, path));
  EXPECT_EQ(lines, (QStringList{"Background Graphic (*.jpg; *.bmp)", "Background Graphic (*.bmp)",
                                "Background Graphic (*.jpg)"}));
  EXPECT_EQ(all, (QStringList{"a.JPG", "b.Jpg", "c.bmp", "d.BMP"}));
  EXPECT_EQ(bitmaps, (QStringList{"c.bmp", "d.BMP"}));
  // The request's bmp suffix completes the typed name.
  EXPECT_EQ(Q(path), dir.filePath(QStringLiteral("nothere.bmp")));
}

}  // namespace
