// The background picture, the window's size and the showing of the picture.
#include "display/background.h"

#include <QPaintEvent>
#include <QResizeEvent>
#include <algorithm>

#include "core/display/picture_geometry.h"
#include "display/image32.h"
#include "platform/core_bridge.h"
#include "platform/picture_file.h"
#include "platform/platform.h"
#include "platform/user_interface.h"
#include "settings/meter_settings.h"
#include "shell/form1.h"
#include "shell/globals.h"
#include "shell/placement.h"

TBitmap32 FrameBitmap;
TBitmap32 BackgroundBitmap;
int32_t ImageWidth = 240;
int32_t ImageHeight = 600;

namespace {

const QString kPictureErrorCaption = QStringLiteral(" VOXA Meter Error");

}  // namespace

void LoadBackground(const QString& path) {
  const QString file = picture::ResolveFile(path);
  if (file.isEmpty()) {
    UseDefaultBackground(path);
    return;
  }
  // Any ".JPG" in the path picks the JPEG decoder, a folder name included.
  const bool jpeg = path.toUpper().contains(QStringLiteral(".JPG"));
  const std::optional<QImage> picture =
      jpeg ? picture::LoadJpegFile(file) : picture::LoadPictureFile(file);
  if (picture)
    BackgroundBitmap.Assign(*picture);
  else
    UseDefaultBackground(path);
  MeterSettings.GraphicPath = U(path);
  ImageWidth = BackgroundBitmap.Width();
  ImageHeight = BackgroundBitmap.Height();
  MeterSettings.Vertical = true;
  ApplyWindowGeometry();
  ShowBackground();
}

void ReloadBackground() {
  LoadBackground(Q(MeterSettings.GraphicPath));
  UpdateCaption();
}

void ApplyWindowGeometry() {
  AttachToTargetWindow();
  voxa::ApplyPicturePreset(MeterSettings.GraphicPath, MeterSettings);
  // Our own resizing must not run the resize handler. Restore the state we
  // found: the mouse command keeps the handler detached for its whole run,
  // also while the dialog's handlers re-apply the geometry.
  const bool wasAttached = Form1->canResizeAttached;
  Form1->canResizeAttached = false;
  const voxa::WindowSize size = voxa::WindowSizeFor(ImageWidth, ImageHeight, MeterSettings);
  Form1->Image1->resize(size.pictureWidth, size.pictureHeight);
  Form1->Image1->Bitmap().SetSize(size.pictureWidth, size.pictureHeight);
  Form1->SetClientSize(size.clientWidth, size.clientHeight);
  Form1->canResizeAttached = wasAttached;
  FrameBitmap.SetWidth(voxa::kFrameWidth);
  FrameBitmap.SetHeight(voxa::kFrameHeight);
}

void ShowBackground() {
  TBitmap32& target = Form1->Image1->Bitmap();
  if (target.Empty() || BackgroundBitmap.Empty()) return;
  QRect changed;
  if (MeterSettings.WindowSizePercent == 100) {
    // One to one from the top-left corner; what the picture does not reach
    // keeps its pixels.
    const int w = std::min(target.Width(), BackgroundBitmap.Width());
    const int h = std::min(target.Height(), BackgroundBitmap.Height());
    for (int y = 0; y < h; ++y)
      std::copy_n(BackgroundBitmap.Row(y), w, target.Row(y));
    changed = QRect(0, 0, w, h);
  } else {
    const QImage stretched =
        BackgroundBitmap.Image().scaled(target.Width(), target.Height(), Qt::IgnoreAspectRatio,
                                        Qt::SmoothTransformation);
    if (stretched.size() != QSize(target.Width(), target.Height())) return;
    const QImage opaque = stretched.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < target.Height(); ++y)
      std::copy_n(reinterpret_cast<const uint32_t*>(opaque.constScanLine(y)), target.Width(),
                  target.Row(y));
    changed = QRect(0, 0, target.Width(), target.Height());
  }
  Form1->Image1->Changed(changed);
  UpdateKeyColourMask(changed);
}

void UseDefaultBackground(const QString& failedPath) {
  UI().MessageBox(QStringLiteral("Error in the background image file, or file not found.\n\r\n\r"
                                 "The default image will be used."),
                  kPictureErrorCaption);
  const QString defaultPath = ExeFolder + QStringLiteral("Graphic.bmp");
  if (failedPath == defaultPath) return;
  if (!picture::ResolveFile(defaultPath).isEmpty()) {
    LoadBackground(defaultPath);
    MeterSettings.GraphicPath = U(defaultPath);
    MeterSettings.WindowSizePercent = 100;
    ImageWidth = 512;
    ImageHeight = 512;
    MeterSettings.Vertical = true;
    return;
  }
  UI().MessageBox(QStringLiteral("Default Image ") + ExeFolder +
                      QStringLiteral("Graphic.bmp file not found.\n\r\n\rThe program will close."),
                  kPictureErrorCaption);
  UI().EndProcess();
}

void TForm1::FormCanResize(int clientHeightBefore, int&, int&, bool&) {
  if (MeterSettings.Borderless) return;
  // A picture that failed to load leaves no height to keep the aspect by.
  if (ImageHeight <= 0) return;
  TBitmap32& bitmap = Image1->Bitmap();
  const voxa::DraggedSize dragged = voxa::SizeAfterDrag(
      bitmap.Height(), clientHeightBefore, ImageWidth, ImageHeight);
  MeterSettings.WindowSizePercent = dragged.percent;
  bitmap.SetSize(dragged.width, dragged.height);
  Image1->resize(bitmap.Width(), bitmap.Height());
  ShowBackground();
}

void TForm1::FormPaint() { ShowBackground(); }

void TForm1::paintEvent(QPaintEvent*) {
  // Image1 covers the client area and paints itself; the form paints only
  // where a drag has made the window larger than the picture, and that
  // redraws the picture as the meter's own window always has.
  FormPaint();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only a resize the user makes reaches the window system's event queue
  // (spontaneous); the program's own resizing arrives directly and is left
  // alone, as are resizes while the program has detached the handler.
  if (!event->spontaneous() || !canResizeAttached || !event->oldSize().isValid()) return;
  int newWidth = event->size().width();
  int newHeight = event->size().height();
  bool resize = true;
  // The resize handler works one event behind the user's drag: from the
  // client height before it.
  FormCanResize(event->oldSize().height(), newWidth, newHeight, resize);
}
