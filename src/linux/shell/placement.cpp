// The main window's frame, key colour, caption, position, attachment to a
// target window, and stacking.
#include "shell/placement.h"

#include <QBitmap>
#include <QImage>
#include <QRegion>
#include <QShowEvent>
#include <QWindow>

#include "core/display/placement.h"
#include "display/image32.h"
#include "platform/core_bridge.h"
#include "platform/platform.h"
#include "platform/window_system.h"
#include "settings/meter_settings.h"
#include "shell/form1.h"
#include "shell/globals.h"

namespace {

using voxa::kKeyColour;

// The shape reaches past any size the window can take, so growing the window
// never hides its new edge; only the key pixels are cut out.
const QRect kWholeWindow(0, 0, 32767, 32767);

void ResetKeyBits(const QSize& size) {
  Form1->keyMask.region = QRegion();
  if (size.isEmpty()) {
    Form1->keyMask.bits = QImage();
    return;
  }
  Form1->keyMask.bits = QImage(size, QImage::Format_MonoLSB);
  Form1->keyMask.bits.setColorCount(2);
  Form1->keyMask.bits.setColor(0, 0xFFFFFFFFu);  // colour0
  Form1->keyMask.bits.setColor(1, 0xFF000000u);  // colour1
  Form1->keyMask.bits.fill(0);
}

// Brings the bits of `area` up to date with `image`; true when any changed.
// Only red, green and blue count: the bitmap's alpha byte is not shown.
bool RefreshKeyBits(const QImage& image, const QRect& area) {
  bool changed = false;
  const int firstByte = area.left() >> 3, lastByte = area.right() >> 3;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* pixels = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    uchar* bits = Form1->keyMask.bits.scanLine(y);
    // Most rows hold no key colour before or after: one quick look each.
    bool anyKey = false;
    for (int x = area.left(); x <= area.right(); ++x) anyKey |= (pixels[x] & 0x00FFFFFFu) == kKeyColour;
    bool anyHeld = false;
    for (int b = firstByte; b <= lastByte; ++b) anyHeld |= bits[b] != 0;
    if (!anyKey && !anyHeld) continue;
    for (int x = area.left(); x <= area.right(); ++x) {
      const bool key = (pixels[x] & 0x00FFFFFFu) == kKeyColour;
      const uchar bit = uchar(1u << (x & 7));
      if (key != bool(bits[x >> 3] & bit)) {
        bits[x >> 3] ^= bit;
        changed = true;
      }
    }
  }
  return changed;
}

void ApplyKeyMask() {
  if (Form1->keyMask.region.isEmpty())
    Form1->clearMask();
  else
    Form1->setMask(QRegion(kWholeWindow) - Form1->keyMask.region);
}

// Left and top name the corner of the frame. The window is about to be mapped
// and Qt knows no frame yet, so a plain move would put the client area there;
// the window's frame position keeps the corner right.
void MoveOuterCorner(const QPoint& at) {
  Form1->move(at);
  if (QWindow* handle = Form1->windowHandle()) handle->setFramePosition(at);
}

QString CaptionText() { return Q(voxa::CaptionText(MeterSettings)); }

}  // namespace

void ApplyFrame() {
  Form1->keyMask.on = MeterSettings.Borderless;
  ResetKeyBits(QSize());
  if (MeterSettings.Borderless) Form1->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  Form1->clearMask();
}

void UpdateCaption() { Form1->setWindowTitle(CaptionText()); }

void AttachToTargetWindow() {
  const std::optional<voxa::Point> corner =
      voxa::TargetCorner(CoreWindows(), {U(TargetWindowTitle), TargetOffsetX, TargetOffsetY});
  if (!corner) return;
  MeterSettings.FormLeft = corner->x;
  MeterSettings.FormTop = corner->y;
  // This runs for every capture buffer: a still target must cost no move.
  if (Form1->x() != MeterSettings.FormLeft) Form1->move(MeterSettings.FormLeft, Form1->y());
  if (Form1->y() != MeterSettings.FormTop) Form1->move(Form1->x(), MeterSettings.FormTop);
}

void ApplyStacking() {
  // The meter finds itself by the caption UpdateCaption gave it.
  voxa::ApplyStacking(CoreWindows(), MeterSettings);
}

void NormalizeTopMosts() { Windows().NormalizeTopMosts(); }
void RestoreTopMosts() { Windows().RestoreTopMosts(); }

void UpdateKeyColourMask(const QRect& changed) {
  if (!Form1->keyMask.on || !Form1 || !Form1->Image1) return;
  const QImage& image = std::as_const(Form1->Image1->Bitmap()).Image();
  QRect area = changed;
  bool dirty = false;
  if (Form1->keyMask.bits.size() != image.size()) {
    // A new size means a new picture: every pixel is new.
    dirty = !Form1->keyMask.region.isEmpty();
    ResetKeyBits(image.size());
    area = image.rect();
  }
  area &= image.rect();
  if (!area.isEmpty() && image.depth() == 32 && RefreshKeyBits(image, area)) {
    const QRegion fresh = QRegion(QBitmap::fromImage(Form1->keyMask.bits.copy(area))).translated(area.topLeft());
    Form1->keyMask.region = (Form1->keyMask.region - QRegion(area)) | fresh;
    dirty = true;
  }
  if (dirty) ApplyKeyMask();
}

void TForm1::FormShow() {
  ApplyStacking();
  MoveOuterCorner(QPoint(x(), MeterSettings.FormTop));
  MoveOuterCorner(QPoint(MeterSettings.FormLeft, y()));
}

void TForm1::showEvent(QShowEvent* event) {
  // Only the program's own showing runs the handler, not the window system's
  // (a restore from the task bar).
  if (!event->spontaneous()) FormShow();
  QWidget::showEvent(event);
}
