#pragma once
// The window's size from the picture's: the size percentage, the preset
// placements of the meter over the known pictures, and the aspect kept when
// the user drags the frame.

#include <cstdint>
#include <string_view>

#include "core/settings/meter_settings.h"

namespace voxa {

// No window may be asked for more than this on a side, whatever a hand-made
// settings file or a long drag makes of the size percentage.
inline constexpr int64_t kMaxSurfaceSide = 16384;
// The picture size assumed until a picture is loaded.
inline constexpr int32_t kInitialImageWidth = 240;
inline constexpr int32_t kInitialImageHeight = 600;
// The meter's working frame.
inline constexpr int kFrameWidth = 200;
inline constexpr int kFrameHeight = 290;

// `length` scaled by `percent`, truncated, within 0..kMaxSurfaceSide.
int32_t ScaledSide(int64_t length, int64_t percent);

// Pictures whose file names (the part after the last separator, case
// included) carry a fixed meter placement: sets Vpos, Hpos and MeterSize
// when `path` names one.
void ApplyPicturePreset(std::u16string_view path, MeterSettings& settings);

struct WindowSize {
  int32_t pictureWidth, pictureHeight;  // the display bitmap
  int32_t clientWidth, clientHeight;    // the window's client area
  bool operator==(const WindowSize&) const = default;
};
// The sizes for a picture of `imageWidth` x `imageHeight` at the settings'
// percentage; a framed window's client area is 2 pixels narrower.
WindowSize WindowSizeFor(int32_t imageWidth, int32_t imageHeight, const MeterSettings& settings);

struct DraggedSize {
  int32_t percent;        // the new size percentage
  int32_t width, height;  // the display bitmap's new size
  bool operator==(const DraggedSize&) const = default;
};
// A drag of the frame keeps the picture's aspect: the percentage from the
// display bitmap's height, the new size from the client height the window
// had before the drag.
DraggedSize SizeAfterDrag(int32_t bitmapHeight, int32_t clientHeightBefore, int32_t imageWidth,
                          int32_t imageHeight);

}  // namespace voxa
