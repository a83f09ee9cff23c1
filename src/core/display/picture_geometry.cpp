/*
 * Computes window and bitmap sizes from a picture's size and a percentage, and overwrites the
 * meter's placement for pictures recognised by file name. It keeps no state: results are returned
 * or written into the settings passed in.
 */
#include "core/display/picture_geometry.h"

#include <algorithm>

namespace voxa {

namespace {
struct Preset {
  std::u16string_view name;
  int32_t vpos, hpos, meterSize;
};
constexpr Preset kPresets[] = {
    {u"Basic.bmp", 8, 0, 100},
    {u"VOXA.bmp", 100, 0, 100},
    {u"VOXA RADIO.jpg", -68, 0, 50},
};
}  // namespace

int32_t ScaledSide(int64_t length, int64_t percent) {
  // The product is taken in 64 bits, so a 32-bit side and percentage cannot overflow it; 333 at 50
  // gives 166, and a negative result becomes 0.
  return int32_t(std::clamp<int64_t>(length * percent / 100, 0, kMaxSurfaceSide));
}

void ApplyPicturePreset(std::u16string_view path, MeterSettings& settings) {
  const size_t slash = path.find_last_of(u"/\\");
  const std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  for (const Preset& preset : kPresets) {
    if (name == preset.name) {
      settings.Vpos = preset.vpos;
      settings.Hpos = preset.hpos;
      settings.MeterSize = preset.meterSize;
    }
  }
}

WindowSize WindowSizeFor(int32_t imageWidth, int32_t imageHeight, const MeterSettings& settings) {
  const int32_t w = ScaledSide(imageWidth, settings.WindowSizePercent);
  const int32_t h = ScaledSide(imageHeight, settings.WindowSizePercent);
  return {w, h, settings.Borderless ? w : std::max(w - 2, 0), h};
}

DraggedSize SizeAfterDrag(int32_t bitmapHeight, int32_t clientHeightBefore, int32_t imageWidth,
                          int32_t imageHeight) {
  // Needs a nonzero imageHeight. A 450-high bitmap of a 600-high picture gives 75 percent.
  const auto percent = int32_t(int64_t(bitmapHeight) * 100 / imageHeight);
  const int32_t h = int32_t(std::clamp<int64_t>(clientHeightBefore, 0, kMaxSurfaceSide));
  const auto w = int32_t(std::clamp<int64_t>(int64_t(h) * imageWidth / imageHeight, 0, kMaxSurfaceSide));
  return {percent, w, h};
}

}  // namespace voxa
