#pragma once
// The main window as a view of the core's TForm1: a Qt window whose picture
// control paints the model's display bitmap (or which, where the X server
// reads the bitmap's memory, puts the bitmap on the screen itself), and which
// hands the window's events (show, close, key release, paint, the user's
// resize, the first activation, mouse presses on the picture) to the model's
// handlers. What the model changes comes back through Form1View and, for
// moves and changed pixels, through the window system, which reaches it as
// its MainWindow.

#include <QWidget>
#include <span>

#include "core/forms/form1.h"
#include "platform/main_window.h"
#include "shell/key_colour_mask.h"

class X11ShmPresenter;
class Form1Window;

// The picture control, Image1: the model's display bitmap pixel for pixel
// from its top-left corner over a black background; a mouse press goes to
// the model's handler.
class Form1Picture : public QWidget {
  Q_OBJECT
 public:
  Form1Picture(Form1Window* window, voxa::TForm1& model);
  voxa::Bitmap32& Bitmap() { return model_.Image1.Bitmap; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  Form1Window& window_;
  voxa::TForm1& model_;
};

class Form1Window : public QWidget, public voxa::Form1View, public MainWindow {
  Q_OBJECT
 public:
  explicit Form1Window(voxa::TForm1& model);
  voxa::TForm1& Model() { return model_; }
  QWidget* Picture() const { return Image1; }

  // Form1View
  void SetBorderless(bool borderless) override;
  void SetCaption(const std::u16string& caption) override;
  void SetClientSize(int width, int height) override;
  void SetPictureSize(int width, int height) override;

  // MainWindow, for the window system: the outer corner, moving it, the
  // see-through pixels, and showing a changed area of the display bitmap.
  QWidget* Widget() override { return this; }
  voxa::Point Corner() const override { return {x(), y()}; }
  void MoveCorner(voxa::Point at) override;
  void SetSeeThrough(bool on) override;
  void ShowArea(const voxa::Rect& area) override;
  const KeyColourMask& KeyMask() const { return keyMask_; }
  // Where the X server can read our memory, the window is painted straight
  // from the display bitmap through it, and the toolkit keeps no copy of the
  // window (see SetDirect).
  void UsePresenter(X11ShmPresenter* presenter);
  bool PaintsDirectly() const { return direct_; }
  // Paints `region` of the window (window coordinates) straight from the
  // display bitmap, black beyond it, after the model's paint handler.
  void PaintDirectly(const QRegion& region);
  QPaintEngine* paintEngine() const override;

  // With VOXA_REPORT_FIRST_FRAME set, the first meter frame drawn is reported
  // on standard error as "voxa: first frame at <ms since the epoch>", so that
  // a benchmark can time the start-up from outside. main has the wave input
  // call it once the first block has been handled.
  void NoteFrameShown();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  voxa::TForm1& model_;

 public:
  Form1Picture* const Image1;

 private:
  KeyColourMask keyMask_;
  // Sends the changed areas that wait in pending_ to the screen, over X
  // shared memory or through the backing store, or has the toolkit repaint
  // them.
  void FlushShown();
  // Copies `count` areas (window coordinates; `region` is all of them) of
  // the display bitmap into the backing store; false if the store is not a
  // plain image of the window.
  bool CopyIntoStore(const QRegion& region, const QRect* targets, int count, QPoint offset);
  // Brings the areas put on the screen past the backing store into it.
  void CatchUpStore();
  // Painting straight from the display bitmap: the toolkit sends its paint
  // events with no painter and keeps no copy of the window (the backing
  // store, as large as the window again), and every pixel reaches the
  // window over X shared memory. Where that fails (a bitmap the server
  // cannot read, a window of other pixels, a scaled screen), the window goes
  // back to the toolkit's painting for good.
  void SetDirect(bool on);
  struct ShowPath;
  // Shows `areas` (bitmap coordinates) directly; false, having gone back to
  // the toolkit's painting, where it cannot.
  bool ShowDirectly(const ShowPath& path, std::span<const QRect> areas);
  // What showing a block needs to know of the window, looked up once and
  // kept while nothing happens to it: every change to these (exposure, a
  // move or resize, a new native window, a store resized for a repaint, a
  // screen of another scale) arrives as an event to the window, its native
  // window or the picture, and any event there drops what is kept. A block
  // then asks the toolkit nothing.
  struct ShowPath {
    bool known = false;
    bool exposed = false;  // the native window is on the screen
    bool unscaled = false;  // the screen shows the window's pixels one to one
    bool direct = false;    // the store is an unscaled image the areas can go to
    uint32_t window = 0;
    QPoint offset;  // the picture's corner in the window
    QSize store;
  };
  const ShowPath& CurrentShowPath();
  ShowPath showPath_;
  X11ShmPresenter* presenter_ = nullptr;
  bool direct_ = false;
  // The bounds of what the presenter put on the screen and the backing store
  // does not hold yet (window coordinates).
  QRect storeBehind_;
  // Changed areas of the display bitmap (bitmap coordinates) not shown yet.
  static constexpr int kMaxPending = 8;
  QRect pending_[kMaxPending];
  int pendingCount_ = 0;
  // Inside the window's paint event, where the toolkit paints the store.
  bool painting_ = false;
  // FormActivate runs once, at the first focus after the window is shown.
  bool activated_ = false;
  // The first meter frame has been reported (see NoteFrameShown).
  bool firstFrameNoted_ = false;
};
