#include "core/base/bitmap32.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace voxa {

Bitmap32& Bitmap32::operator=(const Bitmap32& other) {
  if (this == &other) return *this;
  pixels_ = other.pixels_;
  width_ = other.width_;
  height_ = other.height_;
  generation_ = std::max(generation_, other.generation_) + 1;
  return *this;
}

Bitmap32& Bitmap32::operator=(Bitmap32&& other) noexcept {
  if (this == &other) return *this;
  pixels_ = std::move(other.pixels_);
  width_ = other.width_;
  height_ = other.height_;
  generation_ = std::max(generation_, other.generation_) + 1;
  return *this;
}

void Bitmap32::UseMemory(std::pmr::memory_resource* memory) {
  std::pmr::vector<uint32_t> moved(memory);
  try {
    moved.assign(pixels_.begin(), pixels_.end());
  } catch (const std::bad_alloc&) {
    // Where the new memory has no room, the bitmap starts empty there.
    width_ = height_ = 0;
    moved.clear();
  }
  // A vector keeps the memory it was made with: a new one takes its place.
  std::destroy_at(&pixels_);
  std::construct_at(&pixels_, std::move(moved));
  Touch();
}

void Bitmap32::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  Touch();
  width_ = width;
  height_ = height;
  pixels_.clear();
  pixels_.shrink_to_fit();
  if (width == 0 || height == 0) return;
  try {
    pixels_.assign(size_t(width) * size_t(height), 0xFF000000u);
  } catch (const std::bad_alloc&) {
    // Out of memory: an empty bitmap draws nothing, which beats a crash.
    width_ = height_ = 0;
  }
}

void Bitmap32::FillRect(int x1, int y1, int x2, int y2, uint32_t colour) {
  if (pixels_.empty()) return;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, width_);
  y2 = std::min(y2, height_);
  if (x1 >= x2 || y1 >= y2) return;
  // One change for the whole rectangle, and plain row pointers: the rows
  // fill as straight runs of stores.
  Touch();
  const size_t width = size_t(width_), count = size_t(x2 - x1);
  uint32_t* row = pixels_.data() + size_t(y1) * width + size_t(x1);
  for (int y = y1; y < y2; ++y, row += width) FillRun(row, count, colour);
}

}  // namespace voxa
