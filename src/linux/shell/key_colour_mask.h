#pragma once
// The see-through pixels of a borderless main window. Without a compositor a
// translucent window shows black, so the pixels of the key colour are cut out
// of the window's shape instead. One bit per display pixel remembers which
// are key-coloured, so a change that leaves them as they were costs no new
// shape.

#include <QImage>
#include <QRect>
#include <QRegion>

class QWidget;

class KeyColourMask {
 public:
  // Starts over with no key pixels known; the window's shape is the caller's.
  void Reset(bool on);
  bool On() const { return on_; }
  // Pixels of `image`, the window's display bitmap drawn from its client
  // area's top-left corner, may have changed in `changed` (bitmap
  // coordinates): renews `window`'s shape where needed. Does nothing while
  // off.
  void Update(QWidget& window, const QImage& image, const QRect& changed);

 private:
  void ResetBits(const QSize& size);
  bool RefreshBits(const QImage& image, const QRect& area);

  bool on_ = false;
  QImage bits_;     // Format_MonoLSB, bit 1 (colour1) = key-coloured
  QRegion region_;  // those pixels, in window coordinates
};
