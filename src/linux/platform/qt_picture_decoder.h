#pragma once
// The core's picture decoding on Linux: the readers of picture_file.h
// (TurboJPEG, our bitmap reader, Qt's readers) and Qt's smooth scaling.

#include "core/platform/picture_decoder.h"

class QtPictureDecoder : public voxa::PictureDecoder {
 public:
  std::u16string ResolveFile(const std::u16string& path) override;
  std::optional<voxa::Bitmap32> LoadJpeg(const std::u16string& file) override;
  std::optional<voxa::Bitmap32> LoadPicture(const std::u16string& file) override;
  std::optional<voxa::Bitmap32> Stretch(const voxa::Bitmap32& picture, int width, int height) override;
};
