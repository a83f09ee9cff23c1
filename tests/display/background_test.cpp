
/*
 * Checks how a background picture gets from a file to the window: the tests write a picture, call
 * LoadBackground and then read the shared state it leaves, namely MeterSettings, ImageWidth,
 * ImageHeight, BackgroundBitmap, the drawing surface and the size of Form1. Message boxes are
 * recorded in `ui`, so an empty event list means that no fallback happened. Tests that expect the
 * default picture to step in install it first, and loops over several files clear the recorded
 * events between loads. A second fixture shows the window and resizes it from outside to check how
 * picture and percentage follow.
 */
#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <QCoreApplication>
#include <QWindow>
#include <vector>

#include "display_fixture.h"
#include "settings/form2.h"

namespace {

using Event = voxa::ScriptedUserInterface::Event;

class BackgroundTest : public DisplayFixture {
 protected:
  // The one box that announces a picture that could not be used. Comparing the whole event list
  // with it also proves that no second box appeared.
  Event PictureErrorBox() const { return {Event::Message, U(PictureError()), U(Caption()), {}}; }
  QSize ClientSize() const { return Form1->size(); }
};

TEST_F(BackgroundTest, WindowFollowsPictureAndSizePercent) {
  struct Case {
    int percent;
    bool borderless;
    // The surface is the picture's side times the percentage, rounded down: 512 at 30 % is 153.6
    // and gives 153. With a border the client area is 2 pixels narrower than the surface but just
    // as high; without one they are equal.
    int surface, clientWidth;
  } cases[] = {{100, false, 512, 510}, {75, false, 384, 382}, {75, true, 384, 384},
               {30, false, 153, 151},  {250, true, 1280, 1280}};
  const QString path = ExeDir() + "/pictures/studio.bmp";
  WriteBitmap(path, Picture(512, 512));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    // The settings have to be in place before the load, because LoadBackground sizes the window
    // from them.
    MeterSettings.WindowSizePercent = c.percent;
    MeterSettings.Borderless = c.borderless;
    LoadBackground(path);
    EXPECT_EQ(Q(MeterSettings.GraphicPath), path);
    EXPECT_EQ(ImageWidth, 512);
    EXPECT_EQ(ImageHeight, 512);
    EXPECT_EQ(Form1->Image1->size(), QSize(c.surface, c.surface));
    EXPECT_EQ(Surface().Width(), c.surface);
    EXPECT_EQ(Surface().Height(), c.surface);
    EXPECT_EQ(ClientSize(), QSize(c.clientWidth, c.surface));
    // The meter's frame keeps its size at every percentage here; the window's scale does not reach
    // it.
    EXPECT_EQ(FrameBitmap.Width(), 200);
    EXPECT_EQ(FrameBitmap.Height(), 290);
    // Loading must leave the resize handler attached. With this flag off, drags by the user are
    // ignored.
    EXPECT_TRUE(Form1->Model().canResizeAttached);
    // The picture fills the surface, stretched or one to one.
    EXPECT_EQ(Surface().Pixel(c.surface / 2, c.surface - 1), 0xFF2080C0u);
  }
  EXPECT_TRUE(ui.events.empty());
}

TEST_F(BackgroundTest, OneToOneCopyLeavesTheRestOfALargerSurface) {
  const QString path = ExeDir() + "/small.bmp";
  WriteBitmap(path, Picture(100, 80));
  LoadBackground(path);
  // The surface is enlarged and coloured by hand, so the copy can be told from what was there
  // before. The 100 x 80 picture covers columns 0 to 99 and rows 0 to 79; column 100 and row 80
  // must keep the fill.
  Surface().SetSize(150, 120);
  Surface().FillRect(0, 0, 150, 120, 0xFF445566);
  ShowBackground();
  EXPECT_EQ(Surface().Pixel(0, 0), 0xFFFFFF00u);
  EXPECT_EQ(Surface().Pixel(99, 79), 0xFF2080C0u);
  EXPECT_EQ(Surface().Pixel(100, 79), 0xFF445566u);
  EXPECT_EQ(Surface().Pixel(99, 80), 0xFF445566u);
}

TEST_F(BackgroundTest, PresetsByExactFileName) {
  struct Case {
    QString relative;
    // These are the values expected after the load. The rows with 5, 7 and 80 repeat what the loop
    // sets beforehand, which shows that no preset applied: the file name must match in full and in
    // case, while its folder does not matter.
    int vpos, hpos, meterSize;
  } cases[] = {
      {"Basic.bmp", 8, 0, 100},
      {"deep/folder/Basic.bmp", 8, 0, 100},
      {"VOXA.bmp", 100, 0, 100},
      {"VOXA RADIO.jpg", -68, 0, 50},
      {"basic.bmp", 5, 7, 80},
      {"Basic.bmp.old", 5, 7, 80},
      {"My Basic.bmp", 5, 7, 80},
      {"voxa radio.jpg", 5, 7, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative.toStdString());
    const QString path = Root() + "/skins/" + c.relative;
    // The path decides the decoder, so a name ending in .jpg needs real JPEG data or the load
    // would end in the error box.
    if (c.relative.endsWith(".jpg"))
      WriteFile(path, *picture::EncodeJpeg(Picture(64, 48), 90));
    else
      WriteBitmap(path, Picture(64, 48));
    MeterSettings.Vpos = 5;
    MeterSettings.Hpos = 7;
    MeterSettings.MeterSize = 80;
    LoadBackground(path);
    EXPECT_EQ(MeterSettings.Vpos, c.vpos);
    EXPECT_EQ(MeterSettings.Hpos, c.hpos);
    EXPECT_EQ(MeterSettings.MeterSize, c.meterSize);
    // The presets win again at every geometry change.
    MeterSettings.Vpos = 5;
    // A change to Vpos is overwritten for the pictures with presets. For the other names the 5
    // simply stays, which is the expected value as well.
    ApplyWindowGeometry();
    EXPECT_EQ(MeterSettings.Vpos, c.vpos);
  }
  EXPECT_TRUE(ui.events.empty());
}

TEST_F(BackgroundTest, OurPicturesFrameTheMeterAndShowTheKeyColour) {
  for (const QString name : {"graphic.bmp", "Basic.bmp", "VOXA.bmp", "VOXA RADIO.jpg"}) {
    SCOPED_TRACE(name.toStdString());
    MeterSettings.WindowSizePercent = 100;
    // Positions are reset for each picture, so that the presets of one do not carry over to a
    // picture that has none.
    MeterSettings.Hpos = MeterSettings.Vpos = 0;
    MeterSettings.MeterSize = 100;
    LoadBackground(Asset(name));
    ASSERT_TRUE(ui.events.empty());
    // The meter is 200 x 290 at 100 %. For the radio picture, whose preset is 50, this gives 100 x
    // 145.
    const int w = int(200 * MeterSettings.MeterSize / 100);
    const int h = int(290 * MeterSettings.MeterSize / 100);
    // The meter is centred, then moved right by Hpos and up by Vpos. A negative Vpos, such as the
    // radio's -68, moves it down.
    const QRect meter(MeterSettings.Hpos + (ImageWidth - w) / 2,
                      (ImageHeight - h) / 2 - MeterSettings.Vpos, w, h);
    // The rectangle has to lie inside the picture before its pixels are read one by one.
    ASSERT_TRUE(QRect(0, 0, ImageWidth, ImageHeight).contains(meter));
    // The black panel (black up to JPEG's rounding) lies under the meter,
    // inside the picture's shape...
    for (int y = meter.top(); y <= meter.bottom(); ++y)
      for (int x = meter.left(); x <= meter.right(); ++x)
        ASSERT_LT(qGray(Surface().Pixel(x, y)), 12) << x << "," << y;
    // ...and the corners are see-through.
    for (QPoint corner : {QPoint(0, 0), QPoint(ImageWidth - 1, ImageHeight - 1)})
      EXPECT_EQ(Surface().Pixel(corner.x(), corner.y()), 0xFF400040u);
    // Every pixel of the radio, a JPEG, is the key colour exactly or clearly
    // not it: a near-key purple would stay visible round the shape of a
    // borderless window.
    if (name == "VOXA RADIO.jpg")
      for (int y = 0; y < ImageHeight; ++y)
        for (int x = 0; x < ImageWidth; ++x) {
          const uint32_t c = Surface().Pixel(x, y);
          const int r = qRed(c), g = qGreen(c), b = qBlue(c);
          // A pixel counts as fringe when red and blue both exceed green by more than 24 and lie
          // less than 48 apart. 0x500050 would fail with differences of 80, 80 and 0; the key
          // colour itself is let through by the first condition.
          ASSERT_FALSE((c & 0xFFFFFF) != 0x400040 && r - g > 24 && b - g > 24 && std::abs(r - b) < 48)
              << "purple fringe at " << x << "," << y;
        }
  }
}

TEST_F(BackgroundTest, MissingPictureFallsBackToTheDefault) {
  InstallDefaultPicture();
  MeterSettings.WindowSizePercent = 75;
  // The file does not exist, so the default picture is loaded in its place and its path replaces
  // the missing one in the settings.
  LoadBackground(Root() + "/gone.bmp");
  EXPECT_EQ(ui.events, std::vector<Event>{PictureErrorBox()});
  // Found although only "graphic.bmp" exists.
  EXPECT_EQ(Q(MeterSettings.GraphicPath), ExeFolder() + "Graphic.bmp");
  // The percentage is back at 100 although the image control below is still 384 wide, 75 % of 512.
  // A broken file, as in the next test, ends at 512 instead; the two ways of failing are not
  // interchangeable.
  EXPECT_EQ(MeterSettings.WindowSizePercent, 100);
  EXPECT_EQ(ImageWidth, 512);
  EXPECT_EQ(ImageHeight, 512);
  EXPECT_EQ(BackgroundBitmap.Width(), 512);
  // The window keeps the size that the default picture got at 75 %.
  EXPECT_EQ(Form1->Image1->size(), QSize(384, 384));
}

TEST_F(BackgroundTest, UndecodablePictureShowsTheDefaultButKeepsItsPath) {
  InstallDefaultPicture();
  MeterSettings.WindowSizePercent = 75;
  const QString path = Root() + "/broken.bmp";
  WriteFile(path, "BM this is no bitmap");
  LoadBackground(path);
  EXPECT_EQ(ui.events, std::vector<Event>{PictureErrorBox()});
  // The file exists, so the settings go on naming it even though the default picture is what the
  // window shows.
  EXPECT_EQ(Q(MeterSettings.GraphicPath), path);
  EXPECT_EQ(MeterSettings.WindowSizePercent, 100);
  EXPECT_EQ(ImageWidth, 512);
  EXPECT_EQ(Form1->Image1->size(), QSize(512, 512));
}

TEST_F(BackgroundTest, JpgAnywhereInThePathPicksTheJpegDecoder) {
  InstallDefaultPicture();
  // A bitmap in a folder named like a JPEG fails as JPEG.
  const QString inJpgFolder = Root() + "/Pics.JPG/studio.bmp";
  WriteBitmap(inJpgFolder, Picture(64, 48));
  LoadBackground(inJpgFolder);
  EXPECT_EQ(ui.events, std::vector<Event>{PictureErrorBox()});
  EXPECT_EQ(Q(MeterSettings.GraphicPath), inJpgFolder);
  EXPECT_EQ(BackgroundBitmap.Width(), 512);
  // ".jpeg" is not ".jpg": a bitmap so named loads as a bitmap.
  ui.Clear();
  // The extra letter breaks the match, since the text searched for includes the dot and ends in g:
  // ".jpeg" does not contain ".jpg".
  const QString jpeg = Root() + "/studio.jpeg";
  WriteBitmap(jpeg, Picture(64, 48));
  LoadBackground(jpeg);
  EXPECT_TRUE(ui.events.empty());
  EXPECT_EQ(ImageWidth, 64);
}

TEST_F(BackgroundTest, BrokenDefaultPictureAloneLeavesAnEmptyWindowThatStillWorks) {
  // The default picture is the one that failed: one box, no second try, and
  // a zero-sized picture that resizing and drawing must survive.
  WriteFile(ExeDir() + "/Graphic.bmp", "BM\x01\x02");
  const QString defaultPath = ExeFolder() + "Graphic.bmp";
  LoadBackground(defaultPath);
  EXPECT_EQ(ui.events, std::vector<Event>{PictureErrorBox()});
  EXPECT_EQ(ImageWidth, 0);
  EXPECT_EQ(ImageHeight, 0);
  EXPECT_EQ(Form1->Image1->size(), QSize(0, 0));
  // The handler receives the proposed size and the verdict as variables. With a picture of 0 x 0
  // it has no proportions to follow, and it must still allow the resize.
  int w = 300, h = 300;
  bool resize = true;
  Form1->Model().FormCanResize(Form1->height(), w, h, resize);
  DrawMeter(510, 510, 510);
  Form1->Model().FormPaint();
  EXPECT_TRUE(resize);
}

TEST_F(BackgroundTest, MissingDefaultPictureWhenItIsTheOneAsked) {
  LoadBackground(ExeFolder() + "Graphic.bmp");
  EXPECT_EQ(ui.events, std::vector<Event>{PictureErrorBox()});
  // A missing default gives 240 x 600, unlike a default that exists but cannot be decoded, which
  // gives 0 x 0 in the test before.
  EXPECT_EQ(ImageWidth, 240);
  EXPECT_EQ(ImageHeight, 600);
}

TEST_F(BackgroundTest, BothPicturesMissingEndsBeforeAnyWindowIsShown) {
  // This has to be set before Start, which otherwise puts the default picture in place.
  copyDefaultPicture = false;
  EXPECT_FALSE(Start());
  const std::vector<Event> expected = {
      PictureErrorBox(),
      {Event::Message,
       U("Default Image " + ExeFolder() + "Graphic.bmp file not found.\n\r\n\rThe program will close."),
       U(Caption()),
       {}},
      {Event::End, {}, {}, {}},
  };
  EXPECT_EQ(ui.Of(Event::Message).size(), 2u);
  // Starting may record events of other kinds first, so the last three are compared. The count
  // above makes sure that the two boxes among them are the only messages.
  EXPECT_EQ(std::vector<Event>(ui.events.end() - 3, ui.events.end()), expected);
  EXPECT_FALSE(Form1->isVisible());
}

TEST_F(BackgroundTest, StartUpShowsTheDefaultPicture) {
  ASSERT_TRUE(Start());
  EXPECT_TRUE(ui.Of(Event::Message).empty());
  EXPECT_EQ(ImageWidth, 512);
  EXPECT_EQ(ImageHeight, 512);
  // The corner shows the key colour, so it is the picture that was drawn and not an empty surface.
  EXPECT_EQ(Surface().Pixel(0, 0), 0xFF400040u);
}

// A progressive JPEG (several scans) whose third scan names a component the
// picture does not have, after stray bytes that libjpeg only warns about:
// the error comes after a warning and must still count.
QByteArray ErrorAfterAWarning() {
  std::vector<unsigned char> rgb(64 * 48 * 3, 0x80);
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // The progressive flag is what splits the picture into several scans; a plain JPEG of this kind
  // would have no third one to damage.
  tjCompress2(handle, rgb.data(), 64, 64 * 3, 48, TJPF_RGB, &jpeg, &size, TJSAMP_444, 90,
              TJFLAG_PROGRESSIVE);
  // The bytes are copied here, so the buffer that TurboJPEG allocated can be freed on the next
  // line.
  QByteArray data(reinterpret_cast<const char*>(jpeg), qsizetype(size));
  tjFree(jpeg);
  tjDestroy(handle);
  qsizetype sos = -1;
  // FF DA starts a scan. Each search begins one byte after the last hit, so three rounds end at
  // the third scan.
  for (int i = 0; i < 3; ++i) sos = data.indexOf("\xFF\xDA", sos + 1);
  if (sos < 0) return {};
  // After the marker come two bytes of length and one with the number of components, so the first
  // component's id is at offset 5. It is changed before the insertion below, which moves
  // everything from `sos` on by three bytes.
  data[sos + 5] = char(0x77);  // the scan's first component: no such id
  data.insert(sos, QByteArray("\0\0\0", 3));
  return data;
}

TEST_F(BackgroundTest, HostilePictureFilesFallBackWithoutHarm) {
  // Each of the broken files falls back to this picture, whose 512 x 512 is what the loop checks.
  InstallDefaultPicture();
  const QByteArray bmp = picture::EncodeWindowsBitmap(Picture(4, 3));
  const QByteArray jpeg = *picture::EncodeJpeg(Picture(64, 48), 90);
  // The data is taken by value, so each row patches its own copy and differs from the good file in
  // one field.
  auto patched = [](QByteArray data, int at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) data[at++] = char(b);
    return data;
  };
  // Width and height sit at bytes 18 and 22, the bit count at 28, the
  // compression at 30, the pixel offset at 10, the header size at 14.
  const int sof = int(jpeg.indexOf("\xFF\xC0"));
  // Without a baseline frame header the offsets used below would point at the wrong bytes. Height
  // follows at sof + 5 and width at sof + 7, high byte first: EA 60 is 60000. In the bitmap the
  // low byte is first, so A0 86 01 00 is 100000.
  ASSERT_GT(sof, 0);
  struct Case {
    const char* name;
    const char* file;
    QByteArray data;
  } cases[] = {
      {"empty bitmap", "a.bmp", QByteArray()},
      {"just the magic", "a.bmp", "BM"},
      {"truncated pixels", "a.bmp", bmp.left(bmp.size() - 5)},
      {"huge sides", "a.bmp", patched(bmp, 18, {0xA0, 0x86, 0x01, 0, 0xA0, 0x86, 0x01, 0})},
      {"overflowing sides", "a.bmp", patched(bmp, 18, {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F})},
      {"most negative height", "a.bmp", patched(bmp, 22, {0, 0, 0, 0x80})},
      {"zero width", "a.bmp", patched(bmp, 18, {0, 0, 0, 0})},
      {"zero height", "a.bmp", patched(bmp, 22, {0, 0, 0, 0})},
      {"offset past the end", "a.bmp", patched(bmp, 10, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"offset inside the header", "a.bmp", patched(bmp, 10, {4, 0, 0, 0})},
      {"header size too small", "a.bmp", patched(bmp, 14, {7, 0, 0, 0})},
      {"header size past the end", "a.bmp", patched(bmp, 14, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"bit count 2", "a.bmp", patched(bmp, 28, {2, 0})},
      {"bit count 0", "a.bmp", patched(bmp, 28, {0, 0})},
      {"bit fields at 24 bits", "a.bmp", patched(bmp, 30, {3, 0, 0, 0})},
      {"run-length coding", "a.bmp", patched(bmp, 30, {1, 0, 0, 0})},
      {"JPEG of 60000 x 60000", "a.jpg", patched(jpeg, sof + 5, {0xEA, 0x60, 0xEA, 0x60})},
      {"JPEG with no size", "a.jpg", patched(jpeg, sof + 5, {0, 0, 0, 0})},
      {"garbage after the JPEG start", "a.jpg", QByteArray("\xFF\xD8\xFF\x00garbage", 12)},
      {"JPEG error after a warning", "a.jpg", ErrorAfterAWarning()},
      {"empty JPEG", "a.jpg", QByteArray()},
      {"not a picture", "a.png", "no picture here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.Clear();
    // The bitmap is emptied each time, so the 512 x 512 found below comes from this load and not
    // from the row before.
    BackgroundBitmap = TBitmap32();
    const QString path = Root() + "/hostile/" + c.file;
    WriteFile(path, c.data);
    LoadBackground(path);
    EXPECT_EQ(ui.events, std::vector<Event>{PictureErrorBox()});
    EXPECT_EQ(BackgroundBitmap.Width(), 512);
    EXPECT_EQ(BackgroundBitmap.Height(), 512);
  }
}

// A picture of 16 colours in horizontal bands and a few single pixels, as a
// run-length coded bitmap with 8 or 4 bits an index.
QByteArray RunLengthBitmap(const QImage& picture, const QVector<QRgb>& palette, int bitCount) {
  QByteArray code;
  // The lookup compares opaque colours, so the palette's entries must be opaque too. A colour that
  // is not in the palette would give -1, so the picture may use palette colours alone.
  auto index = [&](int x, int y) { return int(palette.indexOf(picture.pixel(x, y) | 0xFF000000u)); };
  // The bottom row is coded first, matching the positive height written below.
  for (int y = picture.height() - 1; y >= 0; --y) {
    for (int x = 0; x < picture.width();) {
      int run = 1;
      while (x + run < picture.width() && run < 255 && index(x + run, y) == index(x, y)) ++run;
      // The run's length is one byte, which is why the loop above stops at 255.
      code += char(run);
      // With 4 bits the byte holds two indexes that alternate along the run. Both halves are the
      // same here: index 5 becomes 0x55.
      code += char(bitCount == 8 ? index(x, y) : index(x, y) << 4 | index(x, y));
      x += run;
    }
    code += QByteArray("\0\0", 2);  // end of the row
  }
  code += QByteArray("\0\1", 2);  // end of the picture
  QByteArray file(14 + 40, '\0');
  auto put = [&](int at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = char(v >> (8 * i));
  };
  const int paletteBytes = 4 * int(palette.size());
  file[0] = 'B';
  file[1] = 'M';
  put(2, uint32_t(14 + 40 + paletteBytes + code.size()), 4);
  // With 16 colours the code starts at 14 + 40 + 64 = 118.
  put(10, uint32_t(14 + 40 + paletteBytes), 4);
  put(14, 40, 4);
  put(18, uint32_t(picture.width()), 4);
  put(22, uint32_t(picture.height()), 4);
  put(26, 1, 2);
  put(28, uint32_t(bitCount), 2);
  // The coding has its own number for each depth, 1 for 8 bits and 2 for 4 bits, and has to agree
  // with the bit count above.
  put(30, bitCount == 8 ? 1 : 2, 4);
  put(34, uint32_t(code.size()), 4);
  put(46, uint32_t(palette.size()), 4);
  for (QRgb c : palette) {
    file += char(qBlue(c));
    file += char(qGreen(c));
    file += char(qRed(c));
    file += '\0';
  }
  return file + code;
}

// A grey 12000 x 10000 JPEG (120 Mpx, as a 120-megapixel camera makes), with
// a gradient so that it is not one flat block.
QByteArray LargeJpeg(int width, int height) {
  // One byte a pixel, so the picture used below takes 120 MB before it is compressed.
  std::vector<unsigned char> grey(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    std::fill_n(grey.begin() + ptrdiff_t(y) * width, width, static_cast<unsigned char>(y * 255 / height));
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int result = tjCompress2(handle, grey.data(), width, width, height, TJPF_GRAY, &jpeg, &size,
                                 TJSAMP_GRAY, 50, 0);
  // If compression fails the result is empty, and the load then ends in the error box that the
  // test forbids.
  QByteArray data = result == 0 ? QByteArray(reinterpret_cast<const char*>(jpeg), qsizetype(size))
                                : QByteArray();
  tjFree(jpeg);
  tjDestroy(handle);
  return data;
}

TEST_F(BackgroundTest, PicturesUsersHaveAreShown) {
  InstallDefaultPicture();
  QImage banded(40, 30, QImage::Format_RGB32);
  QVector<QRgb> palette;
  for (int i = 0; i < 16; ++i) palette << (0xFF000000u | uint32_t(i * 0x0F0A05));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) banded.setPixel(x, y, palette[(y / 2 + (x == y ? 5 : 0)) % 16]);
  QImage photo(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) photo.setPixel(x, y, qRgb(x * 4, y * 5, 128));
  const QByteArray jpeg = *picture::EncodeJpeg(photo, 90);
  // Editors and cameras leave stray bytes before a marker; libjpeg warns and
  // decodes the picture whole.
  QByteArray stray = jpeg;
  // The last two bytes are the end marker FF D9, so the zeros land just in front of it, behind the
  // picture's data.
  stray.insert(stray.size() - 2, QByteArray("\0\0\0", 3));
  ASSERT_TRUE(stray.endsWith("\xFF\xD9"));
  const struct {
    const char* name;
    const char* file;
    QByteArray data;
    QSize size;
    // The pointer refers to `banded` above. JPEG rows leave it null, as their pixels are not
    // exact; for them the size and the missing error box are checked.
    const QImage* pixels;  // when set, the exact picture expected
  } cases[] = {
      {"JPEG with stray bytes before a marker", "stray.jpg", stray, {64, 48}, nullptr},
      {"JPEG cut short (its last rows grey)", "cut.jpg", jpeg.left(jpeg.size() * 2 / 3), {64, 48}, nullptr},
      {"run-length coded, 8 bits", "rle8.bmp", RunLengthBitmap(banded, palette, 8), {40, 30}, &banded},
      {"run-length coded, 4 bits", "rle4.bmp", RunLengthBitmap(banded, palette, 4), {40, 30}, &banded},
      {"12000 x 10000 JPEG", "large.jpg", LargeJpeg(12000, 10000), {12000, 10000}, nullptr},
  };
  // At 100 % the surface is as large as the picture, so the large JPEG is also shown at full size.
  MeterSettings.WindowSizePercent = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.Clear();
    BackgroundBitmap = TBitmap32();
    const QString path = Root() + "/" + c.file;
    WriteFile(path, c.data);
    LoadBackground(path);
    EXPECT_TRUE(ui.events.empty()) << "no fallback";
    EXPECT_EQ(Q(MeterSettings.GraphicPath), path);
    EXPECT_EQ(QSize(ImageWidth, ImageHeight), c.size);
    EXPECT_EQ(QSize(BackgroundBitmap.Width(), BackgroundBitmap.Height()), c.size);
    if (c.pixels)
      for (int y = 0; y < c.size.height(); ++y)
        for (int x = 0; x < c.size.width(); ++x)
          ASSERT_EQ(BackgroundBitmap.Pixel(x, y), c.pixels->pixel(x, y)) << x << "," << y;
    if (std::string(c.name).starts_with("JPEG with stray")) {
      const auto clean = picture::DecodeJpeg(jpeg);
      ASSERT_TRUE(clean);
      // The bottom right pixel is the last one decoded. Its equality with the undamaged file's
      // pixel shows that the stray bytes cost nothing at the end.
      EXPECT_EQ(BackgroundBitmap.Pixel(63, 47), clean->pixel(63, 47));
    }
    QFile::remove(path);
  }
  // The large picture holds 480 MB at 4 bytes a pixel, and the surface has a copy of the same
  // size. Both are globals that would otherwise keep the memory after the test.
  BackgroundBitmap = TBitmap32();
  Surface() = TBitmap32();
}

TEST_F(BackgroundTest, BitmapOf100MegapixelsLoads) {
  // 10000 x 10000 at 24 bits: a 300 MB file, its pixels left sparse (black).
  const int side = 10000;
  // A row has 30000 bytes, already a multiple of 4, so no padding has to be added to this product.
  const int64_t pixelBytes = int64_t(side) * side * 3;
  QByteArray header(54, '\0');
  auto put = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = char(v >> (8 * i));
  };
  header[0] = 'B';
  header[1] = 'M';
  put(2, uint32_t(54 + pixelBytes));
  put(10, 54);
  put(14, 40);
  put(18, side);
  put(22, side);
  header[26] = 1;
  header[28] = 24;
  const QString path = Root() + "/large.bmp";
  WriteFile(path, header);
  // Only the header is written; the file is then stretched to its full length. This must succeed,
  // or the load would be tested on a truncated file.
  ASSERT_TRUE(QFile::resize(path, 54 + pixelBytes));
  // At 30 % the surface is 3000 x 3000, which avoids a second buffer of 100 million pixels.
  MeterSettings.WindowSizePercent = 30;
  LoadBackground(path);
  EXPECT_TRUE(ui.events.empty()) << "no fallback";
  EXPECT_EQ(QSize(ImageWidth, ImageHeight), QSize(side, side));
  // The file's zero bytes must come out as opaque black at the far corner.
  EXPECT_EQ(BackgroundBitmap.Pixel(side - 1, side - 1), 0xFF000000u);
  BackgroundBitmap = TBitmap32();
  QFile::remove(path);
}

TEST_F(BackgroundTest, TypedNameOfAMissingFileFallsBackThroughTheChooser) {
  InstallDefaultPicture();
  const QString typed = SettingsDir() + "/holiday.bmp";
  // The scripted chooser returns this name although no such file exists, as when a user types it.
  ui.fileAnswers = {U(typed)};
  Form2->Model().Button4Click();
  ASSERT_EQ(ui.events.size(), 2u);
  EXPECT_EQ(ui.events[0].kind, Event::File);
  EXPECT_EQ(ui.events[1], PictureErrorBox());
  // The edit field keeps what was typed, while the settings below already name the default picture
  // that replaced it.
  EXPECT_EQ(Form2->Edit5->text(), typed);
  EXPECT_EQ(Q(MeterSettings.GraphicPath), ExeFolder() + "Graphic.bmp");
  EXPECT_EQ(BackgroundBitmap.Width(), 512);
}

TEST_F(BackgroundTest, PicturesBeyondTheMemoryLimitAreRefused) {
  // 16384 x 16384 takes exactly 1 GiB; one row more is refused before any
  // pixel is decoded. The header is all the decoder reads.
  const QByteArray jpeg = *picture::EncodeJpeg(Picture(16, 16), 90);
  const int sof = int(jpeg.indexOf("\xFF\xC0"));
  ASSERT_GT(sof, 0);
  QByteArray tooLarge = jpeg;
  // Height comes first, then width, each with its high byte first: 40 01 is 16385 and 40 00 is
  // 16384. The extra row adds 65536 bytes to the 1 GiB.
  for (auto [at, v] : {std::pair{sof + 5, 0x40}, {sof + 6, 0x01}, {sof + 7, 0x40}, {sof + 8, 0x00}})
    tooLarge[at] = char(v);  // 16385 rows of 16384
  EXPECT_FALSE(picture::DecodeJpeg(tooLarge));
}

class UserResizeTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    path_ = ExeDir() + "/square.bmp";
    WriteBitmap(path_, Picture(400, 400));
    LoadBackground(path_);
    // The window has to be shown and its events processed before a drag, since DragTo works on the
    // native window handle and expects the resize to arrive as an event.
    Form1->show();
    QCoreApplication::processEvents();
  }
  // The window system resizes the window, as a drag of its border does.
  void DragTo(int clientHeight) {
    // The resize goes to the window behind the widget, so the form learns of it from outside.
    // Resizing the form directly would be the program's own action, which is treated differently.
    Form1->windowHandle()->resize(Form1->width(), clientHeight);
    QCoreApplication::processEvents();
    ASSERT_EQ(Form1->height(), clientHeight);
  }
  QString path_;
};

TEST_F(UserResizeTest, FollowsTheHeightOneEventBehind) {
  struct Step {
    // On each event the surface takes the height from before it: at 420 it becomes 410. The
    // percentage lags one step more: at 430 the surface is 420, but 102 is 410 * 100 / 400 rounded
    // down.
    int proposed, surface, percent;
  } steps[] = {{410, 400, 100}, {420, 410, 100}, {430, 420, 102}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.proposed);
    DragTo(s.proposed);
    EXPECT_EQ(Surface().Width(), s.surface);
    EXPECT_EQ(Surface().Height(), s.surface);
    EXPECT_EQ(Form1->Image1->size(), QSize(s.surface, s.surface));
    EXPECT_EQ(MeterSettings.WindowSizePercent, s.percent);
  }
  EXPECT_EQ(Surface().Pixel(419, 419), 0xFF2080C0u);
}

TEST_F(UserResizeTest, IgnoredWhenBorderlessOrDetachedAndForTheProgramsOwnResizing) {
  MeterSettings.Borderless = true;
  DragTo(420);
  // A second drag is needed because the surface follows one event late. After the first alone it
  // would still be 400 even if the drag had not been ignored.
  DragTo(440);
  EXPECT_EQ(Surface().Height(), 400);
  MeterSettings.Borderless = false;
  // The form stands at 440 from the earlier drags, so an attached handler would now set the
  // surface to 440. It staying at 400 shows that the flag is respected.
  Form1->Model().canResizeAttached = false;
  DragTo(460);
  Form1->Model().canResizeAttached = true;
  EXPECT_EQ(Surface().Height(), 400);
  // The program's own resizing, also once the window system has confirmed it.
  MeterSettings.WindowSizePercent = 75;
  ApplyWindowGeometry();
  // The confirmation arrives as a resize event like a drag's. If it were taken for one, the
  // percentage would be worked out anew from a height and might move off 75.
  QCoreApplication::processEvents();
  EXPECT_EQ(MeterSettings.WindowSizePercent, 75);
  EXPECT_EQ(Surface().Height(), 300);
}

TEST_F(UserResizeTest, PaintRestoresThePictureOverTheMeter) {
  // The meter's black panel at (100, 55); a lit segment of the centre column.
  DrawMeter(510, 510, 510);
  // The meter is 200 x 290 in a 400 x 400 picture, which puts its corner at (100, 55); this point
  // lies 5 pixels inside. The mask leaves the alpha byte out of the comparison.
  EXPECT_EQ(Surface().Pixel(105, 60) & 0xFFFFFF, 0u);
  EXPECT_EQ(Surface().Pixel(190, 200) & 0xFFFFFF, 0xFF0000u);
  Form1->Model().FormPaint();
  // Painting puts back the picture's own pixels, alpha included, so the meter is gone until it is
  // drawn again.
  EXPECT_EQ(Surface().Pixel(105, 60), 0xFF2080C0u);
  EXPECT_EQ(Surface().Pixel(190, 200), 0xFF2080C0u);
}

}  // namespace
