// Writes the starting corpora for the fuzz targets, all from our own writers:
//   fuzz_seeds <folder>   makes <folder>/ini and <folder>/picture
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>
#include <vector>

#include "platform/picture_file.h"
#include "settings/ini_file.h"

namespace {

// Builds small sample files in memory and stores them on disk for the fuzz targets to start from.
// SettingsSeeds and PictureSeeds return pairs of file name and bytes, and main hands each pair to
// Write. Most bitmaps are put together from raw fields, with a palette or colour masks where the
// depth needs them, so that header sizes, depths and row orders vary around one pixel pattern. A
// seed that fails to decode or to be written turns the exit code to 1, but the remaining seeds are
// still processed.
bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // Comparing the written count with the size also catches a partial write, and Truncate drops the
  // longer content an earlier run may have left.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// --- settings files ----------------------------------------------------------

QByteArray Lines(std::initializer_list<const char*> lines, const char* ending = "\n") {
  // The last line gets the ending too, which is why the seed without a final newline is spelled
  // out by hand.
  QByteArray out;
  for (const char* line : lines) out += QByteArray(line) + ending;
  return out;
}

std::vector<std::pair<QString, QByteArray>> SettingsSeeds() {
  const QByteArray usual = Lines({
      "[Input]", "Device Name=Scripted Microphone", "Device=1", "Short Name=\"Mic\"", "",
      "[Form]", "cal=-4", "decay=4", "amber=0", "borderless=1", "ontop=0", "Stereo=1",
      "TopColor=-16777216", "BaseColor=$FFFF0000", "Blend=1", "left=200", "top=0x1F",
      "size=100", "Blocks=1", "Vertical=1", "Graphic=/opt/voxa/graphic.bmp", "Hpos=-3",
      "Vpos=12", "MeterSize=100", "Locked=0"});
  // A password of complemented units: lone halves among them.
  QString password;
  for (char16_t unit : {char16_t(0xDF53), char16_t(0xD800), char16_t(0x00BE), char16_t(0x9E9D)})
    password += QChar(unit);
  QByteArray wtf8 = "[Form]\npassword=" + EncodeWtf8(password) + "\ncal= \"-10\" \n";
  // The mark stands directly before the section header, so a reader has to skip it to recognise
  // [form]. The names also differ in case from the usual file.
  QByteArray bom = "\xEF\xBB\xBF" + Lines({"[form]", "STEREO = 0", "size=250"});
  QByteArray odd = Lines({"; comment", "[Input", "Device=+7", "[ Form ]", "  left\t=\t-2147483648",
                          "top=4294967295", "=nameless", "[Form]", "cal=twice", "size"});
  return {
      {"usual.ini", usual},
      {"crlf.ini", Lines({"[Form]", "cal=-20", "Stereo=0", "[Input]", "Device=0"}, "\r\n")},
      {"no-final-newline.ini", QByteArray("[Form]\nleft=10\ntop=20")},
      {"wtf8-password.ini", wtf8},
      {"byte-order-mark.ini", bom},
      {"odd-lines.ini", odd},
      // A tail after NUL chooses what is written: a value, or section/key/value.
      {"tail-value.ini", usual + QByteArray("\0  new value  ", 15)},
      {"tail-names.ini", wtf8 + QByteArray("\0Extra\x01Key\x01" "1", 13)},
      {"empty.ini", QByteArray()},
  };
}

// --- pictures ----------------------------------------------------------------

// Little-endian fields of a Windows bitmap, written one by one.
struct Writer {
  QByteArray data;
  void U8(int v) { data.append(char(v)); }
  // The low byte goes first, and U32 splits into two U16 calls in the same order: 0x12345678 is
  // stored as 78 56 34 12.
  void U16(int v) { U8(v & 0xFF); U8((v >> 8) & 0xFF); }
  void U32(uint32_t v) { U16(int(v & 0xFFFF)); U16(int(v >> 16)); }
};

// With a width of 5, rows at every depth below 32 bits end in padding; at 24 bits, 15 bytes of
// pixels fill a 16-byte row.
constexpr int kWidth = 5, kHeight = 3;
// Written as 0xRRGGBB. The order matters: Palette stores the colours in this order and
// PaletteIndex returns positions in it.
const uint32_t kColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF,
                             0x000000, 0x808080, 0x400040, 0xFFC000};

// Each row starts two colours further on, so flipped rows show up. Row 0 uses entries 0 to 4, and
// row 2 uses 4 to 7 and then 0, so all eight occur.
uint32_t PixelAt(int x, int y) { return kColours[(x + 2 * y) % 8]; }

// The rows of a kWidth x kHeight picture at `bitCount`, bottom row first
// unless `topDown`; `pack` turns a colour into the stored value.
template <typename Pack>
QByteArray Rows(int bitCount, bool topDown, Pack pack) {
  Writer w;
  for (int i = 0; i < kHeight; ++i) {
    const int y = topDown ? i : kHeight - 1 - i;
    // The row length is rounded up to whole 32-bit units: 5 pixels of 4 bits are 20 bits and take
    // 4 bytes. The zero fill is needed because narrow pixels are OR-ed in and the padding is never
    // written.
    std::vector<uint8_t> row(size_t((kWidth * bitCount + 31) / 32 * 4), 0);
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t v = pack(PixelAt(x, y), x);
      const int bit = x * bitCount;
      if (bitCount < 8) {
        // The leftmost pixel takes the highest bits. At 4 bits, x = 0 is shifted by 4 and x = 1 by
        // 0, so both share the first byte.
        row[size_t(bit / 8)] |= uint8_t(v << (8 - bitCount - bit % 8));
      } else {
        // Low byte first, which turns a 0xRRGGBB value into the bytes blue, green, red.
        for (int b = 0; b < bitCount / 8; ++b) row[size_t(bit / 8 + b)] = uint8_t(v >> (8 * b));
      }
    }
    for (uint8_t b : row) w.U8(b);
  }
  return w.data;
}

// The inverse of kColours. Colours from PixelAt are always found; any other would silently become
// entry 0.
int PaletteIndex(uint32_t colour) {
  for (int i = 0; i < 8; ++i)
    if (kColours[i] == colour) return i;
  return 0;
}

// A file with an info header of `headerSize` bytes (`masks` written inside
// it when it has room, else after it), then `extra` and the rows.
QByteArray Bitmap(int headerSize, int bitCount, uint32_t compression, int height,
                  const QByteArray& extra, const QByteArray& rows, int coloursUsed = 0) {
  Writer w;
  // The pixels begin after the 14-byte file header, the info header and whatever extra holds, so a
  // palette or masks placed there move the offset along.
  const uint32_t offset = uint32_t(14 + headerSize + extra.size());
  w.U8('B'); w.U8('M');
  w.U32(offset + uint32_t(rows.size())); w.U32(0); w.U32(offset);
  // A negative height wraps to its two's complement here, which is how a bitmap marks its rows as
  // stored top down. The caller must pass rows in the matching order.
  w.U32(uint32_t(headerSize)); w.U32(kWidth); w.U32(uint32_t(height)); w.U16(1); w.U16(bitCount);
  w.U32(compression); w.U32(uint32_t(rows.size())); w.U32(2835); w.U32(2835);
  w.U32(uint32_t(coloursUsed)); w.U32(0);
  while (w.data.size() < 14 + headerSize) w.U8(0);
  // The fields above fill 40 header bytes, and only a larger header is padded with zeros. A
  // headerSize below 40 would not shorten them, so the core-header seed is assembled separately.
  return w.data + extra + rows;
}

QByteArray Palette(int entries, int entryBytes = 4) {
  Writer w;
  for (int i = 0; i < entries; ++i) {
    // Entries are stored blue, green, red, plus a zero byte in the 4-byte form. Beyond eight
    // entries the colours repeat.
    const uint32_t c = kColours[i % 8];
    w.U8(int(c & 0xFF)); w.U8(int((c >> 8) & 0xFF)); w.U8(int((c >> 16) & 0xFF));
    if (entryBytes == 4) w.U8(0);
  }
  return w.data;
}

QByteArray Codes(std::initializer_list<int> bytes) {
  Writer w;
  for (int b : bytes) w.U8(b);
  return w.data;
}

QByteArray Masks(std::initializer_list<uint32_t> masks) {
  Writer w;
  for (uint32_t m : masks) w.U32(m);
  return w.data;
}

QImage SeedPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, 0xFF000000u | PixelAt(x, y));
  return image;
}

std::vector<std::pair<QString, QByteArray>> PictureSeeds() {
  const auto bgr = [](uint32_t c, int) { return c; };
  const auto index = [](uint32_t c, int) { return uint32_t(PaletteIndex(c)); };
  // Keeps the top five bits of each channel: 0xFFC000 gives red 31, green 24 and blue 0, packed as
  // 0x7F00.
  const auto rgb555 = [](uint32_t c, int) {
    return ((c >> 19) & 0x1F) << 10 | ((c >> 11) & 0x1F) << 5 | ((c >> 3) & 0x1F);
  };
  // Green keeps six bits here, so 0xFFC000 becomes 0xFE00. The masks passed with this seed must
  // describe the same layout.
  const auto rgb565 = [](uint32_t c, int) {
    return ((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F);
  };
  const auto rgbx = [](uint32_t c, int) {  // red in the low byte
    return ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
  };
  // Core header: 12 bytes, 16-bit sizes, 3-byte palette entries.
  Writer core;
  {
    const QByteArray palette = Palette(8, 3);
    const QByteArray rows = Rows(4, false, index);
    const uint32_t offset = 14 + 12 + uint32_t(palette.size());
    core.U8('B'); core.U8('M'); core.U32(offset + uint32_t(rows.size())); core.U32(0);
    core.U32(offset); core.U32(12); core.U16(kWidth); core.U16(kHeight); core.U16(1); core.U16(4);
    core.data += palette + rows;
  }
  std::vector<std::pair<QString, QByteArray>> seeds = {
      {"1bit.bmp", Bitmap(40, 1, 0, kHeight, Palette(2), Rows(1, false, [](uint32_t c, int) {
                            // Only black becomes 0. The two palette entries are red and green, so
                            // the decoded picture shows those rather than the pattern's own
                            // colours.
                            return uint32_t(c == 0 ? 0 : 1);
                          }))},
      {"4bit.bmp", Bitmap(40, 4, 0, kHeight, Palette(8), Rows(4, false, index), 8)},
      {"8bit.bmp", Bitmap(40, 8, 0, kHeight, Palette(8), Rows(8, false, index), 8)},
      {"8bit-top-down.bmp", Bitmap(40, 8, 0, -kHeight, Palette(8), Rows(8, true, index))},
      {"16bit-555.bmp", Bitmap(40, 16, 0, kHeight, {}, Rows(16, false, rgb555))},
      {"16bit-565-bitfields.bmp",
       Bitmap(40, 16, 3, kHeight, Masks({0xF800, 0x07E0, 0x001F}), Rows(16, false, rgb565))},
      {"24bit.bmp", picture::EncodeWindowsBitmap(SeedPicture(kWidth, kHeight))},
      {"24bit-top-down.bmp", Bitmap(40, 24, 0, -kHeight, {}, Rows(24, true, bgr))},
      {"32bit.bmp", Bitmap(40, 32, 0, kHeight, {}, Rows(32, false, bgr))},
      {"32bit-v5-bitfields.bmp", [&] {
         QByteArray file = Bitmap(124, 32, 3, kHeight, {}, Rows(32, false, rgbx));
         // Bitmap left zeros at this place inside the 124-byte header. Replacing 12 bytes with 12
         // keeps the pixel offset and file size right, and the masks match the order rgbx packs.
         file.replace(14 + 40, 12, Masks({0x000000FF, 0x0000FF00, 0x00FF0000}));
         return file;
       }()},
      {"4bit-core.bmp", core.data},
      // Run-length coded: a run, an absolute stretch (padded), a move, ends
      // of rows and the end of the picture.
      {"8bit-rle.bmp", Bitmap(40, 8, 1, kHeight, Palette(8),
                              Codes({2, 1, 0, 3, 4, 5, 6, 0, 0, 0, 0, 2, 1, 1, 3, 7, 0, 0, 5, 2, 0, 1}),
                              8)},
      {"4bit-rle.bmp", Bitmap(40, 4, 2, kHeight, Palette(8),
                              Codes({3, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 0, 2, 1, 0, 0, 1}),
                              8)},
  };
  // An encoder that returns nothing leaves its seed out instead of ending the run.
  if (const auto jpeg = picture::EncodeJpeg(SeedPicture(16, 16), 75)) seeds.push_back({"small.jpg", *jpeg});
  // The colour passed here is also one of kColours, so the picture really contains pixels of it.
  if (const auto jpeg = picture::EncodeJpeg(SeedPicture(24, 8), 90, 0x400040))
    seeds.push_back({"key-colour.jpg", *jpeg});
  // Stray bytes before the end marker: libjpeg warns and shows the picture.
  if (auto jpeg = picture::EncodeJpeg(SeedPicture(16, 16), 75)) {
    // The end marker is the last two bytes, so the zeros land just in front of it. The explicit
    // length is needed because the literal starts with NUL.
    jpeg->insert(jpeg->size() - 2, QByteArray("\0\0\0", 3));
    seeds.push_back({"stray-bytes.jpg", *jpeg});
  }
  // Not a bitmap although named like one: the loader hands it to Qt.
  QBuffer png;
  png.open(QIODevice::WriteOnly);
  if (SeedPicture(6, 4).save(&png, "PNG")) seeds.push_back({"qt-reader.png", png.data()});
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const QDir root(QString::fromLocal8Bit(argv[1]));
  // mkpath also creates missing parent folders and accepts existing ones, so the root need not
  // exist and reruns work.
  bool ok = root.mkpath("ini") && root.mkpath("picture");
  // The &= still calls Write after an earlier failure, so one bad file does not keep the others
  // from being written.
  for (const auto& [name, bytes] : SettingsSeeds()) ok &= Write(root.filePath("ini/" + name), bytes);
  const auto pictures = PictureSeeds();
  for (const auto& [name, bytes] : pictures) {
    // A seed our own reader cannot read would start the fuzzer off wrong.
    if (name.endsWith(".bmp") && !picture::DecodeWindowsBitmap(bytes)) {
      std::fprintf(stderr, "seed %s does not decode\n", qPrintable(name));
      ok = false;
    }
    if (name.endsWith(".jpg") && !picture::DecodeJpeg(bytes)) {
      std::fprintf(stderr, "seed %s does not decode\n", qPrintable(name));
      ok = false;
    }
    // A seed that failed to decode is still written, which leaves it on disk for inspection.
    ok &= Write(root.filePath("picture/" + name), bytes);
  }
  if (pictures.size() < 14) ok = false;  // the JPEGs and the PNG must have been made
  std::printf("seeds: %d settings files, %zu pictures in %s\n", int(SettingsSeeds().size()),
              pictures.size(), qPrintable(root.path()));
  return ok ? 0 : 1;
}
