#include "shell/form1_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "platform/core_bridge.h"

namespace {

// The display bitmap as an image, without a copy; valid while the bitmap
// keeps its size.
QImage ImageOf(const voxa::Bitmap32& bitmap) {
  if (bitmap.Empty()) return QImage();
  return QImage(reinterpret_cast<const uchar*>(bitmap.Pixels().data()), bitmap.Width(), bitmap.Height(),
                bitmap.Width() * 4, QImage::Format_RGB32);
}

// The model's keys are virtual-key numbers.
int VirtualKey(int key) {
  if (key == Qt::Key_F1) return voxa::kVkF1;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return voxa::kVkReturn;
  if (key == Qt::Key_Escape) return voxa::kVkEscape;
  return key < 0x80 ? key : 0;
}

}  // namespace

Form1Picture::Form1Picture(QWidget* parent, voxa::TForm1& model) : QWidget(parent), model_(model) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setObjectName(QStringLiteral("Image1"));
}

void Form1Picture::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QImage image = ImageOf(model_.Image1.Bitmap);
  const QRegion area = event->region();
  const QRect shown = image.rect();
  for (const QRect& part : area - QRegion(shown)) painter.fillRect(part, Qt::black);
  for (const QRect& part : area & QRegion(shown)) painter.drawImage(part.topLeft(), image, part);
}

void Form1Picture::mousePressEvent(QMouseEvent* event) {
  const Qt::MouseButton button = event->button();
  if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton) return;
  Translating([&] {
    model_.Image1MouseDown(button == Qt::LeftButton    ? voxa::MouseButton::Left
                           : button == Qt::RightButton ? voxa::MouseButton::Right
                                                       : voxa::MouseButton::Middle);
  });
}

Form1Window::Form1Window(voxa::TForm1& model)
    : QWidget(nullptr), model_(model), Image1(new Form1Picture(this, model)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("VOXA"));
  // A sizeable frame whose caption bar carries the system menu and the close
  // box, no minimise or maximise box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
  move(788, 196);
  resize(302, 379);
  Image1->setGeometry(0, 0, 107, 245);
}

void Form1Window::SetBorderless(bool borderless) {
  if (borderless) setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

void Form1Window::SetCaption(const std::u16string& caption) { setWindowTitle(Q(caption)); }

void Form1Window::SetClientSize(int width, int height) { resize(width, height); }

void Form1Window::SetPictureSize(int width, int height) { Image1->resize(width, height); }

void Form1Window::MoveCorner(voxa::Point at) {
  // Left and top name the corner of the frame. Before the window is mapped
  // Qt knows no frame, so a plain move would put the client area there; the
  // window's frame position keeps the corner right.
  move(at.x, at.y);
  if (QWindow* handle = windowHandle()) handle->setFramePosition(QPoint(at.x, at.y));
}

void Form1Window::SetSeeThrough(bool on) {
  keyMask_.Reset(on);
  clearMask();
}

void Form1Window::ShowArea(const voxa::Rect& area) {
  // The pixels go to the screen through the toolkit's repaint, never straight
  // onto the window: the toolkit refills an uncovered part of the window from
  // its own copy without painting, so pixels it never saw would come back as
  // an old frame after any other window passed over the meter.
  const QRect changed(area.left, area.top, area.Width(), area.Height());
  Image1->update(changed);
  keyMask_.Update(*this, ImageOf(model_.Image1.Bitmap), changed);
}

void Form1Window::NoteFrameShown() {
  if (firstFrameNoted_) return;
  firstFrameNoted_ = true;
  if (qEnvironmentVariableIsSet("VOXA_REPORT_FIRST_FRAME"))
    std::fprintf(stderr, "voxa: first frame at %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
}

bool Form1Window::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && !activated_) {
    activated_ = true;
    model_.FormActivate();
  }
  return QWidget::event(e);
}

void Form1Window::showEvent(QShowEvent* event) {
  // Only the program's own showing runs the handler, not the window system's
  // (a restore from the task bar).
  if (!event->spontaneous()) model_.FormShow();
  QWidget::showEvent(event);
}

void Form1Window::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  model_.FormCloseQuery(canClose);
  if (!canClose) {
    event->ignore();
    return;
  }
  model_.FormClose();
  event->accept();
  QCoreApplication::quit();
}

void Form1Window::keyReleaseEvent(QKeyEvent* event) {
  // A held key repeats as release and press pairs; only the real release counts.
  if (!event->isAutoRepeat()) Translating([&] { model_.FormKeyUp(VirtualKey(event->key())); });
  QWidget::keyReleaseEvent(event);
}

void Form1Window::paintEvent(QPaintEvent*) {
  // The picture control covers the client area and paints itself; the form
  // paints only where a drag has made the window larger than the picture,
  // and that redraws the picture as the meter's own window always has.
  model_.FormPaint();
}

void Form1Window::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only a resize the user makes reaches the window system's event queue
  // (spontaneous); the program's own resizing arrives directly and is left
  // alone, as are resizes while the program has detached the handler.
  if (!event->spontaneous() || !model_.canResizeAttached || !event->oldSize().isValid()) return;
  int newWidth = event->size().width();
  int newHeight = event->size().height();
  bool resize = true;
  // The resize handler works one event behind the user's drag: from the
  // client height before it.
  model_.FormCanResize(event->oldSize().height(), newWidth, newHeight, resize);
}
