#pragma once
// A PictureDecoder for tests: pictures by path, each found under its exact
// path or one that differs only in ASCII case.

#include <map>
#include <string>
#include <vector>

#include "core/platform/picture_decoder.h"

namespace voxa {

class ScriptedPictureDecoder : public PictureDecoder {
 public:
  std::u16string ResolveFile(const std::u16string& path) override;
  std::optional<Bitmap32> LoadJpeg(const std::u16string& file) override;
  std::optional<Bitmap32> LoadPicture(const std::u16string& file) override;

  // A file that exists; without a picture it decodes to nothing.
  std::map<std::u16string, std::optional<Bitmap32>> files;
  // "jpeg <path>" or "picture <path>" (UTF-8), per load.
  std::vector<std::string> loads;
};

}  // namespace voxa
