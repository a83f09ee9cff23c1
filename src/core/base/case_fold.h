#pragma once
// Comparing text without regard to case, code point by code point.

#include <string_view>

namespace voxa {

// The simple case folding of one code point.
char32_t FoldCase(char32_t c);
// Whether the two texts are equal once every code point is folded; a lone
// surrogate is a code point of its own.
bool SameIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace voxa
