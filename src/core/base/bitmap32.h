#pragma once
// A 32-bit bitmap with pixels 0xAARRGGBB (blue in the lowest byte), row by
// row from the top, no padding. The core draws into it; a front end shows it.

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

namespace voxa {

class Bitmap32 {
 public:
  Bitmap32() = default;
  Bitmap32(int width, int height) { SetSize(width, height); }
  // A copy keeps its pixels in ordinary memory, wherever the original's are.
  Bitmap32(const Bitmap32&) = default;
  Bitmap32(Bitmap32&&) noexcept = default;
  // Taking another bitmap's pixels is a change like any other: the
  // generation moves past both, so a drawing never mistakes the new pixels
  // for its own.
  Bitmap32& operator=(const Bitmap32& other);
  Bitmap32& operator=(Bitmap32&& other) noexcept;

  // The size asked for, even while the other side is still 0 and no pixels
  // exist (a width set before the height must not be lost).
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return pixels_.empty(); }

  // A new size gives a black opaque bitmap; asking for the size it has
  // changes nothing. Negative sides count as 0. A size whose pixels cannot be
  // allocated leaves the bitmap empty.
  void SetSize(int width, int height);

  // Writes `colour` into columns x1..x2-1 of rows y1..y2-1, clipped.
  void FillRect(int x1, int y1, int x2, int y2, uint32_t colour);
  uint32_t Pixel(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
  uint32_t* Row(int y) {
    Touch();
    return pixels_.data() + size_t(y) * size_t(width_);
  }
  const uint32_t* Row(int y) const { return pixels_.data() + size_t(y) * size_t(width_); }
  const std::pmr::vector<uint32_t>& Pixels() const { return pixels_; }

  // From now on the pixels live in `memory` (which must outlive them), such
  // as memory that a front end shares with whatever shows them; the pixels
  // stay as they are.
  void UseMemory(std::pmr::memory_resource* memory);

  // Changes with every access that may write pixels or change the size, and
  // never comes back to an earlier value for this bitmap, so a drawing can
  // tell whether what it drew last is still there.
  uint64_t Generation() const { return generation_; }
  void Touch() { ++generation_; }

 private:
  std::pmr::vector<uint32_t> pixels_;
  int width_ = 0;
  int height_ = 0;
  uint64_t generation_ = 0;
};

// Pixel runs, written in groups of eight so that the compiler's cheapest
// vectorising turns each group into a few wide stores: the rows a block
// writes have mostly left the cache since the block before, and wide stores
// let many of their lines be fetched at once where single pixels wait line
// by line.
inline void FillRun(uint32_t* __restrict to, size_t count, uint32_t colour) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8)
    for (size_t k = 0; k < 8; ++k) to[i + k] = colour;
  for (; i < count; ++i) to[i] = colour;
}

// Copies a run with every pixel's alpha byte set.
inline void CopyRunOpaque(uint32_t* __restrict to, const uint32_t* __restrict from, size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8)
    for (size_t k = 0; k < 8; ++k) to[i + k] = from[i + k] | 0xFF000000u;
  for (; i < count; ++i) to[i] = from[i] | 0xFF000000u;
}

}  // namespace voxa
