#include "shell/key_colour_mask.h"

#include <QBitmap>
#include <QWidget>

#include "core/display/placement.h"

namespace {

// The shape reaches past any size the window can take, so growing the window
// never hides its new edge; only the key pixels are cut out.
const QRect kWholeWindow(0, 0, 32767, 32767);

}  // namespace

void KeyColourMask::Reset(bool on) {
  on_ = on;
  ResetBits(QSize());
}

void KeyColourMask::ResetBits(const QSize& size) {
  region_ = QRegion();
  if (size.isEmpty()) {
    bits_ = QImage();
    return;
  }
  bits_ = QImage(size, QImage::Format_MonoLSB);
  bits_.setColorCount(2);
  bits_.setColor(0, 0xFFFFFFFFu);  // colour0
  bits_.setColor(1, 0xFF000000u);  // colour1
  bits_.fill(0);
}

// Brings the bits of `area` up to date with `image`; true when any changed.
// Only red, green and blue count: the bitmap's alpha byte is not shown.
bool KeyColourMask::RefreshBits(const QImage& image, const QRect& area) {
  using voxa::kKeyColour;
  bool changed = false;
  const int firstByte = area.left() >> 3, lastByte = area.right() >> 3;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* pixels = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    uchar* bits = bits_.scanLine(y);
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

void KeyColourMask::Update(QWidget& window, const QImage& image, const QRect& changed) {
  if (!on_) return;
  QRect area = changed;
  bool dirty = false;
  if (bits_.size() != image.size()) {
    // A new size means a new picture: every pixel is new.
    dirty = !region_.isEmpty();
    ResetBits(image.size());
    area = image.rect();
  }
  area &= image.rect();
  if (!area.isEmpty() && image.depth() == 32 && RefreshBits(image, area)) {
    const QRegion fresh = QRegion(QBitmap::fromImage(bits_.copy(area))).translated(area.topLeft());
    region_ = (region_ - QRegion(area)) | fresh;
    dirty = true;
  }
  if (!dirty) return;
  if (region_.isEmpty())
    window.clearMask();
  else
    window.setMask(QRegion(kWholeWindow) - region_);
}
