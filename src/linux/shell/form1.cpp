/*
 * Builds the main window with its picture control and routes its events. Wave-input events go to
 * the buffer and device handlers and end there; the rest reach QWidget, the first activation
 * running FormActivate on the way.
 */
#include "shell/form1.h"

#include <QEvent>

#include "display/image32.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() : QWidget(nullptr) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("VOXA"));
  // A sizeable frame whose caption bar carries the system menu and the close
  // box, no minimise or maximise box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setAutoFillBackground(true);
  QPalette p = palette();
  // The black background shows wherever the picture does not reach: at first 195 pixels to its
  // right and 134 below.
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
  move(788, 196);
  resize(302, 379);
  Image1 = new TImage32(this);
  Image1->setGeometry(0, 0, 107, 245);
  connect(Image1, &TImage32::MouseDown, this, [this](Qt::MouseButton b) { Image1MouseDown(b); });
}

void TForm1::SetClientSize(int width, int height) { resize(width, height); }

bool TForm1::event(QEvent* e) {
  if (e->type() == WimDataEvent::Type()) {
    auto* wim = static_cast<WimDataEvent*>(e);
    MMWimData(wim->device, wim->header);
    return true;
  }
  if (e->type() == WimDeviceEvent::Type()) {
    auto* moved = static_cast<WimDeviceEvent*>(e);
    MMWimDevice(moved->device, moved->number);
    return true;
  }
  if (e->type() == QEvent::WindowActivate && !activated) {
    // Set before the call, so another activation arriving while FormActivate runs does not start
    // it again.
    activated = true;
    FormActivate();
  }
  return QWidget::event(e);
}
