#pragma once
// The picture control that fills the main window: shows its bitmap pixel for
// pixel from its top-left corner over a black background, and repaints just
// the area that changed.

#include <QWidget>

#include "platform/bitmap32.h"

class TImage32 : public QWidget {
  Q_OBJECT
 public:
  explicit TImage32(QWidget* parent);
  TBitmap32& Bitmap() { return bitmap_; }
  const TBitmap32& Bitmap() const { return bitmap_; }
  // Repaints the given area of the bitmap at once.
  void Changed(const QRect& area);
  void Changed();

 Q_SIGNALS:
  void MouseDown(Qt::MouseButton button);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TBitmap32 bitmap_;
};
