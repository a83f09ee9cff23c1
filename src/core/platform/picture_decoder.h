#pragma once
// Reading background pictures. Every reader refuses pictures larger than the
// limits below, so a broken or hostile file costs neither a crash nor a huge
// allocation.

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/bitmap32.h"

namespace voxa {

// The most memory a decoded picture may take, at 4 bytes a pixel: 1 GiB.
inline constexpr int64_t kMaxPictureBytes = int64_t(1) << 30;
inline constexpr int64_t kMaxPixels = kMaxPictureBytes / 4;
// Longest side: the most a JPEG can have.
inline constexpr int kMaxSide = 65535;

class PictureDecoder {
 public:
  virtual ~PictureDecoder() = default;
  // The regular file that `path` names: the exact name when it exists, else
  // a file in the same folder whose name differs only in case ("graphic.bmp"
  // and "Graphic.bmp" name the same file). Empty when there is none.
  virtual std::u16string ResolveFile(const std::u16string& path) = 0;
  // A JPEG file at its full size, opaque.
  virtual std::optional<Bitmap32> LoadJpeg(const std::u16string& file) = 0;
  // A Windows bitmap when the file begins with "BM"; otherwise whatever the
  // platform's readers make of it. Nothing when it is no picture within the
  // limits.
  virtual std::optional<Bitmap32> LoadPicture(const std::u16string& file) = 0;
  // `picture` stretched to `width` x `height`, opaque; nothing for an empty
  // picture or size. This one picks the nearest pixel; a front end with a
  // smoother scaler of its own overrides it.
  virtual std::optional<Bitmap32> Stretch(const Bitmap32& picture, int width, int height);
};

}  // namespace voxa
