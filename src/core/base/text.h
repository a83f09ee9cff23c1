#pragma once
// Text as the program counts it: UTF-16 units in std::u16string. File
// contents are bytes; these helpers cross between the two.

#include <cstdint>
#include <string>
#include <string_view>

namespace voxa {

// ASCII (or Latin-1) text to UTF-16, one unit per byte.
std::u16string Latin1(std::string_view text);
// UTF-8 to UTF-16; bytes that are not UTF-8 read as U+FFFD.
std::u16string FromUtf8(std::string_view bytes);
// UTF-16 to UTF-8; a unit without its surrogate partner becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// Blanks (units up to U+0020) dropped from both ends / from the end.
std::u16string_view Trimmed(std::u16string_view text);
std::u16string_view TrimmedRight(std::u16string_view text);

// ASCII letters folded to upper case; every other unit as it is.
std::u16string AsciiUpper(std::u16string_view text);
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

// Decimal text of a 32-bit integer ("-12").
std::u16string DecimalText(int64_t value);

}  // namespace voxa
