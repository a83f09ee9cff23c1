#pragma once
// The settings file's text as the core reads it. The program writes the file
// in its own format; a user who edited it in a Windows editor may have saved
// it as UTF-16 with a byte-order mark, which is read here as the same text.

#include <string>
#include <string_view>

namespace win {

// UTF-16 (little- or big-endian, by its byte-order mark) becomes UTF-8; a
// UTF-8 byte-order mark is dropped; anything else is returned unchanged.
// A last odd byte of UTF-16 is dropped, and unpaired surrogates become U+FFFD.
std::string SettingsText(std::string_view bytes);

}  // namespace win
