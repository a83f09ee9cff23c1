// Pictures through the system's decoders (WIC) under wine, held against
// pixels known in advance and against the same JPEG decoded on Linux.
#include "windows/wic_picture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "windows/wide_text.h"

using namespace win;

namespace {

// A path of the Linux build as wine sees it: on drive Z.
std::wstring FromLinux(const char* path) {
  std::wstring p = L"Z:" + Widen(path);
  for (wchar_t& c : p)
    if (c == L'/') c = L'\\';
  return p;
}

std::vector<unsigned char> ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(WicPicture, DecodesALosslessPictureToItsExactOpaquePixels) {
  // known.ppm, converted to PNG by the build.
  const uint32_t expected[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF400040,
                               0xFFFFFFFF, 0xFF000000, 0xFF123456, 0xFFC86432};
  auto picture = DecodePictureFile(FromLinux(KNOWN_PNG));
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, 4);
  ASSERT_EQ(picture->height, 2);
  EXPECT_EQ(picture->pixels, std::vector<uint32_t>(std::begin(expected), std::end(expected)));
}

TEST(WicPicture, DecodesTheRadioJpegAsLinuxDoes) {
  auto picture = DecodePictureFile(FromLinux(RADIO_JPG));
  ASSERT_TRUE(picture);
  std::vector<unsigned char> rgb = ReadAll(RADIO_RGB);
  ASSERT_EQ(rgb.size(), size_t(picture->width) * size_t(picture->height) * 3);
  // Both sides run libjpeg, but may choose another IDCT or upsampling: a
  // channel off by a little is the same picture, a swap or a shift is not.
  int worst = 0;
  long long total = 0;
  for (size_t i = 0; i < picture->pixels.size(); ++i) {
    uint32_t p = picture->pixels[i];
    EXPECT_EQ(p >> 24, 0xFFu);
    int d[3] = {std::abs(int((p >> 16) & 0xFF) - rgb[i * 3]),
                std::abs(int((p >> 8) & 0xFF) - rgb[i * 3 + 1]),
                std::abs(int(p & 0xFF) - rgb[i * 3 + 2])};
    for (int v : d) {
      worst = std::max(worst, v);
      total += v;
    }
    if (worst > 8) break;
  }
  EXPECT_LE(worst, 8);
  EXPECT_LT(double(total) / double(rgb.size()), 0.5);
}

TEST(WicPicture, RefusesWhatIsNoPicture) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring text = std::wstring(temp) + L"voxa-not-a-picture.jpg";
  FILE* f = _wfopen(text.c_str(), L"wb");
  ASSERT_TRUE(f);
  fputs("plain text, not a picture", f);
  fclose(f);
  std::wstring truncated = std::wstring(temp) + L"voxa-truncated.png";
  std::vector<unsigned char> png = ReadAll(KNOWN_PNG);
  f = _wfopen(truncated.c_str(), L"wb");
  ASSERT_TRUE(f);
  fwrite(png.data(), 1, png.size() / 2, f);
  fclose(f);

  EXPECT_FALSE(DecodePictureFile(text));
  EXPECT_FALSE(DecodePictureFile(truncated));
  EXPECT_FALSE(DecodePictureFile(std::wstring(temp) + L"voxa-no-such-file.jpg"));
  EXPECT_FALSE(DecodePictureFile(temp));  // a folder
}
