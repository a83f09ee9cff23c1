#pragma once
// Pictures other than Windows bitmaps, JPEG above all, decoded by the
// system's own decoders (WIC) at full size into opaque 32-bit pixels
// 0xFFRRGGBB. Windows bitmaps stay with the program's own reader.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // row after row, top row first
};

// The same bounds the Linux readers keep, so that a broken or hostile file
// costs neither a crash nor a huge allocation: at most 1 GiB of pixels and
// 65535 pixels a side.
inline constexpr int64_t kMaxPixels = (int64_t(1) << 30) / 4;
inline constexpr int kMaxSide = 65535;

// Frame 0 of the picture file at `path`, or nothing when the system cannot
// read or decode it, or it is larger than the bounds above.
std::optional<Picture> DecodePictureFile(const std::wstring& path);

}  // namespace win
