/*
 * Converts UTF-16 to and from WTF-8 and Windows-1252. Wtf8At judges one sequence for both
 * DecodeWtf8 and IsWtf8, so the two agree on what is well formed. Decoding gives a text for
 * whatever bytes come in, while EncodeWindows1252 gives up the whole text at the first unit
 * without a byte. One table serves both directions of Windows-1252.
 */
#include "core/base/text_encoding.h"

#include <array>

namespace voxa {

namespace {

// The code point of the WTF-8 sequence at `i` and its length, or a length of
// 0 when the bytes there are no such sequence.
struct Sequence {
  char32_t point;
  size_t length;
};

Sequence Wtf8At(const unsigned char* p, size_t n, size_t i) {
  // The bound is tested before the byte is read, so a sequence cut off by the end of the text
  // counts as malformed.
  const auto follows = [&](size_t k) { return k < n && (p[k] & 0xC0) == 0x80; };
  const unsigned char b = p[i];
  if (b < 0x80) return {b, 1};
  // Leads C0 and C1 could only spell ASCII in two bytes, so the range starts at C2.
  if (b >= 0xC2 && b <= 0xDF && follows(i + 1)) return {char32_t((b & 0x1F) << 6 | (p[i + 1] & 0x3F)), 2};
  if (b >= 0xE0 && b <= 0xEF && follows(i + 1) && follows(i + 2)) {
    const char32_t c = (b & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F);
    // An overlong form such as E0 80 80 falls through to the malformed result.
    if (c >= 0x800) return {c, 3};  // surrogates included: that is the point of WTF-8
  }
  if (b >= 0xF0 && b <= 0xF4 && follows(i + 1) && follows(i + 2) && follows(i + 3)) {
    const char32_t c =
        (b & 0x07) << 18 | (p[i + 1] & 0x3F) << 12 | (p[i + 2] & 0x3F) << 6 | (p[i + 3] & 0x3F);
    // Lead F4 can still go too far: F4 90 80 80 would be 110000, above the last code point.
    if (c >= 0x10000 && c <= 0x10FFFF) return {c, 4};
  }
  return {0xFFFD, 0};
}

// Bytes 80 to 9F of Windows-1252; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::string EncodeWtf8(std::u16string_view text) {
  std::string out;
  // Three bytes per unit is the upper bound, since a pair takes four bytes for its two units.
  out.reserve(text.size() * 3);
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    char32_t c = text[i];
    // Only a proper pair becomes one code point; a lone half keeps its own
    // three bytes so that it comes back as the same unit.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string DecodeWtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const Sequence s = Wtf8At(p, n, i);
    // A malformed sequence carries the point U+FFFD, so it needs no case of its own here.
    if (s.point >= 0x10000) {
      out += char16_t(0xD800 + ((s.point - 0x10000) >> 10));
      out += char16_t(0xDC00 + ((s.point - 0x10000) & 0x3FF));
    } else {
      out += char16_t(s.point);
    }
    // Malformed bytes are passed one at a time, so E2 82 41 reads as two U+FFFD and "A", where
    // FromUtf8 gives one.
    i += s.length ? s.length : 1;
  }
  return out;
}

bool IsWtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    // The length tells a failure, not the point: EF BF BD is a proper U+FFFD with length 3.
    const size_t length = Wtf8At(p, n, i).length;
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::u16string DecodeWindows1252(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char16_t(b);
  }
  return out;
}

std::optional<std::string> EncodeWindows1252(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char16_t u : text) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out += char(u);
      continue;
    }
    // Left here are units 80 to 9F and those above FF. U+20AC is found at k = 0 and becomes byte
    // 80; U+0081 stands at its own place and becomes 81; U+0080 is not in the table, so it has no
    // byte.
    size_t k = 0;
    while (k < kWindows1252High.size() && kWindows1252High[k] != u) ++k;
    if (k == kWindows1252High.size()) return std::nullopt;
    out += char(0x80 + k);
  }
  return out;
}

}  // namespace voxa
