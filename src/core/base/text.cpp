/*
 * Converts between bytes and UTF-16 and does small edits on UTF-16 text that touch only blanks and
 * ASCII letters. Malformed input does not stop a conversion between UTF-8 and UTF-16: U+FFFD takes
 * its place and reading goes on, so such text does not come back as it was. The trimming functions
 * return views into the caller's text, which must outlive them.
 */
#include "core/base/text.h"

namespace voxa {

std::u16string Latin1(std::string_view text) {
  std::u16string result;
  result.reserve(text.size());
  // Goes through unsigned char because a signed char would widen byte E9 to FFE9 instead of 00E9.
  for (char c : text) result.push_back(char16_t(static_cast<unsigned char>(c)));
  return result;
}

std::u16string FromUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  const size_t n = bytes.size();
  size_t i = 0;
  auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  while (i < n) {
    const unsigned char b = at(i);
    uint32_t cp = 0;
    size_t len = 0;
    uint32_t min = 0;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      // min is the smallest code point that needs this length; a smaller result is an overlong
      // form, such as C0 80 for 0, and is refused below.
      cp = b & 0x1F, len = 2, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F, len = 3, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07, len = 4, min = 0x10000;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    size_t k = 1;
    for (; k < len && i + k < n && (at(i + k) & 0xC0) == 0x80; ++k) cp = cp << 6 | (at(i + k) & 0x3F);
    if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // Skips the bytes read so far but not the one that broke the sequence: E2 82 41 gives one
      // U+FFFD, then "A".
      i += k;
      continue;
    }
    i += len;
    if (cp >= 0x10000) {
      // For U+1F600 this leaves F600, which splits into the pair D83D DE00.
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
  }
  return out;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // Only this unit is replaced; the one after it is read afresh in the next round.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | cp >> 6));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xE0 | cp >> 12));
      out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | cp >> 18));
      out.push_back(char(0x80 | (cp >> 12 & 0x3F)));
      out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u16string_view Trimmed(std::u16string_view text) {
  size_t begin = 0;
  while (begin < text.size() && text[begin] <= u' ') ++begin;
  return TrimmedRight(text.substr(begin));
}

std::u16string_view TrimmedRight(std::u16string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] <= u' ') --end;
  return text.substr(0, end);
}

std::u16string AsciiUpper(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& c : result)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  return result;
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  // Comparing the sizes first spares both upper-case copies when they differ.
  return a.size() == b.size() && AsciiUpper(a) == AsciiUpper(b);
}

std::u16string DecimalText(int64_t value) { return Latin1(std::to_string(value)); }

}  // namespace voxa
