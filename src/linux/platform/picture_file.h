#pragma once
// Reading and writing picture files: JPEG through TurboJPEG, Windows bitmaps
// through our own reader, anything else through Qt's image readers. Every
// reader refuses pictures larger than the limits below, so a broken or
// hostile file costs neither a crash nor a huge allocation.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>

namespace picture {

// The most memory a decoded picture may take, at 4 bytes a pixel: 1 GiB, that
// is 268 Mpx, above every phone camera (up to 200 Mpx) and most studio
// cameras. The picture is kept whole while the program runs; the README
// gives the reasoning.
inline constexpr int64_t kMaxPictureBytes = int64_t(1) << 30;
inline constexpr int64_t kMaxPixels = kMaxPictureBytes / 4;
// Longest side: the most a JPEG can have.
inline constexpr int kMaxSide = 65535;
// Largest file we read into memory: an uncompressed bitmap as large as the
// largest picture, with room for its headers and palette.
inline constexpr int64_t kMaxFileBytes = kMaxPictureBytes + 64 * 1024;

// The regular file that `path` names: the exact name when it exists, else a
// file in the same folder whose name differs only in case (the program
// relies on "graphic.bmp" and "Graphic.bmp" naming the same file). Empty
// when there is none.
QString ResolveFile(const QString& path);

// Decoders. Each gives an opaque Format_RGB32 image, or nothing when the data
// is not a picture of its kind within the limits, or its decoder reports an
// error (a JPEG decoder's warnings still give the picture).
std::optional<QImage> DecodeJpeg(const QByteArray& data);
std::optional<QImage> DecodeWindowsBitmap(const QByteArray& data);

// The file read whole, or nothing when it cannot be read, is too large or is
// not a regular file (a FIFO, a device, a socket or a folder).
std::optional<QByteArray> ReadFile(const QString& path);

// A JPEG file at its full size.
std::optional<QImage> LoadJpegFile(const QString& path);
// A Windows bitmap when the file begins with "BM"; otherwise whatever Qt's
// readers make of it, chosen by the file's extension.
std::optional<QImage> LoadPictureFile(const QString& path);

// Encodes a JPEG with 4:4:4 sampling. Pixels of exactly `keyColour` are
// encoded so that whole 8 x 8 blocks of them decode to exactly that colour
// again, which an ordinary colour conversion does not guarantee for a key
// colour such as 0x400040 (red 64, green 0, blue 64).
std::optional<QByteArray> EncodeJpeg(const QImage& image, int quality,
                                     std::optional<uint32_t> keyColour = {});
// A 24-bit bottom-up Windows bitmap.
QByteArray EncodeWindowsBitmap(const QImage& image);

}  // namespace picture
