#pragma once
// The settings file's text as the core reads it. The program writes the file
// in its own format; a user who edited it in a Windows editor may have saved
// it as UTF-16 with a byte-order mark, which is read here as the same text.

#include <string>
#include <string_view>

namespace win {

// UTF-16 (little- or big-endian, by its byte-order mark) becomes the core's
// WTF-8: UTF-8, with a surrogate that has no partner written as its own
// three bytes, so that a stored password made of such units comes back
// exactly. A UTF-8 byte-order mark is dropped; anything else is returned
// unchanged. A last odd byte of UTF-16 is dropped.
std::string SettingsText(std::string_view bytes);

}  // namespace win
