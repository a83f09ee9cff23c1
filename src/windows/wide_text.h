#pragma once
// UTF-8 and UTF-16 side by side: the system's W calls take UTF-16, the core
// may hold its texts in UTF-8. Invalid sequences become U+FFFD rather than
// cutting the text short.

#include <string>
#include <string_view>

namespace win {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The system's ANSI code page, the one Windows editors and the profile
// functions use for files without a byte-order mark, and UTF-16.
std::wstring FromAnsi(std::string_view bytes);
// False when some character has no form of its own in the code page (the
// system would write a look-alike or a question mark instead).
bool ToAnsi(std::wstring_view text, std::string& bytes);

// UTF-16 in the std::u16string form some interfaces use, and back.
inline std::u16string ToU16(std::wstring_view text) { return {text.begin(), text.end()}; }
inline std::wstring FromU16(std::u16string_view text) { return {text.begin(), text.end()}; }

}  // namespace win
