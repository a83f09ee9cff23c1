/*
 * Scales by mapping each target pixel back to one source pixel, rounding down.
 */
#include "core/platform/picture_decoder.h"

namespace voxa {

std::optional<Bitmap32> PictureDecoder::Stretch(const Bitmap32& picture, int width, int height) {
  if (picture.Empty() || width <= 0 || height <= 0) return std::nullopt;
  Bitmap32 stretched(width, height);
  for (int y = 0; y < height; ++y) {
    // 64-bit because 65535 * 65535 overflows an int. Stretching 2 rows to 4 reads 0, 0, 1, 1.
    const uint32_t* from = picture.Row(int(int64_t(y) * picture.Height() / height));
    uint32_t* to = stretched.Row(y);
    for (int x = 0; x < width; ++x) to[x] = from[int64_t(x) * picture.Width() / width] | 0xFF000000u;
  }
  return stretched;
}

}  // namespace voxa
