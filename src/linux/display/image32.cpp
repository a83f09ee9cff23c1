#include "display/image32.h"

#include <QMouseEvent>
#include <QPainter>

TImage32::TImage32(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setObjectName(QStringLiteral("Image1"));
}

void TImage32::Changed(const QRect& area) { update(area); }
void TImage32::Changed() { update(); }

void TImage32::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Painting only reads the bitmap: a write access would tell the meter that
  // someone drew over it.
  const TBitmap32& bitmap = bitmap_;
  const QRegion area = event->region();
  const QRect shown = bitmap.Empty() ? QRect() : QRect(0, 0, bitmap.Width(), bitmap.Height());
  for (const QRect& part : area - QRegion(shown)) painter.fillRect(part, Qt::black);
  for (const QRect& part : area & QRegion(shown)) painter.drawImage(part.topLeft(), bitmap.Image(), part);
}

void TImage32::mousePressEvent(QMouseEvent* event) { Q_EMIT MouseDown(event->button()); }
