// A bitmap whose pixels live in memory a front end hands it: they stay
// there through new sizes and assignments, and copies do not take it.
#include <gtest/gtest.h>

#include <memory_resource>

#include "core/base/bitmap32.h"

namespace voxa {
namespace {

// Ordinary memory that counts what it has handed out.
class CountingMemory : public std::pmr::memory_resource {
 public:
  std::size_t outstanding = 0;

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    outstanding += bytes;
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
    outstanding -= bytes;
    std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
  }
  bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }
};

TEST(Bitmap32, PixelsInMemoryOfTheFrontEndsStayThereAndCopiesDoNotTakeIt) {
  CountingMemory shared;
  {
    Bitmap32 display(3, 2);
    display.Row(1)[2] = 0xFF123456u;
    const uint64_t before = display.Generation();
    display.UseMemory(&shared);
    EXPECT_EQ(shared.outstanding, 3u * 2u * 4u);
    EXPECT_EQ(display.Pixel(2, 1), 0xFF123456u);
    EXPECT_EQ(display.Pixel(0, 0), 0xFF000000u);
    EXPECT_GT(display.Generation(), before) << "a drawing must not take the moved pixels for its own";

    display.SetSize(4, 4);
    EXPECT_EQ(shared.outstanding, 4u * 4u * 4u) << "a new size is allocated there too";
    const Bitmap32 copy = display;
    EXPECT_EQ(shared.outstanding, 4u * 4u * 4u) << "a copy lives in ordinary memory";
    display = Bitmap32(5, 1);
    EXPECT_GE(shared.outstanding, 5u * 4u) << "assigned pixels come into its memory";
    EXPECT_EQ(display.Pixel(4, 0), 0xFF000000u);
  }
  EXPECT_EQ(shared.outstanding, 0u);
}

}  // namespace
}  // namespace voxa
