/*
 * Requests repaints of changed areas, paints them from bitmap_ and passes mouse presses on as a
 * signal.
 */
#include "display/image32.h"

#include <QMouseEvent>
#include <QPainter>

TImage32::TImage32(QWidget* parent) : QWidget(parent) {
  // Qt then skips erasing the background, so paintEvent must cover the whole area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setObjectName(QStringLiteral("Image1"));
}

void TImage32::Changed(const QRect& area) { update(area); }
void TImage32::Changed() { update(); }

void TImage32::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  painter.fillRect(area, Qt::black);
  if (!bitmap_.Empty()) painter.drawImage(area.topLeft(), bitmap_.Image(), area);
}

void TImage32::mousePressEvent(QMouseEvent* event) { Q_EMIT MouseDown(event->button()); }
