#pragma once
// The program's own reader of Windows bitmaps ("BM" files), the same on
// every platform: 1, 4, 8, 16, 24 and 32 bits a pixel, palettes, bit-field
// masks, run-length coding, bottom-up and top-down rows. Pictures beyond the
// limits of picture_decoder.h are refused before anything is allocated.

#include <optional>
#include <string_view>

#include "core/base/bitmap32.h"

namespace voxa {

// Opaque pixels, or nothing when `bytes` is no Windows bitmap this reader
// knows or the picture is larger than the limits.
std::optional<Bitmap32> DecodeWindowsBitmap(std::string_view bytes);

}  // namespace voxa
