/*
 * Serves pictures from `files` by name and logs each load in `loads`, found or not, with the
 * reader's kind in front.
 */
#include "core/platform/scripted_picture_decoder.h"

#include "core/base/text.h"

namespace voxa {

std::u16string ScriptedPictureDecoder::ResolveFile(const std::u16string& path) {
  if (files.count(path)) return path;
  for (const auto& [name, picture] : files)
    if (EqualsIgnoringAsciiCase(name, path)) return name;
  return {};
}

std::optional<Bitmap32> ScriptedPictureDecoder::LoadJpeg(const std::u16string& file) {
  loads.push_back("jpeg " + ToUtf8(file));
  auto it = files.find(file);
  // An entry that holds no picture gives the same result as a missing name, which lets a test have
  // a file that resolves but fails to load.
  return it == files.end() ? std::nullopt : it->second;
}

std::optional<Bitmap32> ScriptedPictureDecoder::LoadPicture(const std::u16string& file) {
  loads.push_back("picture " + ToUtf8(file));
  auto it = files.find(file);
  return it == files.end() ? std::nullopt : it->second;
}

}  // namespace voxa
