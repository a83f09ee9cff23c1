// The core's Windows-bitmap reader on hand-built files: every depth the
// program meets, bottom-up and top-down rows, run-length coding, and the
// files it must refuse without reading past the end or allocating much.
#include "core/display/windows_bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voxa {
namespace {

// Numbers in a bitmap file are little-endian, so the lowest byte goes first: 54 in four bytes is
// 36 00 00 00.
void Put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char(value >> (8 * i) & 0xFF));
}

// "BM", a 40-byte info header, `extra` (masks, palette), then `pixels`.
std::string Bmp(int width, int height, int bitCount, uint32_t compression, const std::string& extra,
                const std::string& pixels, uint32_t coloursUsed = 0) {
  std::string f = "BM";
  Put(f, uint32_t(54 + extra.size() + pixels.size()), 4);
  Put(f, 0, 4);
  // The pixel offset is 14 bytes of file header plus 40 of info header plus the masks or palette.
  // It has to grow with `extra`, or the decoder would take palette bytes for pixels.
  Put(f, uint32_t(54 + extra.size()), 4);
  Put(f, 40, 4);
  Put(f, uint32_t(width), 4);
  // A negative height means that the top row comes first. The cast keeps its two's complement
  // bits, so -1 is stored as FF FF FF FF.
  Put(f, uint32_t(height), 4);
  Put(f, 1, 2);
  Put(f, uint32_t(bitCount), 2);
  Put(f, compression, 4);
  Put(f, uint32_t(pixels.size()), 4);
  Put(f, 0, 8);
  Put(f, coloursUsed, 4);
  Put(f, 0, 4);
  return f + extra + pixels;
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(char(b));
  return s;
}

std::vector<uint32_t> Pixels(const Bitmap32& b) { return {b.Pixels().begin(), b.Pixels().end()}; }

TEST(WindowsBitmap, ReadsEachDepthAndRowOrder) {
  const uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, K = 0xFF000000, W = 0xFFFFFFFF;
  // Palette entries are blue, green, red and an unused byte, so 0, 0, 255, 0 is red. Indexes 0, 1
  // and 2 stand for R, G and B in the rows below.
  const std::string palette = Bytes({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0});  // red, green, blue
  struct Case {
    const char* name;
    std::string file;
    int width, height;
    // The expected pixels run from the top row down whatever the file's order. In the first case
    // the file starts with white, black and two bytes of padding (6 bytes rounded up to 8), and
    // that row ends up last. In the one-bit case 0xA0 starts with the bits 101, giving G, R, G.
    std::vector<uint32_t> topFirst;
  } cases[] = {
      {"24 bits, bottom row first",
       Bmp(2, 2, 24, 0, "", Bytes({255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0})),
       2, 2, {G, R, W, K}},
      {"8 bits, top row first", Bmp(3, -1, 8, 0, palette, Bytes({2, 1, 0, 0})), 3, 1, {B, G, R}},
      {"an index beyond a short palette is black",
       Bmp(2, 1, 8, 0, palette.substr(0, 4), Bytes({0, 1, 0, 0}), 1), 2, 1, {R, K}},
      {"1 bit", Bmp(3, 1, 1, 0, palette.substr(0, 8), Bytes({0xA0, 0, 0, 0})), 3, 1, {G, R, G}},
      {"4 bits", Bmp(3, 1, 4, 0, palette, Bytes({0x21, 0x00, 0, 0})), 3, 1, {B, G, R}},
      {"16 bits, 5-5-5", Bmp(2, 1, 16, 0, "", Bytes({0x00, 0x7C, 0x1F, 0x00})), 2, 1, {R, B}},
      {"16 bits, 5-6-5 masks",
       Bmp(2, 1, 16, 3, Bytes({0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}),
           Bytes({0xE0, 0x07, 0x00, 0xF8})),
       2, 1, {G, R}},
      {"32 bits", Bmp(1, 1, 32, 0, "", Bytes({0x56, 0x34, 0x12, 0x00})), 1, 1, {0xFF123456}},
      {"run-length, 8 bits: runs, a literal, end of row and picture",
       Bmp(3, 2, 8, 1, palette, Bytes({3, 1, 0, 0, 0, 3, 2, 0, 1, 0, 0, 1})), 3, 2,
       {B, R, G, G, G, G}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bitmap = DecodeWindowsBitmap(c.file);
    // A refused file stops the test here, before the result is dereferenced.
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Width(), c.width);
    EXPECT_EQ(bitmap->Height(), c.height);
    EXPECT_EQ(Pixels(*bitmap), c.topFirst);
  }
}

TEST(WindowsBitmap, RefusesWhatItCannotReadWithinTheLimits) {
  const std::string row = Bytes({0, 0, 0, 0});
  const std::string good = Bmp(1, 1, 24, 0, "", row);
  // The base file has to decode, otherwise the refusals below would prove nothing about the one
  // thing each of them changes.
  ASSERT_TRUE(DecodeWindowsBitmap(good));
  struct Case {
    const char* name;
    // The good file has 58 bytes: 54 of headers and one row of 3 bytes padded to 4. Cutting at 30
    // ends inside the info header, and dropping one byte removes mere padding, yet the file must
    // be refused. 65535 x 65535 pixels at 4 bytes would need about 16 GiB.
    std::string file;
  } cases[] = {
      {"not BM", "XM" + good.substr(2)},
      {"cut in the header", good.substr(0, 30)},
      {"rows cut short", good.substr(0, good.size() - 1)},
      {"no width", Bmp(0, 1, 24, 0, "", row)},
      {"wider than a JPEG can be", Bmp(65536, 1, 24, 0, "", row)},
      {"more than 1 GiB of pixels", Bmp(65535, 65535, 24, 0, "", row)},
      {"an unknown depth", Bmp(1, 1, 7, 0, "", row)},
      {"run-length coding top-down", Bmp(1, -1, 8, 1, "", Bytes({1, 0, 0, 1}))},
      {"an unknown coding", Bmp(1, 1, 24, 9, "", row)},
      {"empty", ""},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodeWindowsBitmap(c.file)) << c.name;
}

}  // namespace
}  // namespace voxa
