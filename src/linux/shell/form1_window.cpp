#include "shell/form1_window.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>
#include <span>
#include <utility>
#include <vector>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QPainter>
#include <QWindow>

#include "platform/core_bridge.h"
#include "platform/x11_shm_presenter.h"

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

Form1Picture::Form1Picture(Form1Window* window, voxa::TForm1& model)
    : QWidget(window), window_(*window), model_(model) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setObjectName(QStringLiteral("Image1"));
}

void Form1Picture::paintEvent(QPaintEvent* event) {
  if (window_.PaintsDirectly()) return window_.PaintDirectly(event->region().translated(pos()));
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
  Image1->installEventFilter(this);
  // What a pass of the event loop put into the backing store goes to the
  // screen together, just before the loop waits again (see FlushShown).
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &Form1Window::FlushShown);
}

void Form1Window::UsePresenter(X11ShmPresenter* presenter) {
  presenter_ = presenter;
  SetDirect(presenter && presenter->Usable());
}

QPaintEngine* Form1Window::paintEngine() const { return direct_ ? nullptr : QWidget::paintEngine(); }

void Form1Window::SetDirect(bool on) {
  if (direct_ == on) return;
  direct_ = on;
  // The window alone paints on the screen; the toolkit then keeps no copy of
  // it, and the window paints the picture's part itself.
  setAttribute(Qt::WA_PaintOnScreen, on);
  // With no painter the toolkit cannot fill the background; the direct
  // painting fills it black itself.
  setAutoFillBackground(!on);
  storeBehind_ = QRect();
  showPath_.known = false;
  // Back on the toolkit's painting, its new copy of the window starts empty.
  if (!on) {
    update();
    Image1->update();
  }
}

bool Form1Window::ShowDirectly(const ShowPath& path, std::span<const QRect> areas) {
  if (presenter_ && path.unscaled && presenter_->Show(path.window, model_.Image1.Bitmap, path.offset, areas))
    return true;
  SetDirect(false);
  return false;
}

void Form1Window::PaintDirectly(const QRegion& region) {
  const ShowPath& path = CurrentShowPath();
  if (!path.exposed || region.isEmpty()) return;
  // The window has always redrawn its picture when painted.
  painting_ = true;
  model_.FormPaint();
  painting_ = false;
  if (!direct_) return;
  const voxa::Bitmap32& bitmap = model_.Image1.Bitmap;
  const QRect inBitmap = (QRect(0, 0, bitmap.Width(), bitmap.Height()) & Image1->rect()).translated(path.offset);
  const QRegion shown = region & inBitmap;
  std::vector<QRect> areas;
  for (const QRect& area : shown) areas.push_back(area.translated(-path.offset));
  if (!areas.empty() && !ShowDirectly(path, areas)) return;
  const QRegion beyond = region - inBitmap;
  if (beyond.isEmpty()) return;
  const std::vector<QRect> black(beyond.begin(), beyond.end());
  if (!presenter_->FillBlack(path.window, black)) SetDirect(false);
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

const Form1Window::ShowPath& Form1Window::CurrentShowPath() {
  ShowPath& path = showPath_;
  if (path.known) return path;
  path = ShowPath{};
  path.known = true;
  QWindow* handle = windowHandle();
  QBackingStore* store = backingStore();
  path.exposed = handle && handle->isExposed();
  if (!path.exposed) return path;
  path.unscaled = devicePixelRatio() == 1;
  path.direct = store && store->handle() && path.unscaled;
  path.window = uint32_t(handle->winId());
  path.offset = Image1->mapTo(this, QPoint(0, 0));
  path.store = store ? store->size() : QSize();
  return path;
}

void Form1Window::ShowArea(const voxa::Rect& area) {
  const QRect changed(area.left, area.top, area.Width(), area.Height());
  const bool onScreen = Image1->isVisible() && CurrentShowPath().exposed;
  // Painting directly, what the paint handler changes goes out with the
  // block's areas, and a window off the screen is painted whole once it is
  // exposed.
  if (onScreen && (direct_ || !painting_)) {
    // Inside the event loop the areas of one block wait for the loop's next
    // wait and go to the screen together (see FlushShown); called from
    // outside any loop, they go at once. A block's areas all come from one
    // loop level, so its first area tells.
    if (pendingCount_ == kMaxPending) FlushShown();
    const bool first = pendingCount_ == 0;
    pending_[pendingCount_++] = changed;
    if (first && thread()->loopLevel() == 0) FlushShown();
  } else if (!direct_) {
    Image1->update(changed);
  }
  // The mask's bits are looked at only while see-through is on.
  if (keyMask_.On()) keyMask_.Update(*this, ImageOf(model_.Image1.Bitmap), changed);
}

void Form1Window::FlushShown() {
  // Where the window paints straight from the display bitmap (see SetDirect)
  // the toolkit keeps no copy of it: the areas go over X shared memory, and
  // an uncovered window is painted afresh.
  // Otherwise the changed pixels reach the screen in one of two ways, and the
  // toolkit's own copy of the window, the backing store, always ends up with
  // them: the toolkit refills an uncovered part of the window from that copy
  // without painting, so pixels that bypassed it for good would come back as
  // an old frame after any other window passed over the meter.
  // Over X shared memory they go straight to the window, the server reading
  // them where they lie; the store catches up when the window is uncovered
  // (see eventFilter), just before the toolkit refills it.
  // Otherwise they are written into the store directly, which spares every
  // block a posted update, a paint event and a painter, and one flush for
  // the whole block sends only those pixels, in one go.
  // Whatever neither can do exactly (a window no longer on the screen, a
  // store that still has its old size, a scaled screen, an unusual pixel
  // format) goes the toolkit's way: a repaint from the display bitmap.
  const int count = std::exchange(pendingCount_, 0);
  if (count == 0) return;
  const auto repaint = [&] {
    for (int i = 0; i < count; ++i) Image1->update(pending_[i]);
  };
  const ShowPath& path = CurrentShowPath();
  if (!path.exposed) {
    if (!direct_) repaint();
    return;
  }
  const voxa::Bitmap32& bitmap = model_.Image1.Bitmap;
  const QRect inBitmap = QRect(0, 0, bitmap.Width(), bitmap.Height()) & Image1->rect();
  if (direct_) {
    QRect areas[kMaxPending];
    int shown = 0;
    for (int i = 0; i < count; ++i)
      if (const QRect area = pending_[i] & inBitmap; !area.isEmpty()) areas[shown++] = area;
    // Where it cannot, the window goes back to the toolkit's painting, which
    // repaints it whole.
    if (shown > 0) ShowDirectly(path, std::span(areas, size_t(shown)));
    return;
  }
  if (!path.direct) return repaint();
  const QPoint offset = path.offset;
  // The store must be able to take every area, also where it only catches up.
  const QRect inStore = QRect(QPoint(0, 0), path.store).translated(-offset);
  QRect areas[kMaxPending];  // bitmap coordinates
  int shown = 0;
  for (int i = 0; i < count; ++i) {
    const QRect area = pending_[i] & inBitmap;
    if (area.isEmpty()) continue;
    if (!inStore.contains(area)) return repaint();
    areas[shown++] = area;
  }
  if (shown == 0) return;
  if (presenter_ && presenter_->Show(path.window, bitmap, offset, std::span(areas, size_t(shown)))) {
    for (int i = 0; i < shown; ++i) storeBehind_ |= areas[i].translated(offset);
    return;
  }
  // The store flushes only these areas; what it missed before is put in too.
  CatchUpStore();
  QRect targets[kMaxPending];
  QRegion region;
  for (int i = 0; i < shown; ++i) region += targets[i] = areas[i].translated(offset);
  if (!CopyIntoStore(region, targets, shown, offset)) return repaint();
  backingStore()->flush(region, windowHandle());
}

bool Form1Window::CopyIntoStore(const QRegion& region, const QRect* targets, int count, QPoint offset) {
  QBackingStore* store = backingStore();
  store->beginPaint(region);
  QPaintDevice* device = store->paintDevice();
  auto* image = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
  const bool plain = image && image->depth() == 32 && image->devicePixelRatio() == 1 &&
                     QRect(QPoint(0, 0), image->size()).contains(region.boundingRect()) &&
                     (image->format() == QImage::Format_RGB32 ||
                      image->format() == QImage::Format_ARGB32_Premultiplied ||
                      image->format() == QImage::Format_ARGB32);
  if (plain) {
    const voxa::Bitmap32& bitmap = model_.Image1.Bitmap;
    uchar* bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    for (int i = 0; i < count; ++i) {
      const QRect& target = targets[i];
      const QPoint source = target.topLeft() - offset;
      // The display draws every pixel opaque, whatever its alpha byte says.
      for (int y = 0; y < target.height(); ++y) {
        const uint32_t* from = bitmap.Row(source.y() + y) + source.x();
        auto* to = reinterpret_cast<uint32_t*>(bits + (target.top() + y) * stride) + target.left();
        voxa::CopyRunOpaque(to, from, size_t(target.width()));
      }
    }
  }
  store->endPaint();
  return plain;
}

void Form1Window::CatchUpStore() {
  if (storeBehind_.isEmpty()) return;
  const QRect behind = std::exchange(storeBehind_, QRect());
  QBackingStore* store = backingStore();
  const voxa::Bitmap32& bitmap = model_.Image1.Bitmap;
  const QPoint offset = Image1->mapTo(this, QPoint(0, 0));
  // What of it the store and the bitmap still have; a store of another size
  // is repainted whole anyway.
  const QRect inBitmap = (QRect(0, 0, bitmap.Width(), bitmap.Height()) & Image1->rect()).translated(offset);
  const QRect area = behind & inBitmap & QRect(QPoint(0, 0), store && store->handle() ? store->size() : QSize());
  if (area.isEmpty()) return;
  if (!CopyIntoStore(QRegion(area), &area, 1, offset)) Image1->update(area.translated(-offset));
}

bool Form1Window::eventFilter(QObject* watched, QEvent* event) {
  showPath_.known = false;
  if (event->type() == QEvent::Expose && watched == windowHandle()) {
    // The toolkit paints a window that paints on the screen only when it is
    // asked to after the window was mapped, and drops what it was asked
    // before: every exposure repaints the whole window here instead.
    if (direct_) PaintDirectly(QRegion(rect()));
    // Before the toolkit refills the uncovered window from the backing store.
    else CatchUpStore();
  }
  return QWidget::eventFilter(watched, event);
}

void Form1Window::NoteFrameShown() {
  if (firstFrameNoted_) return;
  firstFrameNoted_ = true;
  if (qEnvironmentVariableIsSet("VOXA_REPORT_FIRST_FRAME"))
    std::fprintf(stderr, "voxa: first frame at %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
}

bool Form1Window::event(QEvent* e) {
  // The native window, and with it the window object, can be made anew
  // (a change to borderless does); the store's catching up watches each.
  if (e->type() == QEvent::WinIdChange || e->type() == QEvent::Show)
    if (QWindow* handle = windowHandle()) handle->installEventFilter(this);
  if (e->type() == QEvent::WindowActivate && !activated_) {
    activated_ = true;
    model_.FormActivate();
  }
  showPath_.known = false;
  const bool handled = QWidget::event(e);
  // What the event changed (the store resized for a repaint, say) is looked up anew.
  showPath_.known = false;
  return handled;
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

void Form1Window::paintEvent(QPaintEvent* event) {
  if (direct_) return PaintDirectly(event->region());
  // The picture control covers the client area and paints itself; the form
  // paints only where a drag has made the window larger than the picture,
  // and that redraws the picture as the meter's own window always has.
  // Meanwhile the toolkit is painting into the backing store itself.
  painting_ = true;
  model_.FormPaint();
  painting_ = false;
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
