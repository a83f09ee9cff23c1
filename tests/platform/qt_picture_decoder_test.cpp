// The core's picture decoding on Linux, on the program's own pictures.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/core_bridge.h"
#include "platform/picture_file.h"
#include "platform/qt_picture_decoder.h"

namespace {

// Checks QtPictureDecoder against the plain picture readers, then its file lookup, its answer to
// unusable input and its scaling. Pixels are compared as 32-bit values with the alpha in the top
// byte.
const QString kAssets = QStringLiteral(VOXA_SOURCE_DIR "/assets/");

TEST(QtPictureDecoder, LoadsWhatThePictureReadersLoadOpaque) {
  QtPictureDecoder decoder;
  for (const char* name : {"graphic.bmp", "VOXA RADIO.jpg"}) {
    SCOPED_TRACE(name);
    const QString path = kAssets + QString::fromLatin1(name);
    const bool jpeg = path.endsWith(QLatin1String(".jpg"));
    const std::optional<voxa::Bitmap32> loaded =
        jpeg ? decoder.LoadJpeg(U(path)) : decoder.LoadPicture(U(path));
    const std::optional<QImage> expected = jpeg ? picture::LoadJpegFile(path) : picture::LoadPictureFile(path);
    // Both results are dereferenced below, so the test must end here if either is empty.
    ASSERT_TRUE(loaded && expected);
    ASSERT_EQ(loaded->Width(), expected->width());
    ASSERT_EQ(loaded->Height(), expected->height());
    // Samples nine points: the corners, the middles of the edges and the centre. The decoder must
    // set alpha to 255 whatever the reader gives, so 0x00123456 is expected as 0xFF123456.
    for (int y : {0, loaded->Height() / 2, loaded->Height() - 1})
      for (int x : {0, loaded->Width() / 2, loaded->Width() - 1})
        EXPECT_EQ(loaded->Pixel(x, y), expected->pixel(x, y) | 0xFF000000u);
  }
}

TEST(QtPictureDecoder, NamesDifferingInCaseAndWhatIsNoPicture) {
  QTemporaryDir dir;
  ASSERT_TRUE(QFile::copy(kAssets + "graphic.bmp", dir.path() + "/Graphic.bmp"));
  QFile junk(dir.path() + "/junk.bmp");
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // Starts with the signature of a bitmap file, so looking at the first two bytes is not enough to
  // reject it.
  junk.write("BM not a bitmap");
  junk.close();
  QtPictureDecoder decoder;
  // The answer must carry the name as it is on disk, not as it was asked for.
  EXPECT_EQ(decoder.ResolveFile(U(dir.path() + "/graphic.bmp")), U(dir.path() + "/Graphic.bmp"));
  EXPECT_EQ(decoder.ResolveFile(U(dir.path() + "/missing.bmp")), u"");
  EXPECT_FALSE(decoder.LoadPicture(U(dir.path() + "/junk.bmp")));
  EXPECT_FALSE(decoder.LoadJpeg(U(dir.path() + "/junk.bmp")));
}

TEST(QtPictureDecoder, StretchesSmoothlyToTheExactSize) {
  QtPictureDecoder decoder;
  voxa::Bitmap32 picture(2, 1);
  // The right and bottom edges are exclusive, so this fills only the left pixel.
  picture.FillRect(0, 0, 1, 1, 0xFF000000u);
  picture.FillRect(1, 0, 2, 1, 0xFFFFFFFFu);
  const std::optional<voxa::Bitmap32> stretched = decoder.Stretch(picture, 8, 3);
  ASSERT_TRUE(stretched);
  EXPECT_EQ(stretched->Width(), 8);
  EXPECT_EQ(stretched->Height(), 3);
  EXPECT_EQ(stretched->Pixel(0, 1), 0xFF000000u);
  EXPECT_EQ(stretched->Pixel(7, 1), 0xFFFFFFFFu);
  // The picture is grey, so its lowest byte, blue, stands for all three colours.
  const uint32_t middle = stretched->Pixel(4, 1) & 0xFF;
  EXPECT_GT(middle, 0u) << "smooth, not the nearest pixel";
  EXPECT_LT(middle, 255u);
  // An empty source or a zero width must give no picture at all.
  EXPECT_FALSE(decoder.Stretch(voxa::Bitmap32(), 8, 3));
  EXPECT_FALSE(decoder.Stretch(picture, 0, 3));
}

}  // namespace
