#pragma once
// The platform's reading of text as a 32-bit integer: leading blanks, an
// optional sign, then decimal digits, or hexadecimal digits after "$", "x"
// or "0x". Anything else, trailing text included, or a value beyond 32 bits,
// gives nothing.

#include <cstdint>
#include <optional>
#include <string_view>

namespace voxa {

std::optional<int32_t> ReadInteger(std::u16string_view text);

}  // namespace voxa
