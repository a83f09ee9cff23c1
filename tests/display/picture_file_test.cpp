#include "platform/picture_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

namespace {

// Builds Windows bitmap files field by field, little-endian.
class BmpWriter {
 public:
  void U8(int v) { data.append(char(v)); }
  void U16(int v) { U8(v & 0xFF); U8((v >> 8) & 0xFF); }
  void U32(uint32_t v) { U16(int(v & 0xFFFF)); U16(int(v >> 16)); }
  void Bytes(std::initializer_list<int> bytes) { for (int b : bytes) U8(b); }
  void PadRow(int rowBytes) { while (rowBytes++ % 4) U8(0); }
  QByteArray data;
};

// A 3 x 2 picture with these pixels, top row first.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kGrey = 0xFF808080;
const uint32_t kExpected[2][3] = {{kRed, kGreen, kBlue}, {kWhite, kBlack, kGrey}};

// The file header and an info header of `headerSize` bytes (40 or more),
// followed by `extra` (masks, palette), then the rows.
QByteArray Bitmap(int headerSize, int bitCount, uint32_t compression, int height,
                  const QByteArray& extra, const QByteArray& rows, int coloursUsed = 0,
                  const std::vector<uint32_t>& headerMasks = {}) {
  BmpWriter w;
  const uint32_t offset = uint32_t(14 + headerSize + extra.size());
  w.Bytes({'B', 'M'});
  w.U32(offset + uint32_t(rows.size()));
  w.U32(0);
  w.U32(offset);
  w.U32(uint32_t(headerSize));
  w.U32(3);
  w.U32(uint32_t(height));
  w.U16(1);
  w.U16(bitCount);
  w.U32(compression);
  w.U32(uint32_t(rows.size()));
  w.U32(2835);
  w.U32(2835);
  w.U32(uint32_t(coloursUsed));
  w.U32(0);
  for (uint32_t m : headerMasks) w.U32(m);
  while (w.data.size() < 14 + headerSize) w.U8(0);
  return w.data + extra + rows;
}

// Rows of pixels given per row, bottom row first unless `topDown`.
QByteArray Rows(const std::vector<std::vector<int>>& topFirst, bool topDown) {
  BmpWriter w;
  for (int i = 0; i < 2; ++i) {
    const auto& row = topFirst[topDown ? i : 1 - i];
    for (int b : row) w.U8(b);
    w.PadRow(int(row.size()));
  }
  return w.data;
}

QByteArray Bytes(std::initializer_list<int> bytes) {
  BmpWriter w;
  w.Bytes(bytes);
  return w.data;
}

QByteArray Palette(std::initializer_list<uint32_t> colours) {
  BmpWriter w;
  for (uint32_t c : colours) w.Bytes({int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF), 0});
  return w.data;
}

TEST(DecodeWindowsBitmap, CommonDepthsAndLayouts) {
  const QByteArray sixColours = Palette({kRed, kGreen, kBlue, kWhite, kBlack, kGrey});
  // 24-bit rows: B, G, R per pixel.
  const std::vector<std::vector<int>> bgr = {{0, 0, 255, 0, 255, 0, 255, 0, 0},
                                             {255, 255, 255, 0, 0, 0, 128, 128, 128}};
  // 32-bit rows with the alpha byte set to junk; it must not matter.
  const std::vector<std::vector<int>> bgrx = {{0, 0, 255, 7, 0, 255, 0, 7, 255, 0, 0, 7},
                                              {255, 255, 255, 7, 0, 0, 0, 7, 128, 128, 128, 7}};
  // 16-bit 5-6-5 with bit fields: red 0xF800, green 0x07E0, blue 0x001F;
  // grey is 16/31 and 32/63, which widen to 132 and 130.
  const std::vector<std::vector<int>> rgb565 = {{0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00},
                                                {0xFF, 0xFF, 0x00, 0x00, 0x10, 0x84}};
  // 16-bit 5-5-5 without bit fields.
  const std::vector<std::vector<int>> rgb555 = {{0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00},
                                                {0xFF, 0x7F, 0x00, 0x00, 0x10, 0x42}};
  // 32-bit bit fields with red in the low byte.
  const std::vector<std::vector<int>> rgbx = {{255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0},
                                              {255, 255, 255, 0, 0, 0, 0, 0, 128, 128, 128, 0}};
  QByteArray masks565;
  {
    BmpWriter w;
    w.U32(0xF800); w.U32(0x07E0); w.U32(0x001F);
    masks565 = w.data;
  }
  QByteArray core;  // 12-byte header, 24-bit, 3-byte palette entries unused
  {
    BmpWriter w;
    const QByteArray rows = Rows(bgr, false);
    w.Bytes({'B', 'M'}); w.U32(26 + uint32_t(rows.size())); w.U32(0); w.U32(26);
    w.U32(12); w.U16(3); w.U16(2); w.U16(1); w.U16(24);
    core = w.data + rows;
  }
  const uint32_t kGrey565 = 0xFF848284, kGrey555 = 0xFF848484;
  struct Case {
    const char* name;
    QByteArray file;
    uint32_t grey;
  } cases[] = {
      {"1 bit", Bitmap(40, 1, 0, 2, Palette({kBlack, kWhite}),
                       Rows({{0b10100000}, {0b01000000}}, false)), 0},
      {"4 bits", Bitmap(40, 4, 0, 2, sixColours, Rows({{0x01, 0x20}, {0x34, 0x50}}, false), 6),
       kGrey},
      {"8 bits", Bitmap(40, 8, 0, 2, sixColours, Rows({{0, 1, 2}, {3, 4, 5}}, false), 6), kGrey},
      {"8 bits top-down", Bitmap(40, 8, 0, -2, sixColours, Rows({{0, 1, 2}, {3, 4, 5}}, true), 6),
       kGrey},
      {"16 bits 5-5-5", Bitmap(40, 16, 0, 2, {}, Rows(rgb555, false)), kGrey555},
      {"16 bits bit fields", Bitmap(40, 16, 3, 2, masks565, Rows(rgb565, false)), kGrey565},
      {"16 bits bit fields in a V4 header",
       Bitmap(108, 16, 3, 2, {}, Rows(rgb565, false), 0, {0xF800, 0x07E0, 0x001F}), kGrey565},
      {"24 bits", Bitmap(40, 24, 0, 2, {}, Rows(bgr, false)), kGrey},
      {"24 bits top-down", Bitmap(40, 24, 0, -2, {}, Rows(bgr, true)), kGrey},
      {"24 bits core header", core, kGrey},
      {"32 bits", Bitmap(40, 32, 0, 2, {}, Rows(bgrx, false)), kGrey},
      {"32 bits bit fields in a V5 header",
       Bitmap(124, 32, 3, 2, {}, Rows(rgbx, false), 0, {0x000000FF, 0x0000FF00, 0x00FF0000}),
       kGrey},
      // Bottom row in absolute mode (padded to 16 bits), end of row, top row
      // as runs, end of picture.
      {"8 bits run-length coded",
       Bitmap(40, 8, 1, 2, sixColours,
              Bytes({0, 3, 3, 4, 5, 0, 0, 0, 1, 0, 1, 1, 1, 2, 0, 1}), 6),
       kGrey},
      {"4 bits run-length coded",
       Bitmap(40, 4, 2, 2, sixColours, Bytes({0, 3, 0x34, 0x50, 0, 0, 2, 0x01, 1, 0x20, 0, 1}), 6),
       kGrey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = picture::DecodeWindowsBitmap(c.file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        uint32_t expected = kExpected[y][x];
        if (std::string(c.name) == "1 bit") expected = (y == 0 ? x != 1 : x == 1) ? kWhite : kBlack;
        else if (expected == kGrey) expected = c.grey;
        EXPECT_EQ(image->pixel(x, y), expected) << x << "," << y;
      }
  }
}

TEST(DecodeWindowsBitmap, RunLengthMovesSkipsAndClips) {
  const QByteArray palette = Palette({kRed, kGreen, kBlue});
  struct Case {
    const char* name;
    int bitCount;
    uint32_t compression;
    QByteArray code;
  } cases[] = {
      // Move right 1 and up 1, one green, four blue (two beyond the row), end.
      {"8 bits", 8, 1, Bytes({0, 2, 1, 1, 1, 1, 4, 2, 0, 1})},
      {"4 bits", 4, 2, Bytes({0, 2, 1, 1, 1, 0x10, 4, 0x22, 0, 1})},
      // The same without the end-of-picture code: the data's end ends it.
      {"8 bits cut short", 8, 1, Bytes({0, 2, 1, 1, 1, 1, 4, 2, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = picture::DecodeWindowsBitmap(Bitmap(40, c.bitCount, c.compression, 2, palette, c.code, 3));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), QSize(3, 2));
    // Skipped pixels take palette entry 0.
    const uint32_t expected[2][3] = {{kRed, kGreen, kBlue}, {kRed, kRed, kRed}};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(image->pixel(x, y), expected[y][x]) << x << "," << y;
  }
  // Run-length codes with another depth, or top-down, are refused.
  EXPECT_FALSE(picture::DecodeWindowsBitmap(Bitmap(40, 8, 2, 2, palette, Bytes({0, 1}), 3)));
  EXPECT_FALSE(picture::DecodeWindowsBitmap(Bitmap(40, 4, 1, 2, palette, Bytes({0, 1}), 3)));
  EXPECT_FALSE(picture::DecodeWindowsBitmap(Bitmap(40, 8, 1, -2, palette, Bytes({0, 1}), 3)));
}

TEST(DecodeWindowsBitmap, IndexBeyondAShortPaletteIsBlack) {
  const auto image = picture::DecodeWindowsBitmap(
      Bitmap(40, 8, 0, 2, Palette({kRed, kGreen}), Rows({{0, 1, 2}, {200, 1, 0}}, false), 2));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixel(2, 0), kBlack);
  EXPECT_EQ(image->pixel(0, 1), kBlack);
  EXPECT_EQ(image->pixel(1, 1), kGreen);
}

TEST(Jpeg, RoundTripAndExactKeyColour) {
  QImage source(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) source.setPixel(x, y, qRgb(x * 4, y * 5, 128));
  // A 16 x 16 block of the key colour on 8-pixel boundaries.
  for (int y = 16; y < 32; ++y)
    for (int x = 24; x < 40; ++x) source.setPixel(x, y, 0xFF400040);
  const auto encoded = picture::EncodeJpeg(source, 90, 0x400040);
  ASSERT_TRUE(encoded);
  const auto decoded = picture::DecodeJpeg(*encoded);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->size(), source.size());
  EXPECT_EQ(decoded->pixel(30, 22), 0xFF400040u);
  EXPECT_EQ(decoded->pixel(24, 16), 0xFF400040u);
  EXPECT_EQ(decoded->pixel(39, 31), 0xFF400040u);
  for (QPoint at : {QPoint(0, 0), QPoint(63, 47), QPoint(10, 40)}) {
    const QRgb want = source.pixel(at), got = decoded->pixel(at);
    EXPECT_NEAR(qRed(got), qRed(want), 10);
    EXPECT_NEAR(qGreen(got), qGreen(want), 10);
    EXPECT_NEAR(qBlue(got), qBlue(want), 10);
    EXPECT_EQ(qAlpha(got), 255);
  }
}

TEST(LoadPictureFile, OtherFormatsThroughQt) {
  QTemporaryDir dir;
  QImage source(5, 4, QImage::Format_RGB32);
  source.fill(0xFF336699);
  // By its extension, and by its content when the extension is wrong.
  for (const char* name : {"skin.png", "skin.gif.bmp"}) {
    ASSERT_TRUE(source.save(dir.filePath(name), "PNG"));
    const auto image = picture::LoadPictureFile(dir.filePath(name));
    ASSERT_TRUE(image) << name;
    EXPECT_EQ(image->size(), QSize(5, 4));
    EXPECT_EQ(image->pixel(4, 3), 0xFF336699u);
  }
}

// A FIFO would hold open() until a writer comes, and a device such as
// /dev/zero never ends: neither is found as a picture nor read as one.
TEST(PictureFiles, OnlyRegularFilesAreFoundAndRead) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("Stage.bmp");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString zero = dir.filePath("zero.jpg");
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  for (const QString& path : {fifo, zero}) {
    EXPECT_EQ(picture::ResolveFile(path), QString()) << path.toStdString();
    EXPECT_FALSE(picture::ReadFile(path)) << path.toStdString();
    EXPECT_FALSE(picture::LoadPictureFile(path)) << path.toStdString();
    EXPECT_FALSE(picture::LoadJpegFile(path)) << path.toStdString();
  }
  EXPECT_EQ(picture::ResolveFile(dir.filePath("stage.BMP")), QString()) << "not by another case either";
}

TEST(ResolveFile, ExactNameFirstThenAnyCase) {
  QTemporaryDir dir;
  const QString folder = dir.path();
  for (const char* name : {"graphic.bmp", "Skin.BMP", "Skin.bmp"}) {
    QFile file(folder + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QDir(folder).mkdir("Folder.bmp");
  struct Case {
    QString asked, found;
  } cases[] = {
      {folder + "//Graphic.bmp", folder + "/graphic.bmp"},
      {folder + "/GRAPHIC.BMP", folder + "/graphic.bmp"},
      {folder + "/graphic.bmp", folder + "/graphic.bmp"},
      {folder + "/Skin.BMP", folder + "/Skin.BMP"},
      {folder + "/Skin.bmp", folder + "/Skin.bmp"},
      {folder + "/missing.bmp", ""},
      {folder + "/folder.bmp", ""},
      {folder + "/nowhere/graphic.bmp", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QDir::cleanPath(picture::ResolveFile(c.asked)), QDir::cleanPath(c.found))
        << c.asked.toStdString();
}

}  // namespace
