// The main window's frame, key colour, caption, position, attachment to a
// target window, and stacking.
#include "shell/placement.h"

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
  Form1->keyMask.Reset(MeterSettings.Borderless);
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
  if (!Form1 || !Form1->keyMask.On() || !Form1->Image1) return;
  Form1->keyMask.Update(*Form1, std::as_const(Form1->Image1->Bitmap()).Image(), changed);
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
