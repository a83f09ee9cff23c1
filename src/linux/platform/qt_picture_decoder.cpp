#include "platform/qt_picture_decoder.h"

#include <algorithm>

#include "platform/core_bridge.h"
#include "platform/picture_file.h"

namespace {

// The picture's size and pixels as opaque 32-bit pixels: Format_RGB32 stores
// the bitmap's very layout (0xffRRGGBB, blue in the lowest byte).
std::optional<voxa::Bitmap32> Opaque(const std::optional<QImage>& image) {
  if (!image) return std::nullopt;
  const QImage pixels = image->convertToFormat(QImage::Format_RGB32);
  voxa::Bitmap32 bitmap;
  bitmap.SetSize(pixels.width(), pixels.height());
  bitmap.Touch();
  for (int y = 0; y < pixels.height() && !bitmap.Empty(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(pixels.constScanLine(y));
    std::copy_n(row, pixels.width(), bitmap.Row(y));
  }
  return bitmap;
}

}  // namespace

std::u16string QtPictureDecoder::ResolveFile(const std::u16string& path) {
  return U(picture::ResolveFile(Q(path)));
}

std::optional<voxa::Bitmap32> QtPictureDecoder::LoadJpeg(const std::u16string& file) {
  return Opaque(picture::LoadJpegFile(Q(file)));
}

std::optional<voxa::Bitmap32> QtPictureDecoder::LoadPicture(const std::u16string& file) {
  return Opaque(picture::LoadPictureFile(Q(file)));
}

std::optional<voxa::Bitmap32> QtPictureDecoder::Stretch(const voxa::Bitmap32& picture, int width, int height) {
  if (picture.Empty() || width <= 0 || height <= 0) return std::nullopt;
  // A view over the picture's own pixels; scaling reads it and copies.
  const QImage source(reinterpret_cast<const uchar*>(picture.Pixels().data()), picture.Width(),
                      picture.Height(), picture.Width() * 4, QImage::Format_RGB32);
  const QImage stretched = source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (stretched.size() != QSize(width, height)) return std::nullopt;
  return Opaque(stretched);
}
