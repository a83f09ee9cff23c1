#include "platform/qt_user_interface.h"

#include "platform/core_bridge.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

namespace {

// A box belongs to the window the user is at: the open modal dialog, else
// the active window, else the meter's own window. The window manager keeps a
// box above the window it belongs to, also above one that stays on top, and
// gives it the focus; a box that belongs to none may open underneath.
QWidget* Owner() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowType() == Qt::Window && w->isVisible()) return w;
  return nullptr;
}

// Room in a title bar besides the caption: the window manager's icon and
// buttons and the margins around them.
constexpr int kTitleBarExtras = 120;

// A box is as wide as its text, and the window manager cuts a longer caption
// ("Corv…eter" over a short notice); the box is widened to show it whole, in
// a bold title font.
void FitCaption(QMessageBox& box) {
  QFont font = box.font();
  font.setBold(true);
  const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

void QtUserInterface::MessageBox(const std::u16string& text, const std::u16string& caption) {
  QMessageBox box(QMessageBox::NoIcon, Q(caption), Q(text), QMessageBox::Ok, Owner());
  FitCaption(box);
  box.exec();
}

void QtUserInterface::ErrorReport(const std::u16string& text, const std::u16string& caption) {
  QMessageBox box(QMessageBox::Critical, Q(caption), Q(text), QMessageBox::Ok, Owner());
  FitCaption(box);
  box.exec();
}

bool QtUserInterface::InputQuery(const std::u16string& caption, const std::u16string& prompt,
                                 std::u16string& value) {
  QInputDialog dialog(Owner());
  dialog.setWindowTitle(Q(caption));
  dialog.setLabelText(Q(prompt));
  dialog.setTextEchoMode(QLineEdit::Password);
  dialog.setTextValue(QString());
  if (dialog.exec() != QDialog::Accepted) return false;
  value = U(dialog.textValue());
  return true;
}

bool QtUserInterface::ChooseColor(uint32_t& colour) {
  QColorDialog dialog(lastColour_, Owner());
  if (dialog.exec() != QDialog::Accepted) return false;
  lastColour_ = dialog.selectedColor();
  colour = uint32_t(lastColour_.red()) | uint32_t(lastColour_.green()) << 8 |
           uint32_t(lastColour_.blue()) << 16;
  return true;
}

namespace {
// "*jpg" as a glob that matches jpg, JPG, Jpg...: file names on this system
// differ by case, the program's filters were written for one where they do not.
QString AnyCase(const QString& pattern) {
  QString glob;
  for (QChar c : pattern) {
    const QChar lower = c.toLower(), upper = c.toUpper();
    if (lower == upper) glob += c;
    else glob += QStringLiteral("[") + lower + upper + u']';
  }
  return glob;
}
}  // namespace

QStringList QtUserInterface::FilterDescriptions(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList result;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) result << parts[i].trimmed();
  return result;
}

QStringList QtUserInterface::NameFilters(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList result;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (QString p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
      p = p.trimmed();
      if (p.isEmpty()) continue;
      // "*jpg" means files ending in jpg, in any case; Qt wants the same glob.
      p = AnyCase(p);
      if (!patterns.contains(p)) patterns << p;
    }
    QString description = parts[i].trimmed();
    // Qt reads the patterns from the parentheses, so drop any in the text.
    const qsizetype paren = description.indexOf(u'(');
    if (paren > 0) description = description.left(paren).trimmed();
    result << QStringLiteral("%1 (%2)").arg(description, patterns.join(u' '));
  }
  return result;
}

bool QtUserInterface::ChooseFile(const voxa::FileDialogRequest& request, std::u16string& path) {
  QFileDialog dialog(Owner());
  // Qt's own dialog, so that the filter lines read as the program gives them.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // A typed name of a file that does not exist is passed on: loading it then
  // says that the picture was not found and falls back to the default.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setNameFilters(NameFilters(Q(request.filter)));
  // Qt lists the patterns after each description; show the descriptions
  // alone, as written, while the patterns still do the filtering.
  if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
    const QStringList descriptions = FilterDescriptions(Q(request.filter));
    for (int i = 0; i < types->count() && i < descriptions.size(); ++i)
      types->setItemText(i, descriptions[i]);
  }
  dialog.setDirectory(Q(request.initialFolder));
  dialog.setDefaultSuffix(Q(request.defaultExtension));
  dialog.setSizeGripEnabled(true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  path = U(dialog.selectedFiles().first());
  return true;
}

namespace {

bool Open(const QString& target) {
  // Paths the program builds may hold doubled separators; the opener gets a clean one.
  const QUrl url = QUrl(target).scheme().size() > 1 ? QUrl(target)
                                                    : QUrl::fromLocalFile(QDir::cleanPath(target));
  if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) return false;
  return QDesktopServices::openUrl(url);
}

bool Explore(const QString& folder) {
  if (!QFileInfo(folder).isDir()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// What failed: the target missing, or no program to open what is there.
voxa::ShellResult Failure(const QString& target) {
  return QFileInfo(target).exists() ? voxa::ShellResult::NoOpener : voxa::ShellResult::NotFound;
}

class QtTimer : public voxa::Timer {
 public:
  explicit QtTimer(std::function<void()> tick) { QObject::connect(&timer_, &QTimer::timeout, std::move(tick)); }
  void Start(int ms) override { timer_.start(ms); }
  void Stop() override { timer_.stop(); }
  bool Running() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace

voxa::ShellResult QtUserInterface::ShellOpen(const std::u16string& target) {
  return Open(Q(target)) ? voxa::ShellResult::Opened : Failure(Q(target));
}

voxa::ShellResult QtUserInterface::ShellExplore(const std::u16string& folder) {
  return Explore(Q(folder)) ? voxa::ShellResult::Opened : Failure(Q(folder));
}

void QtUserInterface::EndProcess() {
  std::fflush(nullptr);
  std::_Exit(0);
}

void QtUserInterface::Terminate() { QCoreApplication::exit(0); }

std::unique_ptr<voxa::Timer> QtUserInterface::CreateTimer(std::function<void()> onTick) {
  return std::make_unique<QtTimer>(std::move(onTick));
}

bool QtUserInterface::LocaleWatch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance()) stale_ = true;
  return false;
}

voxa::NumberFormat QtUserInterface::UserNumberFormat() {
  if (!formatStale_) return format_;
  if (!localeWatch_ && QCoreApplication::instance()) {
    localeWatch_ = std::make_unique<LocaleWatch>(formatStale_);
    QCoreApplication::instance()->installEventFilter(localeWatch_.get());
  }
  formatStale_ = false;
  const QLocale locale;
  voxa::NumberFormat& format = format_;
  format.decimalPoint = locale.decimalPoint().front().unicode();
  format.groupSeparator = locale.groupSeparator().isEmpty() ? u',' : locale.groupSeparator().front().unicode();
  format.minusSign = locale.negativeSign().front().unicode();
  format.plusSign = locale.positiveSign().front().unicode();
  return format;
}
