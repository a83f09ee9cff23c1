/*
 * Picks a path by the leading byte-order mark; only UTF-16 is decoded into units, whose surrogate
 * pairs are joined before Append encodes each code point.
 */
#include "windows/settings_text.h"

#include <cstdint>

namespace win {

namespace {

// Surrogates are not rejected: a lone 0xD800 takes the three-byte branch and becomes ED A0 80.
void Append(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | c >> 6));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(char(0xE0 | c >> 12));
    out.push_back(char(0x80 | (c >> 6 & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xF0 | c >> 18));
    out.push_back(char(0x80 | (c >> 12 & 0x3F)));
    out.push_back(char(0x80 | (c >> 6 & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string SettingsText(std::string_view bytes) {
  // substr clamps to the input's length, so empty or shorter input just fails to match.
  auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (starts("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  bool little = starts("\xFF\xFE");
  if (!little && !starts("\xFE\xFF")) return std::string(bytes);
  std::u16string units;
  // A matched mark guarantees two bytes, so the subtraction cannot wrap.
  units.reserve((bytes.size() - 2) / 2);
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    auto lo = static_cast<unsigned char>(bytes[little ? i : i + 1]);
    auto hi = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
    units.push_back(char16_t(lo | hi << 8));
  }
  std::string out;
  // Three bytes per unit is the most needed, as a pair's four bytes cover two units.
  out.reserve(units.size() * 3);
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t c = units[i];
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; ++i consumes the second unit.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    Append(out, c);
  }
  return out;
}

}  // namespace win
