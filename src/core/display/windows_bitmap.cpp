#include "core/display/windows_bitmap.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/platform/picture_decoder.h"

namespace voxa {
namespace {

// Refused by the memory the decoded picture would need, not by its shape:
// a long panorama and a square photo of the same size cost the same.
bool WithinLimits(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         width * height * 4 <= kMaxPictureBytes;
}

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// One colour channel of a BI_BITFIELDS (or 16-bit 5-5-5) pixel.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  explicit Channel(uint32_t m) : mask(m) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    max = mask >> shift;
  }
  uint32_t Extract(uint32_t pixel) const {
    if (max == 0) return 0;
    const uint64_t v = (pixel & mask) >> shift;
    return uint32_t((v * 255 + max / 2) / max);
  }
};

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

// Run-length coded pixels (8 or 4 bits an index), bottom row first, into
// `image`. Pixels the code skips keep palette entry 0. A code that runs past
// the end of the data ends the picture there; runs past a row's end or the
// top row are dropped.
void DecodeRunLength(const uint8_t* data, int64_t size, int bitCount,
                     const std::vector<uint32_t>& palette, Bitmap32& image) {
  const int64_t width = image.Width(), height = image.Height();
  image.FillRect(0, 0, image.Width(), image.Height(), palette[0]);
  int64_t x = 0, row = 0;  // row 0 is the bottom one
  auto put = [&](uint32_t index) {
    if (row < height && x < width)
      image.Row(int(height - 1 - row))[x] = palette[index];
    ++x;
  };
  int64_t at = 0;
  while (at + 1 < size && row < height) {
    const int count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {  // a run of one index, or for 4 bits two alternating ones
      for (int i = 0; i < count; ++i)
        put(bitCount == 8 ? uint32_t(value) : uint32_t(i % 2 ? value & 0x0F : value >> 4));
    } else if (value == 0) {  // end of the row
      x = 0;
      ++row;
    } else if (value == 1) {  // end of the picture
      return;
    } else if (value == 2) {  // move right and up
      if (at + 1 >= size) return;
      x += data[at];
      row += data[at + 1];
      at += 2;
    } else {  // `value` indices as they are, padded to a 16-bit boundary
      const int64_t bytes = bitCount == 8 ? value : (value + 1) / 2;
      if (at + bytes > size) return;
      for (int i = 0; i < value; ++i)
        put(bitCount == 8 ? uint32_t(data[at + i])
                          : uint32_t(i % 2 ? data[at + i / 2] & 0x0F : data[at + i / 2] >> 4));
      at += (bytes + 1) / 2 * 2;
    }
  }
}

}  // namespace

std::optional<Bitmap32> DecodeWindowsBitmap(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const int64_t size = bytes.size();
  if (size < 18 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  const int64_t pixelOffset = U32(data + 10);
  const int64_t headerSize = U32(data + 14);

  int64_t width = 0, height = 0;
  int bitCount = 0;
  uint32_t compression = kBiRgb;
  int64_t coloursUsed = 0;
  int paletteEntrySize = 4;
  if (headerSize == 12) {  // BITMAPCOREHEADER
    if (size < 14 + 12) return std::nullopt;
    width = U16(data + 18);
    height = U16(data + 20);
    bitCount = U16(data + 24);
    paletteEntrySize = 3;
  } else if (headerSize >= 40 && headerSize <= 1024) {  // BITMAPINFOHEADER and later
    if (size < 14 + headerSize) return std::nullopt;
    width = static_cast<int32_t>(U32(data + 18));
    height = static_cast<int32_t>(U32(data + 22));
    bitCount = U16(data + 28);
    compression = U32(data + 30);
    coloursUsed = U32(data + 46);
  } else {
    return std::nullopt;
  }

  const bool topDown = height < 0;
  height = std::abs(height);
  if (!WithinLimits(width, height)) return std::nullopt;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
      bitCount != 32)
    return std::nullopt;

  int64_t afterHeader = 14 + headerSize;
  uint32_t masks[3] = {0, 0, 0};
  const bool bitfields = compression == kBiBitfields || compression == kBiAlphaBitfields;
  if (bitfields) {
    if (bitCount != 16 && bitCount != 32) return std::nullopt;
    const int64_t maskAt = 14 + 40;
    if (headerSize < 52) {  // the masks follow a plain info header
      afterHeader += compression == kBiAlphaBitfields ? 16 : 12;
      if (afterHeader > size) return std::nullopt;
    }
    for (int i = 0; i < 3; ++i) masks[i] = U32(data + maskAt + 4 * i);
  } else if (compression == kBiRle8 || compression == kBiRle4) {
    // Run-length coding holds 8-bit or 4-bit indices, bottom row first.
    if (bitCount != (compression == kBiRle8 ? 8 : 4) || topDown) return std::nullopt;
  } else if (compression != kBiRgb) {
    return std::nullopt;
  } else if (bitCount == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }

  // The palette: as many entries as the header says (all of them when it
  // says 0), as far as they lie in the file; indices beyond it are black.
  std::vector<uint32_t> palette;
  if (bitCount <= 8) {
    const int64_t full = int64_t(1) << bitCount;
    const int64_t count = coloursUsed == 0 ? full : std::min(coloursUsed, full);
    palette.assign(static_cast<size_t>(full), 0xFF000000u);
    const int64_t paletteEnd = std::min(pixelOffset, size);
    for (int64_t i = 0; i < count; ++i) {
      const int64_t at = afterHeader + i * paletteEntrySize;
      if (at + 3 > paletteEnd) break;
      palette[size_t(i)] =
          0xFF000000u | (uint32_t(data[at + 2]) << 16) | (uint32_t(data[at + 1]) << 8) | data[at];
    }
  }

  const int64_t stride = (width * bitCount + 31) / 32 * 4;
  if (pixelOffset < afterHeader || pixelOffset > size) return std::nullopt;
  const bool runLength = compression == kBiRle8 || compression == kBiRle4;
  if (!runLength && stride * height > size - pixelOffset) return std::nullopt;

  Bitmap32 image(static_cast<int>(width), static_cast<int>(height));
  if (image.Empty()) return std::nullopt;
  if (runLength) {
    DecodeRunLength(data + pixelOffset, size - pixelOffset, bitCount, palette, image);
    return image;
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = data + pixelOffset + row * stride;
    uint32_t* dst = image.Row(int(topDown ? row : height - 1 - row));
    for (int64_t x = 0; x < width; ++x) {
      uint32_t pixel = 0;
      switch (bitCount) {
        case 1: pixel = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: pixel = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F]; break;
        case 8: pixel = palette[src[x]]; break;
        case 16: {
          const uint32_t v = U16(src + 2 * x);
          pixel = 0xFF000000u | (red.Extract(v) << 16) | (green.Extract(v) << 8) | blue.Extract(v);
          break;
        }
        case 24:
          pixel = 0xFF000000u | (uint32_t(src[3 * x + 2]) << 16) |
                  (uint32_t(src[3 * x + 1]) << 8) | src[3 * x];
          break;
        case 32: {
          const uint32_t v = U32(src + 4 * x);
          pixel = bitfields ? 0xFF000000u | (red.Extract(v) << 16) | (green.Extract(v) << 8) |
                                  blue.Extract(v)
                            : 0xFF000000u | v;
          break;
        }
      }
      dst[x] = pixel;
    }
  }
  return image;
}

}  // namespace voxa
